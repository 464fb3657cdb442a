/*
 * Keeps the panel's four tree views in step with the message queue. A full reload runs
 * ComecarInteira, then AcrescentarLote for each batch of rows, then TerminarInteira; later changes
 * arrive message by message through Aplicar. For each message, Exibir decides which rows go into
 * which view and with which colour icon. Guardar records the message in m_conhecida and adds its
 * counts to the colour lists, and Mostrar compares that record with the new rows to update, add or
 * remove items. Each view stays sorted by message number, oldest first in the pending view and
 * newest first elsewhere, and the binary searches rely on that order.
 */
#include "dispatch/paineis/FilaNasVistas.h"
#include "dispatch/paineis/IconesDoPainel.h"
#include "dispatch/paineis/ItemDaFila.h"
#include "dispatch/paineis/LargurasDasColunas.h"
#include "dispatch/paineis/RecargaDoPainel.h"

#include <QSet>
#include <QTreeWidget>
#include <algorithm>
#include <limits>
#include <tuple>

namespace {

constexpr int QuantasVistas = 4;
constexpr int Pendentes = 0;
// The column of the pending time.
constexpr int ColunaDoTempo = 4;

// Taking a row out of a view alone costs about as much as taking eight out
// together with the rest and putting the rest back; putting rows in, one
// row's move of the rest each, about the same.
constexpr qsizetype ParteDeUmAUm = 8;

// One bit per view index, 0 to 3, for the masks of the views that show a message.
quint8 Bit(int AIndice)
{
    return quint8(1u << AIndice);
}

// Whether message AA comes before AB in a view: the pending view lists the
// oldest first, the others the newest.
bool Antes(int AVista, qint64 AA, qint64 AB)
{
    return AVista == Pendentes ? AA < AB : AA > AB;
}

TItemDaFila* ItemDe(const QTreeWidget* AVista, int AIndice)
{
    // The views hold only rows the reloads made.
    return static_cast<TItemDaFila*>(AVista->topLevelItem(AIndice));
}

// Text that is not a number gives 0.
qint64 Numero(const QString& ATexto)
{
    return ATexto.toLongLong();
}

} // namespace

TPainelDeMensagens::TFilaNasVistas::TFilaNasVistas(TPainelDeMensagens& APainel) : m_painel(APainel)
{
    for (int v = 0; v < QuantasVistas; ++v) {
        // Each view's colour order, as icon indices, decides which icon a row shows when its
        // message is in several colour lists.
        for (const TListaDeCores* lista : m_painel.OrdemDasCores(Vista(v)))
            m_ordemDasCores[v].append(ImagemDaLista(lista));
        m_larguras[v] = &TLargurasDasColunas::DaVista(Vista(v));
    }
}

QTreeWidget* TPainelDeMensagens::TFilaNasVistas::Vista(int AVista) const
{
    return m_painel.VistaDe(TVista(AVista));
}

TListaDeCores& TPainelDeMensagens::TFilaNasVistas::ListaDaImagem(int AImagem) const
{
    switch (AImagem) {
    case IconesDoPainel::Enviado: return m_painel.GPintarDeVerde;
    case IconesDoPainel::DataInvalida: return m_painel.GPintarDeVermelho;
    case IconesDoPainel::Deletado: return m_painel.GPintarDeAzul;
    case IconesDoPainel::Falha: return m_painel.GPintarDeLaranja;
    // Any icon not named here, Promissoria included, maps to the black list.
    default: return m_painel.GPintarDePreto;
    }
}

int TPainelDeMensagens::TFilaNasVistas::ImagemDaLista(const TListaDeCores* ALista) const
{
    // Returns the first icon in this range whose list is ALista, or SemIcone when there is none.
    for (int imagem = IconesDoPainel::Enviado; imagem <= IconesDoPainel::Promissoria; ++imagem)
        if (&ListaDaImagem(imagem) == ALista)
            return imagem;
    return IconesDoPainel::SemIcone;
}

