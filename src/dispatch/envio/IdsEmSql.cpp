/*
 * Turns a list of ids into SQL conditions. The values are sorted and their duplicates dropped.
 * Runs of three or more consecutive values become a between range, and the rest go into one in
 * list, all joined by or. A new condition starts once about 1000 terms have gathered.
 */
#include "dispatch/envio/IdsEmSql.h"

#include <algorithm>

namespace {

// Terms of one condition: a value or a range each.
constexpr qsizetype TermosPorCondicao = 1000;
// A run this long is written as a range.
constexpr qsizetype MenorFaixa = 3;

} // namespace

QStringList CondicoesEmSql(const QString& AColuna, QList<qint64> AValores)
{
    std::sort(AValores.begin(), AValores.end());
    AValores.erase(std::unique(AValores.begin(), AValores.end()), AValores.end());
    QStringList condicoes;
    QStringList faixas;
    QStringList soltos;
    const auto fechar = [&] {
        QStringList termos = faixas;
        if (!soltos.isEmpty())
            termos.append(QStringLiteral("%1 in (%2)").arg(AColuna, soltos.join(QLatin1Char(','))));
        if (!termos.isEmpty())
            condicoes.append(termos.join(QStringLiteral(" or ")));
        faixas.clear();
        soltos.clear();
    };
    for (qsizetype i = 0; i < AValores.size();) {
        qsizetype fim = i + 1;
        // For example, 1,2,3,5,7,8 gives "id between 1 and 3 or id in (5,7,8)". The run 7,8 is
        // shorter than MenorFaixa, so it stays as single values.
        while (fim < AValores.size() && AValores[fim] == AValores[fim - 1] + 1)
            ++fim;
        if (fim - i >= MenorFaixa) {
            faixas.append(QStringLiteral("%1 between %2 and %3").arg(AColuna).arg(AValores[i]).arg(AValores[fim - 1]));
        } else {
            for (qsizetype j = i; j < fim; ++j)
                soltos.append(QString::number(AValores[j]));
        }
        i = fim;
        // The check is made after a whole run, so a condition can reach 1001 terms: 999 terms plus
        // a run of two single values.
        if (faixas.size() + soltos.size() >= TermosPorCondicao)
            fechar();
    }
    // An empty input gives an empty list of conditions.
    fechar();
    return condicoes;
}
