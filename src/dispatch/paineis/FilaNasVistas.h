#pragma once
#include "dispatch/paineis/LeituraDaFila.h"
#include "dispatch/paineis/PainelDeMensagens.h"
#include "dispatch/paineis/TextosMaisLongos.h"

#include <array>
#include <span>

class TItemDaFila;
class TLargurasDasColunas;

// The queue as the panel's four views and colour lists show it, kept by
// message number from one reload to the next. A reload changes only the
// rows of the messages read anew: every other row stays as it is, with its
// tick, its choice and the focus; a message whose rows are made anew in the
// same view takes them over, row for row, with their ticks. Each view keeps
// its rows in message order (the pending view oldest first, the others
// newest first), so a message's rows are found and placed by a binary
// search. A whole read fills empty views batch by batch as the engine hands
// the rows over.
//
// How a message is shown follows from its own rows alone (the panel's
// status rules, with a guard per view; a row split by phone; the pending
// view from the last pending row): a whole read and the reads of changes
// show it alike.
class TPainelDeMensagens::TFilaNasVistas {
public:
    explicit TFilaNasVistas(TPainelDeMensagens& APainel);
    TFilaNasVistas(const TFilaNasVistas&) = delete;
    TFilaNasVistas& operator=(const TFilaNasVistas&) = delete;

    const TFilaConhecida& Conhecida() const { return m_conhecida; }
    // False until a whole read has filled the views, and again once they
    // were emptied.
    bool Lida() const { return m_lida; }

    // A whole read into empty views: the batches in the statement's order,
    // then the end, while the statement closes. What the columns' widths
    // need measured is measured while the read waits: the captions while
    // the engine prepares the rows (EsperarInteira), the texts of the rows
    // so far between batches (MedirAoEsperar: a column whose longest texts
    // changed a step, false when none did), so that the end has little left
    // to measure.
    void ComecarInteira();
    void EsperarInteira();
    bool MedirAoEsperar();
    void AcrescentarLote(QList<TQueryBase>&& ALote);
    void TerminarInteira();

    // The messages read anew.
    void Aplicar(TMudancasDaFila&& AMudancas);
    // Every row out of the views, for a queue not read whole.
    void Esvaziar();

    // The pending view's row of a message, or none.
    TItemDaFila* ItemPendente(qint64 AId) const;

private:
    struct TItemNovo {
        int Vista;
        QStringList Textos;
        int Imagem;
    };
    struct TExibicao {
        std::array<quint8, 5> Cores{};
        QList<TItemNovo> Itens;
    };
    // A view's changes of one reload: rows that go and rows that come, each
    // new one in its place taking the tick, choice and focus of the row it
    // replaces, if any.
    struct TTroca {
        TItemDaFila* Novo;
        TItemDaFila* Antigo;
    };
    struct TMudancasDaVista {
        QList<TItemDaFila*> Saem;
        QList<TTroca> Entram;
    };

    // How a message's rows are shown; none without a customer.
    TExibicao Exibir(std::span<const TQueryBase> ALinhasLidas) const;
    // Records a message read, with its rows made, and counts it in its
    // colour lists.
    TFilaConhecida::TMensagem& Guardar(std::span<const TQueryBase> ALinhas, const TExibicao& AExibicao);
    void Contar(qint64 AId, const std::array<quint8, 5>& ACores, int ASinal);
    TItemDaFila* Fazer(qint64 AId, TItemNovo&& ANovo);
    // The rows of one message on the way in or out; AMudancas by view.
    void Mostrar(qint64 AId, const QList<TQueryBase>& ALinhas, std::array<TMudancasDaVista, 4>& AMudancas);
    void Mudar(int AVista, TMudancasDaVista& AMudancas);
    void Recompor(int AVista, TMudancasDaVista& AMudancas);
    static void Focar(QTreeWidget* AVista, QTreeWidgetItem* AItem);
    // The rows of a message in a view, in its order.
    QList<TItemDaFila*> ItensDe(int AVista, qint64 AId) const;
    // Where a message's rows start in a view, or would.
    int Inicio(int AVista, qint64 AId) const;
    // Where a row of a message goes in a view: after every row of the
    // messages before it, and of itself.
    int Posicao(int AVista, qint64 AId) const;
    // Rows of the pending view re-written when the time their texts show
    // changed since they were made (the e-mail panel's seconds).
    void AtualizarTempoDosPendentes();
    TListaDeCores& ListaDaImagem(int AImagem) const;
    int ImagemDaLista(const TListaDeCores* ALista) const;
    QTreeWidget* Vista(int AVista) const;

    TPainelDeMensagens& m_painel;
    // The image indices whose colour each view's rows take, in the order tested.
    std::array<QList<int>, 4> m_ordemDasCores;
    TFilaConhecida m_conhecida;
    bool m_lida = false;
    QString m_tempoDosPendentes;
    // A whole read: the rows of the message last met, which may go on in
    // the next batch; each view's rows made so far but not yet shown.
    QList<TQueryBase> m_daUltima;
    std::array<QList<QTreeWidgetItem*>, 4> m_aMostrar;
    std::array<TTextosMaisLongos, 4> m_maisLongos;
    std::array<TLargurasDasColunas*, 4> m_larguras;
};