TPainelDeMensagens::TFilaNasVistas::TExibicao TPainelDeMensagens::TFilaNasVistas::Exibir(
    std::span<const TQueryBase> ALinhasLidas) const
{
    // A code the ERP gives two customers gives a message a row each, in no
    // order the engine keeps from one statement to another: they are taken
    // in an order of their own.
    QList<TQueryBase> emOrdem;
    std::span<const TQueryBase> ALinhas = ALinhasLidas;
    // Rows are sorted into a copy only when there are two or more; a single row is used in place.
    if (ALinhasLidas.size() > 1) {
        emOrdem = QList<TQueryBase>(ALinhasLidas.begin(), ALinhasLidas.end());
        std::sort(emOrdem.begin(), emOrdem.end(), [](const TQueryBase& AA, const TQueryBase& AB) {
            return std::tie(AA.Nomcli, AA.Destinatario, AA.VersaoDoCliente) <
                   std::tie(AB.Nomcli, AB.Destinatario, AB.VersaoDoCliente);
        });
        ALinhas = emOrdem;
    }
    TExibicao e;
    quint8 vistas = 0;
    // The message joins its colour list before the row's texts are made.
    const auto adicionar = [&](TVista AVista, int AImagem, const TQueryBase& ALinha, int AIndice) {
        if (AImagem != IconesDoPainel::SemIcone)
            ++e.Cores[AImagem];
        // This is computed at each addition, so it tells whether a coloured row of this message
        // came before or with this one, not whether the whole message has one.
        const bool colorida = std::any_of(e.Cores.cbegin(), e.Cores.cend(), [](quint8 AV) { return AV > 0; });
        e.Itens.append({int(AVista), m_painel.AdicionarItemNaLista(ALinha, AIndice, colorida),
                        IconesDoPainel::SemIcone});
        vistas |= Bit(int(AVista));
    };
    // A row without a customer is shown nowhere.
    const auto temCliente = [](const TQueryBase& ALinha) { return !ALinha.VersaoDoCliente.isEmpty(); };
    for (const TQueryBase& linha : ALinhas) {
        if (!temCliente(linha))
            continue;
        // Only the first rule whose Enviado equals the row's status is used. When that rule's
        // guard view already holds a row of this message, the row adds nothing.
        for (const TRegraDeStatus& regra : std::as_const(m_painel.m_regras)) {
            if (linha.Enviado != regra.Enviado)
                continue;
            if (vistas & Bit(int(regra.Guarda)))
                break;
            if (regra.DividirPorTelefone && linha.Destinatario.contains(QLatin1Char(';'))) {
                const QStringList telefones = linha.Destinatario.split(QLatin1Char(';'));
                // At most two phones are used; a third after another ';' is ignored. Example:
                // "111;222" with StatusTelcel1 "Sucesso" and StatusTelcel2 "Falha" gives a
                // Finalizadas row for 111 and a ComFalha row for 222. Any other phone status adds
                // no row.
                for (int indice = 1; indice <= 2 && indice <= telefones.size(); ++indice) {
                    TQueryBase copia = linha;
                    copia.Destinatario = telefones[indice - 1];
                    const QString& status = indice == 1 ? linha.StatusTelcel1 : linha.StatusTelcel2;
                    if (status == QLatin1String("Sucesso"))
                        adicionar(TVista::Finalizadas, IconesDoPainel::Enviado, copia, indice);
                    else if (status == QLatin1String("Falha"))
                        adicionar(TVista::ComFalha, IconesDoPainel::Falha, copia, indice);
                }
            } else {
                // The icon is the one whose list is the rule's colour list.
                adicionar(regra.Destino, ImagemDaLista(&(m_painel.*regra.Cor)), linha, 1);
            }
            break;
        }
    }
    // The pending view takes the last pending row: its pass goes oldest first.
    const auto pendente = std::find_if(ALinhas.rbegin(), ALinhas.rend(), [&](const TQueryBase& ALinha) {
        return temCliente(ALinha) && ALinha.Enviado == QLatin1String("False");
    });
    // However many of its rows are pending, a message gets at most one pending row, and that row
    // counts no colour.
    if (pendente != ALinhas.rend())
        adicionar(TVista::Pendentes, IconesDoPainel::SemIcone, *pendente, 1);
    // Each row takes the colour of the first list, in its view's order,
    // that holds the message.
    for (TItemNovo& item : e.Itens) {
        const QList<int>& ordem = m_ordemDasCores[item.Vista];
        // The counts cover the whole message, so all of its rows in one view share the same icon.
        // With no count at all, a row keeps SemIcone.
        const auto imagem = std::find_if(ordem.cbegin(), ordem.cend(), [&](int AI) { return e.Cores[AI] > 0; });
        if (imagem != ordem.cend())
            item.Imagem = *imagem;
    }
    return e;
}

