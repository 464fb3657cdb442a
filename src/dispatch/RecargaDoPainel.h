#pragma once
#include "dispatch/PainelDeMensagens.h"
#include "dispatch/TextosMaisLongos.h"

#include <QHash>
#include <array>

class TItemDaFila;

// One reload of a panel's four views. The new rows are written over the
// rows the views show, in place, and only the difference in number is taken
// out or added: taking ten thousand rows out of a view and putting as many
// new ones in costs a view more than the rows cost to make. The new rows
// are sorted as their batches arrive, while the engine reads on: handing a
// long queue's rows over only at the end kept the reload waiting that long
// after the read. The colours depend on every row of an id, so they are
// settled once the whole queue is read, before the views are drawn. The
// pending view lists the oldest first: its rows are written ahead, as they
// come, from the view's last row up, and written again the careful way only
// when an id turns up twice.
class TPainelDeMensagens::TRecarga {
public:
    // Makes room for as many rows as the views show: the reload likely
    // brings about as many.
    TRecarga(TPainelDeMensagens& APainel, const QList<TRegraDeStatus>& ARegras);
    // Frees the rows never handed to a view. The rows taken out and the
    // texts written over are freed on a task of their own: freeing ten
    // thousand rows costs as much as making them.
    ~TRecarga();
    TRecarga(const TRecarga&) = delete;
    TRecarga& operator=(const TRecarga&) = delete;

    // Notes the rows each view shows, to be written over, clears the views'
    // selection and empties the colour lists, once.
    void TomarAsLinhas();
    // The status rules, for one batch in the statement's order; the rows
    // sorted join their views.
    void Classificar(QList<TQueryBase>&& ALote);
    // The pending view, once every row has been sorted.
    void AdicionarPendentes();
    // Leaves each view with its new rows alone and colours every row.
    void Entregar();
    // Takes every row out of the views, for a queue not read whole.
    void Recolher();

private:
    // What the reload knows of one id: the views that show it and the
    // colour lists that hold it, a bit per view and per image index.
    struct TMarcasDoId {
        quint8 Vistas = 0;
        quint8 Cores = 0;
    };
    struct TItemNovo {
        TItemDaFila* Item;
        qsizetype Marcas;
    };
    struct TPendente {
        TQueryBase Linha;
        qsizetype Marcas;
    };

    // The position of an id's marks, made on its first row.
    qsizetype Marcas(const QString& AId);
    void ClassificarPorStatus(const TQueryBase& ALinha, qsizetype AMarcas);
    void Adicionar(TVista AVista, int AImagem, const TQueryBase& ALinha, int AIndice, qsizetype AMarcas);
    void AdiantarPendente(const TQueryBase& ALinha, qsizetype AMarcas);
    // Appends the view's new rows it does not hold yet.
    void PassarAVista(int AVista);
    // Puts the pending rows written ahead, newest first, in the view's
    // order: the old rows above them go, or the rows beyond the old ones
    // join on top.
    void OrdenarPendentesAdiantados();
    // Takes the view's rows [ADe, ADe + AQuantas) out, none of them a new row.
    void TirarAntigas(int AVista, qsizetype ADe, qsizetype AQuantas);
    // Puts the view's new rows in place all at once: the rows it shows all
    // go, its rows [ADe, ADe + AQuantas), old ones left over, to be freed.
    void Recompor(int AVista, qsizetype ADe, qsizetype AQuantas);
    TListaDeCores& ListaDaImagem(int AImagem) const;
    int ImagemDaLista(const TListaDeCores* ALista) const;

    TPainelDeMensagens& m_painel;
    const QList<TRegraDeStatus>& m_regras;
    // Where each id's marks are. While the ids come highest first they are
    // the marks' own order; from the first that does not, by number, as the
    // queues' ids are written, else by text.
    bool m_emOrdem = true;
    QList<qint64> m_emOrdemAte;
    QHash<qint64, qsizetype> m_indices;
    QHash<QString, qsizetype> m_indicesDeTexto;
    QList<TMarcasDoId> m_marcas;
    // The rows each view showed, in its order, to be written over.
    std::array<QList<TItemDaFila*>, 4> m_antigas;
    // Each view's new rows in its order; the pending rows written ahead
    // newest first.
    std::array<QList<TItemNovo>, 4> m_novos;
    // How many of each view's new rows the view holds: the first ones.
    std::array<qsizetype, 4> m_naVista{};
    std::array<TTextosMaisLongos, 4> m_maisLongos;
    QList<TPendente> m_pendentes;
    // Freed on the task: the batches as read, the rows taken out of the
    // views and the texts written over.
    QList<QList<TQueryBase>> m_lidos;
    QList<QTreeWidgetItem*> m_tiradas;
    QList<QStringList> m_textosAntigos;
    // The pending rows written as they came are still the view's.
    bool m_adiantando = true;
    // They are still newest first, from the view's last row up.
    bool m_pendentesAdiantados = true;
    bool m_tomadas = false;
};
