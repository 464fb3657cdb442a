#pragma once
#include "dispatch/PainelDeMensagens.h"
#include "dispatch/TextosMaisLongos.h"

#include <QHash>
#include <array>

class TItemDaFila;

// One reload of a panel's four views. The old rows leave while the engine
// is still at the statement; the new ones are sorted as their batches arrive
// and join their views batch by batch, while the engine reads on: handing a
// long queue's rows over only at the end kept the reload waiting that long
// after the read. The colours depend on every row of an id, so they are
// settled once the whole queue is read, before the views are drawn. The
// pending view lists the oldest first, so it is handed over at the end; its
// rows are made ahead, as they come, and made again the careful way only
// when an id turns up twice.
class TPainelDeMensagens::TRecarga {
public:
    // Makes room for as many rows as the views show: the reload likely
    // brings about as many.
    TRecarga(TPainelDeMensagens& APainel, const QList<TRegraDeStatus>& ARegras);
    // Frees the rows never handed to a view, and the old ones.
    ~TRecarga();
    TRecarga(const TRecarga&) = delete;
    TRecarga& operator=(const TRecarga&) = delete;

    // Takes the old rows out of the views and empties the colour lists,
    // once; the rows are freed on a task of their own when the reload ends:
    // freeing ten thousand rows costs as much as making them.
    void Esvaziar();
    // The status rules, for one batch in the statement's order; the rows
    // sorted join their views.
    void Classificar(QList<TQueryBase>&& ALote);
    // The pending view, once every row has been sorted.
    void AdicionarPendentes();
    // Hands the rows still kept to their views and colours every row.
    void Entregar();
    // Takes the rows out of the views again, for a queue not read whole.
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
    std::array<QList<TItemNovo>, 4> m_novos;
    // How many of each view's new rows the view holds: the first ones.
    std::array<qsizetype, 4> m_naVista{};
    std::array<TTextosMaisLongos, 4> m_maisLongos;
    QList<TPendente> m_pendentes;
    // The batches as read, freed with the old rows.
    QList<QList<TQueryBase>> m_lidos;
    QList<QTreeWidgetItem*> m_antigos;
    // The pending rows made as they came are still the view's.
    bool m_adiantando = true;
    bool m_esvaziadas = false;
};