TFilaConhecida::TMensagem& TPainelDeMensagens::TFilaNasVistas::Guardar(std::span<const TQueryBase> ALinhas,
                                                                       const TExibicao& AExibicao)
{
    const TQueryBase& primeira = ALinhas.front();
    const qint64 id = Numero(primeira.Id);
    // The minimum value keeps an empty code apart from any parsed code, including the 0 an
    // unparsable text gives.
    const qint64 codcli = primeira.Codcli.isEmpty() ? std::numeric_limits<qint64>::min() : Numero(primeira.Codcli);
    qint64 cliente = 0;
    for (const TQueryBase& linha : ALinhas)
        if (!linha.VersaoDoCliente.isEmpty())
            cliente += ParteDaSoma(codcli, Numero(linha.VersaoDoCliente));
    TFilaConhecida::TMensagem& m = m_conhecida.Guardar(id, Numero(primeira.Versao), codcli, cliente);
    m.Cores = AExibicao.Cores;
    // Each stored message adds its counts to the colour lists. Mostrar takes them out again with a
    // sign of -1 before the message is forgotten or stored anew.
    Contar(id, m.Cores, 1);
    return m;
}

void TPainelDeMensagens::TFilaNasVistas::Contar(qint64 AId, const std::array<quint8, 5>& ACores, int ASinal)
{
    for (int imagem = 0; imagem < int(ACores.size()); ++imagem) {
        if (ACores[imagem] == 0)
            continue;
        // Add and Remover receive the count along with the id, so a message with two green rows
        // passes 2 to the green list.
        if (ASinal > 0)
            ListaDaImagem(imagem).Add(AId, ACores[imagem]);
        else
            ListaDaImagem(imagem).Remover(AId, ACores[imagem]);
    }
}

TItemDaFila* TPainelDeMensagens::TFilaNasVistas::Fazer(qint64 AId, TItemNovo&& ANovo)
{
    auto* item = new TItemDaFila(ANovo.Textos, AId, ANovo.Imagem);
    // Every item made is weighed for its view's column widths.
    m_maisLongos[ANovo.Vista].Considerar(item);
    return item;
}

void TPainelDeMensagens::TFilaNasVistas::ComecarInteira()
{
    Esvaziar();
}

void TPainelDeMensagens::TFilaNasVistas::EsperarInteira()
{
    for (TLargurasDasColunas* larguras : m_larguras)
        larguras->MedirTitulos();
}

bool TPainelDeMensagens::TFilaNasVistas::MedirAoEsperar()
{
    // Each call measures one changed column of one view, the first one found, and returns false
    // once nothing is left to measure.
    for (int v = 0; v < QuantasVistas; ++v)
        if (const int coluna = m_maisLongos[v].TomarMudada(); coluna >= 0) {
            m_larguras[v]->MedirTextos(m_maisLongos[v], coluna);
            return true;
        }
    return false;
}

void TPainelDeMensagens::TFilaNasVistas::AcrescentarLote(QList<TQueryBase>&& ALote)
{
    const auto mostrar = [this](std::span<const TQueryBase> ALinhas) {
        TExibicao e = Exibir(ALinhas);
        TFilaConhecida::TMensagem& m = Guardar(ALinhas, e);
        const qint64 id = Numero(ALinhas.front().Id);
        for (TItemNovo& novo : e.Itens) {
            m.Vistas |= Bit(novo.Vista);
            m_aMostrar[novo.Vista].append(Fazer(id, std::move(novo)));
        }
    };
    // A message's rows come together; its last may go on in the next batch.
    qsizetype inicio = 0;
    // Rows held from the previous batch take the leading rows of this batch that share their Id.
    while (inicio < ALote.size() && !m_daUltima.isEmpty() && ALote[inicio].Id == m_daUltima.first().Id)
        m_daUltima.append(ALote[inicio++]);
    // The held message is shown once this batch has a row of another message, or when an empty
    // batch marks the end.
    if (!m_daUltima.isEmpty() && (inicio < ALote.size() || ALote.isEmpty())) {
        mostrar(m_daUltima);
        m_daUltima.clear();
    }
    while (inicio < ALote.size()) {
        qsizetype fim = inicio + 1;
        while (fim < ALote.size() && ALote[fim].Id == ALote[inicio].Id)
            ++fim;
        // The batch's last message may go on in the next batch, so it is held instead of shown.
        // Example: batches [7,7,5] and then [5,3] show 7 first, show 5 when the second batch
        // starts with it, and hold 3 until TerminarInteira sends the empty batch.
        if (fim == ALote.size()) {
            m_daUltima = ALote.mid(inicio);
            break;
        }
        mostrar(std::span<const TQueryBase>(ALote.cbegin() + inicio, ALote.cbegin() + fim));
        inicio = fim;
    }
    // A batch at once: adding rows one by one would signal the view each
    // time. The pending view, oldest first, takes its rows at the end.
    for (int v = Pendentes + 1; v < QuantasVistas; ++v) {
        // Rows arrive in the other views' newest-first order, so they can be appended as they
        // come.
        Vista(v)->addTopLevelItems(m_aMostrar[v]);
        m_aMostrar[v].clear();
    }
}

