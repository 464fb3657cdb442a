#pragma once
#include <QList>
#include <QString>
#include <utility>

class TItemDaFila;

// The longest distinct texts of each column among a view's new rows, kept
// as the rows are made: the widest cells are among them, and a long queue
// would cost more to walk again once read than to note here while its texts
// are at hand.
class TTextosMaisLongos {
public:
    using TCandidato = std::pair<qsizetype, const TItemDaFila*>;

    void Considerar(const TItemDaFila* AItem);
    void Limpar()
    {
        m_colunas.clear();
        m_mudaram.clear();
    }
    // Longest first; empty for a column no row has.
    QList<TCandidato> DaColuna(int AColuna) const { return m_colunas.value(AColuna); }
    // The first column whose candidates changed since it was last taken
    // here, taken; -1 for none.
    int TomarMudada();

private:
    // Enough to cover a proportional font, where the longest text is not
    // always the widest.
    static constexpr qsizetype Quantos = 12;

    QList<QList<TCandidato>> m_colunas;
    QList<bool> m_mudaram;
};
