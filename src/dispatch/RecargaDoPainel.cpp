#include "dispatch/RecargaDoPainel.h"
#include "dispatch/IconesDoPainel.h"
#include "dispatch/ItemDaFila.h"
#include "dispatch/LargurasDasColunas.h"
#include "platform/Tarefas.h"

#include <QTreeWidget>
#include <algorithm>

namespace {

constexpr int QuantasVistas = 4;

// Taking a row out of a view alone costs about as much as taking eight out
// together with the rest and putting the rest back; putting rows on top of a
// view, one row's move of the rest each, about the same.
constexpr qsizetype ParteDeUmAUm = 8;

quint8 Bit(int AIndice)
{
    return quint8(1u << AIndice);
}

} // namespace

TPainelDeMensagens::TRecarga::TRecarga(TPainelDeMensagens& APainel, const QList<TRegraDeStatus>& ARegras)
    : m_painel(APainel), m_regras(ARegras)
{
    qsizetype linhas = 0;
    for (int v = 0; v < QuantasVistas; ++v) {
        const qsizetype anteriores = m_painel.VistaDe(TVista(v))->topLevelItemCount();
        m_novos[v].reserve(anteriores);
        if (TVista(v) == TVista::Pendentes)
            m_pendentes.reserve(anteriores);
        linhas += anteriores;
    }
    m_emOrdemAte.reserve(linhas);
    m_marcas.reserve(linhas);
}

TPainelDeMensagens::TRecarga::~TRecarga()
{
    for (int v = 0; v < QuantasVistas; ++v)
        for (qsizetype i = m_naVista[v]; i < m_novos[v].size(); ++i)
            delete m_novos[v][i].Item;
    // Freed once the reload has returned, with the records read: freeing
    // them beside the making, or beside the reading side making the records,
    // would have both wait on the allocator's lock, and a task started here
    // could take the processor from the reload's last steps.
    if (!m_tiradas.isEmpty() || !m_pendentes.isEmpty() || !m_lidos.isEmpty() || !m_textosAntigos.isEmpty())
        NaThreadPrincipal([tiradas = std::move(m_tiradas), pendentes = std::move(m_pendentes),
                           lidos = std::move(m_lidos), textos = std::move(m_textosAntigos)]() mutable {
            IniciarTarefa([tiradas = std::move(tiradas), pendentes = std::move(pendentes), lidos = std::move(lidos),
                           textos = std::move(textos)]() mutable {
                qDeleteAll(tiradas);
                pendentes.clear();
                lidos.clear();
                textos.clear();
            });
        });
}

TListaDeCores& TPainelDeMensagens::TRecarga::ListaDaImagem(int AImagem) const
{
    switch (AImagem) {
    case IconesDoPainel::Enviado: return m_painel.GPintarDeVerde;
    case IconesDoPainel::DataInvalida: return m_painel.GPintarDeVermelho;
    case IconesDoPainel::Deletado: return m_painel.GPintarDeAzul;
    case IconesDoPainel::Falha: return m_painel.GPintarDeLaranja;
    default: return m_painel.GPintarDePreto;
    }
}

int TPainelDeMensagens::TRecarga::ImagemDaLista(const TListaDeCores* ALista) const
{
    for (int imagem = IconesDoPainel::Enviado; imagem <= IconesDoPainel::Promissoria; ++imagem)
        if (&ListaDaImagem(imagem) == ALista)
            return imagem;
    return IconesDoPainel::SemIcone;
}

void TPainelDeMensagens::TRecarga::TomarAsLinhas()
{
    if (m_tomadas)
        return;
    m_tomadas = true;
    for (int v = 0; v < QuantasVistas; ++v) {
        QTreeWidget* vista = m_painel.VistaDe(TVista(v));
        // A row chosen stays where it is while another message is written
        // into it.
        vista->selectionModel()->clear();
        // The views hold only rows the reloads made.
        const QTreeWidgetItem* raiz = vista->invisibleRootItem();
        m_antigas[v].reserve(raiz->childCount());
        for (int i = 0; i < raiz->childCount(); ++i)
            m_antigas[v].append(static_cast<TItemDaFila*>(raiz->child(i)));
    }
    for (int imagem = IconesDoPainel::Enviado; imagem <= IconesDoPainel::Promissoria; ++imagem)
        ListaDaImagem(imagem).Clear();
}