void TPainelDeMensagens::TFilaNasVistas::TerminarInteira()
{
    // The empty batch flushes the held message.
    AcrescentarLote({});
    // Reversing turns the newest-first arrival order into the pending view's oldest-first order.
    std::reverse(m_aMostrar[Pendentes].begin(), m_aMostrar[Pendentes].end());
    Vista(Pendentes)->addTopLevelItems(m_aMostrar[Pendentes]);
    m_aMostrar[Pendentes].clear();
    for (int v = 0; v < QuantasVistas; ++v) {
        m_larguras[v]->Ajustar(m_maisLongos[v]);
        m_maisLongos[v].Limpar();
    }
    // The time is read only when there are pending rows; that text is the baseline
    // AtualizarTempoDosPendentes compares against.
    if (Vista(Pendentes)->topLevelItemCount() > 0)
        m_tempoDosPendentes = m_painel.TempoDosPendentes();
    m_lida = true;
}

void TPainelDeMensagens::TFilaNasVistas::Aplicar(TMudancasDaFila&& AMudancas)
{
    if (Vista(Pendentes)->topLevelItemCount() > 0)
        AtualizarTempoDosPendentes();
    std::array<TMudancasDaVista, QuantasVistas> mudancas;
    // Each entry is one message: its id and all of its rows as they are now. An empty list takes
    // the message's items out of every view.
    for (auto m = AMudancas.cbegin(); m != AMudancas.cend(); ++m)
        Mostrar(m.key(), *m, mudancas);
    for (int v = 0; v < QuantasVistas; ++v) {
        Mudar(v, mudancas[v]);
        m_larguras[v]->Alargar(m_maisLongos[v]);
        m_maisLongos[v].Limpar();
    }
}

void TPainelDeMensagens::TFilaNasVistas::AtualizarTempoDosPendentes()
{
    const QString tempo = m_painel.TempoDosPendentes();
    // A null text gives no time to show, and an unchanged text spares the walk over every pending
    // row.
    if (tempo.isNull() || tempo == m_tempoDosPendentes)
        return;
    QTreeWidget* pendentes = Vista(Pendentes);
    for (int i = 0; i < pendentes->topLevelItemCount(); ++i) {
        TItemDaFila* item = ItemDe(pendentes, i);
        item->setText(ColunaDoTempo, tempo);
        m_maisLongos[Pendentes].Considerar(item);
    }
    m_tempoDosPendentes = tempo;
}

void TPainelDeMensagens::TFilaNasVistas::Mostrar(qint64 AId, const QList<TQueryBase>& ALinhas,
                                                 std::array<TMudancasDaVista, 4>& AMudancas)
{
    quint8 vistasAntes = 0;
    // A known message first takes its counts out of the colour lists and is forgotten, so Guardar
    // below starts from nothing.
    if (TFilaConhecida::TMensagem* antes = m_conhecida.Achar(AId)) {
        vistasAntes = antes->Vistas;
        Contar(AId, antes->Cores, -1);
        m_conhecida.Esquecer(AId);
    }
    TExibicao e = ALinhas.isEmpty() ? TExibicao() : Exibir(ALinhas);
    TFilaConhecida::TMensagem* m = ALinhas.isEmpty() ? nullptr : &Guardar(ALinhas, e);
    for (int v = 0; v < QuantasVistas; ++v) {
        // The view bit lets the search be skipped for a view the message was never in.
        const QList<TItemDaFila*> velhos = vistasAntes & Bit(v) ? ItensDe(v, AId) : QList<TItemDaFila*>();
        QList<TItemNovo*> novos;
        for (TItemNovo& novo : e.Itens)
            if (novo.Vista == v)
                novos.append(&novo);
        if (!novos.isEmpty())
            m->Vistas |= Bit(v);
        // As many rows as before: the same rows show the message anew.
        if (velhos.size() == novos.size()) {
            for (qsizetype k = 0; k < velhos.size(); ++k) {
                velhos[k]->Atualizar(novos[k]->Textos, novos[k]->Imagem);
                m_maisLongos[v].Considerar(velhos[k]);
            }
            continue;
        }
        AMudancas[v].Saem += velhos;
        for (qsizetype k = 0; k < novos.size(); ++k)
            AMudancas[v].Entram.append(TTroca{Fazer(AId, std::move(*novos[k])),
                                              k < velhos.size() ? velhos[k] : nullptr});
    }
}

