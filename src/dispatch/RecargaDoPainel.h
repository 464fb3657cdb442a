#pragma once
#include "dispatch/PainelDeMensagens.h"
#include "dispatch/TextosMaisLongos.h"

#include <QHash>
#include <array>

class TItemDaFila;

// One reload of a panel's four views. The rows are sorted as their batches
// arrive. The pending view lists the oldest first and the colours depend on
// every row of an id, so both are settled once the whole queue is read; the
// pending rows are made ahead, as they come, and made again the careful way
// only when an id turns up twice.
class TPainelDeMensagens::TRecarga {
public:
    // Makes room for as many rows as the views show: the reload likely
    // brings about as many.
    TRecarga(TPainelDeMensagens& APainel, const QList<TRegraDeStatus>& ARegras);
    // Frees the rows never handed to a view, and the old ones.
    ~TRecarga();
    TRecarga(const TRecarga&) = delete;
    TRecarga& operator=(const TRecarga&) = delete;

    // Takes the old rows out of the views, once; they are freed on a task of
    // their own when the reload ends: freeing ten thousand rows costs as
    // much as making them.
    void Esvaziar();
    // The status rules, for one batch in the statement's order.
    void Classificar(QList<TQueryBase>&& ALote);
    // The pending view, once every row has been sorted.
    void AdicionarPendentes();
    // Colours every row and hands the rows to their views.
    void Entregar();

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
    std::array<TTextosMaisLongos, 4> m_maisLongos;
    QList<TPendente> m_pendentes;
    QList<QTreeWidgetItem*> m_antigos;
    // The pending rows made as they came are still the view's.
    bool m_adiantando = true;
    bool m_esvaziadas = false;
};