qsizetype TPainelDeMensagens::TRecarga::Marcas(const QString& AId)
{
    const std::optional<qint64> numero = TListaDeCores::Numero(AId);
    // The statements give the ids highest first, each once: while they do,
    // every id is new and needs no look-up.
    if (m_emOrdem && numero && (m_emOrdemAte.isEmpty() || *numero < m_emOrdemAte.last())) {
        m_emOrdemAte.append(*numero);
        m_marcas.append(TMarcasDoId{});
        return m_marcas.size() - 1;
    }
    if (m_emOrdem) {
        m_emOrdem = false;
        m_indices.reserve(m_emOrdemAte.size());
        for (qsizetype i = 0; i < m_emOrdemAte.size(); ++i)
            m_indices.insert(m_emOrdemAte[i], i);
        m_emOrdemAte.clear();
    }
    const auto posicao = [&](auto& AIndices, const auto& AChave) {
        const qsizetype antes = AIndices.size();
        qsizetype& p = AIndices[AChave];
        if (AIndices.size() != antes) {
            p = m_marcas.size();
            m_marcas.append(TMarcasDoId{});
        }
        return p;
    };
    return numero ? posicao(m_indices, *numero) : posicao(m_indicesDeTexto, AId);
}

void TPainelDeMensagens::TRecarga::Classificar(QList<TQueryBase>&& ALote)
{
    TomarAsLinhas();
    for (TQueryBase& linha : ALote) {
        const qsizetype marcas = Marcas(linha.Id);
        ClassificarPorStatus(linha, marcas);
        if (linha.Enviado == QLatin1String("False")) {
            AdiantarPendente(linha, marcas);
            m_pendentes.append({std::move(linha), marcas});
        }
    }
    m_lidos.append(std::move(ALote));
    for (int v = 0; v < QuantasVistas; ++v)
        if (TVista(v) != TVista::Pendentes)
            PassarAVista(v);
}

void TPainelDeMensagens::TRecarga::PassarAVista(int AVista)
{
    const QList<TItemNovo>& novos = m_novos[AVista];
    if (m_naVista[AVista] == novos.size())
        return;
    QList<QTreeWidgetItem*> itens;
    itens.reserve(novos.size() - m_naVista[AVista]);
    for (qsizetype i = m_naVista[AVista]; i < novos.size(); ++i)
        itens.append(novos[i].Item);
    // A batch at once: adding rows one by one would signal the view each time.
    m_painel.VistaDe(TVista(AVista))->addTopLevelItems(itens);
    m_naVista[AVista] = novos.size();
}

void TPainelDeMensagens::TRecarga::ClassificarPorStatus(const TQueryBase& ALinha, qsizetype AMarcas)
{
    for (const TRegraDeStatus& regra : m_regras) {
        if (ALinha.Enviado != regra.Enviado)
            continue;
        if (m_marcas[AMarcas].Vistas & Bit(int(regra.Guarda)))
            return;
        if (regra.DividirPorTelefone && ALinha.Destinatario.contains(QLatin1Char(';'))) {
            const QStringList telefones = ALinha.Destinatario.split(QLatin1Char(';'));
            for (int indice = 1; indice <= 2 && indice <= telefones.size(); ++indice) {
                TQueryBase copia = ALinha;
                copia.Destinatario = telefones[indice - 1];
                const QString& status = indice == 1 ? ALinha.StatusTelcel1 : ALinha.StatusTelcel2;
                if (status == QLatin1String("Sucesso"))
                    Adicionar(TVista::Finalizadas, IconesDoPainel::Enviado, copia, indice, AMarcas);
                else if (status == QLatin1String("Falha"))
                    Adicionar(TVista::ComFalha, IconesDoPainel::Falha, copia, indice, AMarcas);
            }
        } else {
            Adicionar(regra.Destino, ImagemDaLista(&(m_painel.*regra.Cor)), ALinha, 1, AMarcas);
        }
        return;
    }
}