QList<TItemDaFila*> TPainelDeMensagens::TFilaNasVistas::ItensDe(int AVista, qint64 AId) const
{
    const QTreeWidget* vista = Vista(AVista);
    QList<TItemDaFila*> itens;
    // The walk relies on a message's rows sitting next to each other in the view.
    for (int i = Inicio(AVista, AId); i < vista->topLevelItemCount() && ItemDe(vista, i)->Numero() == AId; ++i)
        itens.append(ItemDe(vista, i));
    return itens;
}

// Example: in a pending view numbered 3, 5, 5, 8, AId 5 searches for 4 and gets index 1, the first
// row of message 5. In a newest-first view the search is for 6.
int TPainelDeMensagens::TFilaNasVistas::Inicio(int AVista, qint64 AId) const
{
    // Where a row of the message just before it would go.
    return Posicao(AVista, AVista == Pendentes ? AId - 1 : AId + 1);
}

int TPainelDeMensagens::TFilaNasVistas::Posicao(int AVista, qint64 AId) const
{
    // After the rows of every message that comes before it, and of itself.
    const QTreeWidget* vista = Vista(AVista);
    int de = 0;
    int ate = vista->topLevelItemCount();
    while (de < ate) {
        const int meio = de + (ate - de) / 2;
        // This is an upper bound: an item equal to AId does not come after it, so the result lands
        // past the message's own rows. Example: 3, 5, 5, 8 with AId 5 gives 3.
        if (Antes(AVista, AId, ItemDe(vista, meio)->Numero()))
            ate = meio;
        else
            de = meio + 1;
    }
    return de;
}

void TPainelDeMensagens::TFilaNasVistas::Mudar(int AVista, TMudancasDaVista& AMudancas)
{
    if (AMudancas.Saem.isEmpty() && AMudancas.Entram.isEmpty())
        return;
    QTreeWidget* vista = Vista(AVista);
    // Example: 13 changes in a view of 100 rows weigh 104, which is more than 100, so the view is
    // rebuilt whole. 12 changes weigh 96 and are applied one by one.
    if ((AMudancas.Saem.size() + AMudancas.Entram.size()) * ParteDeUmAUm > vista->topLevelItemCount()) {
        Recompor(AVista, AMudancas);
        return;
    }
    QTreeWidgetItem* atual = vista->currentItem();
    QList<bool> escolhidas;
    for (const TTroca& troca : std::as_const(AMudancas.Entram)) {
        // A new item takes its old item's check state and selection, and the focus when the old
        // item had it.
        escolhidas.append(troca.Antigo && troca.Antigo->isSelected());
        if (troca.Antigo)
            troca.Novo->setCheckState(0, troca.Antigo->checkState(0));
        if (troca.Antigo && atual == troca.Antigo)
            atual = troca.Novo;
    }
    // The focus is dropped when it sits on an item that leaves without a successor.
    if (AMudancas.Saem.contains(atual))
        atual = nullptr;
    for (TItemDaFila* item : std::as_const(AMudancas.Saem)) {
        int i = Inicio(AVista, item->Numero());
        // The leaving item is found by a linear walk from the start of its message's rows, then
        // taken out and deleted.
        while (i < vista->topLevelItemCount() && vista->topLevelItem(i) != item)
            ++i;
        delete vista->takeTopLevelItem(i);
    }
    for (qsizetype k = 0; k < AMudancas.Entram.size(); ++k) {
        TItemDaFila* novo = AMudancas.Entram[k].Novo;
        // Posicao places the new item after its message's rows already in place, so the k order of
        // the rows is kept.
        vista->insertTopLevelItem(Posicao(AVista, novo->Numero()), novo);
        if (escolhidas[k])
            novo->setSelected(true);
    }
    Focar(vista, atual);
}

