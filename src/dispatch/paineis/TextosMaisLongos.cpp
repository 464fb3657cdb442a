/*
 * Keeps up to Quantos candidates per column, sorted longest first. It marks each column whose
 * candidates change, so TomarMudada can hand the changed columns out one at a time.
 */
#include "dispatch/paineis/TextosMaisLongos.h"
#include "dispatch/paineis/ItemDaFila.h"

#include <algorithm>

void TTextosMaisLongos::Considerar(const TItemDaFila* AItem)
{
    // Both lists grow together and never shrink, so there is a change flag for every column.
    if (m_colunas.size() < AItem->QuantosTextos()) {
        m_colunas.resize(AItem->QuantosTextos());
        m_mudaram.resize(AItem->QuantosTextos());
    }
    for (int coluna = 0; coluna < AItem->QuantosTextos(); ++coluna) {
        QList<TCandidato>& maiores = m_colunas[coluna];
        const qsizetype tamanho = AItem->TamanhoDoTexto(coluna);
        // When the list is full, a text no longer than the shortest candidate is skipped; a tie
        // does not get in either.
        if (maiores.size() == Quantos && tamanho <= maiores.last().first)
            continue;
        // A text already among them measures the same.
        if (std::any_of(maiores.cbegin(), maiores.cend(), [&](const TCandidato& AC) {
                return AC.first == tamanho && AC.second->MesmoTexto(coluna, *AItem);
            }))
            continue;
        // Equal lengths stay in arrival order. For example, with lengths 9, 7, 7, 5, a new 7 goes
        // in before the 5.
        const auto onde = std::upper_bound(maiores.begin(), maiores.end(), tamanho,
                                           [](qsizetype AT, const TCandidato& AC) { return AT > AC.first; });
        maiores.insert(onde, {tamanho, AItem});
        if (maiores.size() > Quantos)
            maiores.removeLast();
        m_mudaram[coluna] = true;
    }
}

int TTextosMaisLongos::TomarMudada()
{
    // The lowest-numbered changed column is handed out first.
    const qsizetype coluna = m_mudaram.indexOf(true);
    if (coluna >= 0)
        m_mudaram[coluna] = false;
    return int(coluna);
}