void TPainelDeMensagens::TRecarga::Adicionar(TVista AVista, int AImagem, const TQueryBase& ALinha, int AIndice,
                                             qsizetype AMarcas)
{
    // The id joins its colour list before the row's texts are made.
    if (AImagem != IconesDoPainel::SemIcone) {
        ListaDaImagem(AImagem).Add(ALinha.Id);
        m_marcas[AMarcas].Cores |= Bit(AImagem);
    }
    QStringList textos = m_painel.AdicionarItemNaLista(ALinha, AIndice, m_marcas[AMarcas].Cores != 0);
    const int v = int(AVista);
    const qsizetype novas = m_novos[v].size();
    const qsizetype antigas = m_antigas[v].size();
    TItemDaFila* item = nullptr;
    if (novas < antigas) {
        // Every new row before it took an old one too, so the view holds them all.
        const bool deBaixo = AVista == TVista::Pendentes && m_pendentesAdiantados;
        item = m_antigas[v][deBaixo ? antigas - 1 - novas : novas];
        m_textosAntigos.append(item->Reescrever(std::move(textos)));
        ++m_naVista[v];
    } else {
        item = new TItemDaFila(std::move(textos));
    }
    m_marcas[AMarcas].Vistas |= Bit(v);
    m_novos[v].append({item, AMarcas});
    m_maisLongos[v].Considerar(item);
}

void TPainelDeMensagens::TRecarga::AdiantarPendente(const TQueryBase& ALinha, qsizetype AMarcas)
{
    // An id met twice, or a row that cannot be made, leaves the pending
    // view to the careful pass; it will meet the same error, if any.
    if (!m_adiantando)
        return;
    if (m_marcas[AMarcas].Vistas & Bit(int(TVista::Pendentes))) {
        m_adiantando = false;
        return;
    }
    try {
        Adicionar(TVista::Pendentes, IconesDoPainel::SemIcone, ALinha, 1, AMarcas);
    } catch (...) {
        m_adiantando = false;
    }
}

void TPainelDeMensagens::TRecarga::AdicionarPendentes()
{
    const int pendentes = int(TVista::Pendentes);
    QList<TItemNovo>& feitos = m_novos[pendentes];
    // Rows made as they came, newest first, are the view once reversed,
    // unless a row read later coloured one of their ids.
    m_adiantando = m_adiantando && std::none_of(feitos.cbegin(), feitos.cend(), [&](const TItemNovo& ANovo) {
                       return m_marcas[ANovo.Marcas].Cores != 0;
                   });
    if (m_adiantando) {
        OrdenarPendentesAdiantados();
        return;
    }
    // The old rows written ahead are written again; the new ones go.
    m_maisLongos[pendentes].Limpar();
    for (qsizetype i = 0; i < feitos.size(); ++i) {
        m_marcas[feitos[i].Marcas].Vistas &= quint8(~Bit(pendentes));
        if (i >= m_naVista[pendentes])
            delete feitos[i].Item;
    }
    feitos.clear();
    m_naVista[pendentes] = 0;
    m_pendentesAdiantados = false;
    // Oldest first; an id the view already shows is not shown twice.
    while (!m_pendentes.isEmpty()) {
        const TPendente pendente = m_pendentes.takeLast();
        if (!(m_marcas[pendente.Marcas].Vistas & Bit(int(TVista::Pendentes))))
            Adicionar(TVista::Pendentes, IconesDoPainel::SemIcone, pendente.Linha, 1, pendente.Marcas);
    }
}