void TPainelDeMensagens::TFilaNasVistas::Focar(QTreeWidget* AVista, QTreeWidgetItem* AItem)
{
    // The view moves the focus off a row that leaves to its neighbour: it
    // stays with the row's message, or goes.
    if (AVista->currentItem() == AItem)
        return;
    // NoUpdate moves the focus without touching the selection restored above.
    if (AItem)
        AVista->setCurrentItem(AItem, 0, QItemSelectionModel::NoUpdate);
    else
        AVista->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TPainelDeMensagens::TFilaNasVistas::Recompor(int AVista, TMudancasDaVista& AMudancas)
{
    QTreeWidget* vista = Vista(AVista);
    const QList<QTreeWidgetItem*> selecionadas = vista->selectedItems();
    const QSet<QTreeWidgetItem*> escolhidas(selecionadas.cbegin(), selecionadas.cend());
    QTreeWidgetItem* atual = vista->currentItem();
    const QSet<QTreeWidgetItem*> saem(AMudancas.Saem.cbegin(), AMudancas.Saem.cend());
    QSet<QTreeWidgetItem*> escolher;
    // Items that stay keep their selection. Entering items inherit the selection, the check state
    // and the focus from the items they replace.
    for (QTreeWidgetItem* item : selecionadas)
        if (!saem.contains(item))
            escolher.insert(item);
    for (const TTroca& troca : std::as_const(AMudancas.Entram)) {
        if (!troca.Antigo)
            continue;
        troca.Novo->setCheckState(0, troca.Antigo->checkState(0));
        if (escolhidas.contains(troca.Antigo))
            escolher.insert(troca.Novo);
        if (atual == troca.Antigo)
            atual = troca.Novo;
    }
    if (saem.contains(atual))
        atual = nullptr;

    // The rows that stay and those that come, each in the view's order.
    std::stable_sort(AMudancas.Entram.begin(), AMudancas.Entram.end(), [&](const TTroca& AA, const TTroca& AB) {
        // A message's new rows share one number, and stable_sort keeps them in their k order.
        return Antes(AVista, AA.Novo->Numero(), AB.Novo->Numero());
    });
    const QList<QTreeWidgetItem*> antes = vista->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> depois;
    depois.reserve(antes.size() - AMudancas.Saem.size() + AMudancas.Entram.size());
    qsizetype entra = 0;
    for (QTreeWidgetItem* item : antes) {
        if (saem.contains(item))
            continue;
        const qint64 numero = static_cast<TItemDaFila*>(item)->Numero();
        // This merges two sorted runs. An entering item goes before an existing one only when it
        // is strictly earlier, so for equal numbers the new rows follow the old ones, as Posicao
        // places them.
        while (entra < AMudancas.Entram.size() && Antes(AVista, AMudancas.Entram[entra].Novo->Numero(), numero))
            depois.append(AMudancas.Entram[entra++].Novo);
        depois.append(item);
    }
    while (entra < AMudancas.Entram.size())
        depois.append(AMudancas.Entram[entra++].Novo);
    // All rows go back in one call, so the view is signalled once rather than once per row.
    vista->addTopLevelItems(depois);
    for (QTreeWidgetItem* item : std::as_const(escolher))
        item->setSelected(true);
    Focar(vista, atual);
    // The leaving items, already out of the view, are handed to LiberarDepois rather than deleted
    // here.
    LiberarDepois({AMudancas.Saem.cbegin(), AMudancas.Saem.cend()});
}

void TPainelDeMensagens::TFilaNasVistas::Esvaziar()
{
    for (int v = 0; v < QuantasVistas; ++v) {
        LiberarDepois(Vista(v)->invisibleRootItem()->takeChildren());
        // Items made but not yet placed in a view belong to this object, so they are deleted at
        // once.
        qDeleteAll(m_aMostrar[v]);
        m_aMostrar[v].clear();
        m_maisLongos[v].Limpar();
    }
    for (int imagem = IconesDoPainel::Enviado; imagem <= IconesDoPainel::Promissoria; ++imagem)
        ListaDaImagem(imagem).Clear();
    m_conhecida.Limpar();
    m_daUltima.clear();
    m_tempoDosPendentes.clear();
    m_lida = false;
}

TItemDaFila* TPainelDeMensagens::TFilaNasVistas::ItemPendente(qint64 AId) const
{
    // value(0) gives null when the message has no pending row.
    return ItensDe(Pendentes, AId).value(0);
}
