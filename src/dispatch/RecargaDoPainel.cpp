#include "dispatch/RecargaDoPainel.h"
#include "dispatch/IconesDoPainel.h"
#include "dispatch/ItemDaFila.h"
#include "dispatch/LargurasDasColunas.h"
#include "platform/Tarefas.h"

#include <QTreeWidget>
#include <algorithm>

namespace {

constexpr int QuantasVistas = 4;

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
    // Freed once the new rows are made, with the records read: freeing them
    // beside the making, or beside the reading side making the records,
    // would have both wait on the allocator's lock.
    if (!m_antigos.isEmpty() || !m_pendentes.isEmpty() || !m_lidos.isEmpty())
        IniciarTarefa([antigos = std::move(m_antigos), pendentes = std::move(m_pendentes),
                       lidos = std::move(m_lidos)]() mutable {
            qDeleteAll(antigos);
            pendentes.clear();
            lidos.clear();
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

void TPainelDeMensagens::TRecarga::Esvaziar()
{
    if (m_esvaziadas)
        return;
    m_esvaziadas = true;
    for (int v = 0; v < QuantasVistas; ++v)
        m_antigos += m_painel.VistaDe(TVista(v))->invisibleRootItem()->takeChildren();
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
    // The views hold the new rows only.
    Esvaziar();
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
    auto* item = new TItemDaFila(m_painel.AdicionarItemNaLista(ALinha, AIndice, m_marcas[AMarcas].Cores != 0));
    m_marcas[AMarcas].Vistas |= Bit(int(AVista));
    m_novos[int(AVista)].append({item, AMarcas});
    m_maisLongos[int(AVista)].Considerar(item);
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
        std::reverse(feitos.begin(), feitos.end());
        return;
    }
    m_maisLongos[pendentes].Limpar();
    for (const TItemNovo& novo : std::as_const(feitos)) {
        m_marcas[novo.Marcas].Vistas &= quint8(~Bit(pendentes));
        delete novo.Item;
    }
    feitos.clear();
    // Oldest first; an id the view already shows is not shown twice.
    while (!m_pendentes.isEmpty()) {
        const TPendente pendente = m_pendentes.takeLast();
        if (!(m_marcas[pendente.Marcas].Vistas & Bit(int(TVista::Pendentes))))
            Adicionar(TVista::Pendentes, IconesDoPainel::SemIcone, pendente.Linha, 1, pendente.Marcas);
    }
}

void TPainelDeMensagens::TRecarga::Entregar()
{
    for (int v = 0; v < QuantasVistas; ++v) {
        PassarAVista(v);
        QTreeWidget* vista = m_painel.VistaDe(TVista(v));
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
    }
}

void TPainelDeMensagens::TRecarga::Recolher()
{
    for (int v = 0; v < QuantasVistas; ++v) {
        m_antigos += m_painel.VistaDe(TVista(v))->invisibleRootItem()->takeChildren();
        m_novos[v].remove(0, m_naVista[v]);
        m_naVista[v] = 0;
    }
}