void TPainelDeMensagens::TRecarga::OrdenarPendentesAdiantados()
{
    const int pendentes = int(TVista::Pendentes);
    QList<TItemNovo>& novos = m_novos[pendentes];
    const qsizetype antigas = m_antigas[pendentes].size();
    std::reverse(novos.begin(), novos.end());
    if (novos.size() <= antigas) {
        TirarAntigas(pendentes, 0, antigas - novos.size());
    } else if ((novos.size() - antigas) * ParteDeUmAUm <= antigas) {
        QList<QTreeWidgetItem*> acima;
        for (qsizetype i = 0; i < novos.size() - antigas; ++i)
            acima.append(novos[i].Item);
        m_painel.VistaDe(TVista::Pendentes)->insertTopLevelItems(0, acima);
    } else {
        Recompor(pendentes, 0, 0);
    }
    m_naVista[pendentes] = novos.size();
    m_antigas[pendentes].clear();
    m_pendentesAdiantados = false;
}

void TPainelDeMensagens::TRecarga::TirarAntigas(int AVista, qsizetype ADe, qsizetype AQuantas)
{
    if (AQuantas == 0)
        return;
    QTreeWidget* vista = m_painel.VistaDe(TVista(AVista));
    if (AQuantas * ParteDeUmAUm > vista->topLevelItemCount()) {
        Recompor(AVista, ADe, AQuantas);
        return;
    }
    for (qsizetype i = 0; i < AQuantas; ++i)
        m_tiradas.append(vista->takeTopLevelItem(int(ADe)));
}

void TPainelDeMensagens::TRecarga::Recompor(int AVista, qsizetype ADe, qsizetype AQuantas)
{
    QTreeWidget* vista = m_painel.VistaDe(TVista(AVista));
    m_tiradas += vista->invisibleRootItem()->takeChildren().mid(ADe, AQuantas);
    QList<QTreeWidgetItem*> itens;
    itens.reserve(m_novos[AVista].size());
    for (const TItemNovo& novo : std::as_const(m_novos[AVista]))
        itens.append(novo.Item);
    vista->addTopLevelItems(itens);
    m_naVista[AVista] = m_novos[AVista].size();
}

void TPainelDeMensagens::TRecarga::Entregar()
{
    for (int v = 0; v < QuantasVistas; ++v) {
        QTreeWidget* vista = m_painel.VistaDe(TVista(v));
        if (TVista(v) == TVista::Pendentes && m_pendentesAdiantados) {
            OrdenarPendentesAdiantados();
        } else {
            PassarAVista(v);
            // The old rows beyond the new ones.
            const qsizetype novas = m_novos[v].size();
            TirarAntigas(v, novas, std::max<qsizetype>(0, m_antigas[v].size() - novas));
        }
        m_antigas[v].clear();
        // Each row takes the colour of the first list, in the view's order,
        // that holds its id. The view has not been drawn since the rows
        // joined it, so it draws them with these.
        QList<int> ordem;
        for (const TListaDeCores* lista : m_painel.OrdemDasCores(vista))
            ordem.append(ImagemDaLista(lista));
        for (const TItemNovo& novo : std::as_const(m_novos[v])) {
            const quint8 cores = m_marcas[novo.Marcas].Cores;
            const auto imagem = std::find_if(ordem.cbegin(), ordem.cend(), [&](int AI) { return cores & Bit(AI); });
            novo.Item->DefinirImagem(imagem == ordem.cend() ? IconesDoPainel::SemIcone : *imagem);
        }
        m_novos[v].clear();
        m_naVista[v] = 0;
        TLargurasDasColunas::DaVista(vista).Ajustar(m_maisLongos[v]);
        m_maisLongos[v].Limpar();
        // Rows written over tell their view nothing.
        vista->scrollToTop();
        vista->viewport()->update();
    }
}

void TPainelDeMensagens::TRecarga::Recolher()
{
    for (int v = 0; v < QuantasVistas; ++v) {
        m_tiradas += m_painel.VistaDe(TVista(v))->invisibleRootItem()->takeChildren();
        m_novos[v].remove(0, m_naVista[v]);
        m_naVista[v] = 0;
        m_antigas[v].clear();
    }
}
