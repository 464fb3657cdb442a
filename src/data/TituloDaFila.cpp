/*
 * Builds the SQL filter for a queued title and moves a result cursor to the matching installment.
 */
#include "data/TituloDaFila.h"
#include "platform/TextoSql.h"

std::optional<QString> TTituloDaFila::CondicaoSql() const
{
    const std::optional<QString> codcli = NumeroSql(CodCli);
    // A code that NumeroSql rejects gives no condition at all, rather than a partial one.
    if (!codcli)
        return std::nullopt;
    return QStringLiteral("np.numero = %1 and np.codcli = %2").arg(QuotedStr(Numero), *codcli);
}

void TTituloDaFila::EscolherParcela(TResultado& ATitulos) const
{
    // Stops on the first row whose DATVENC text equals Vencimento; if none does, it falls back to
    // the first row.
    for (ATitulos.First(); !ATitulos.Eof(); ATitulos.Next())
        if (ATitulos.FieldByName(QStringLiteral("DATVENC")) == Vencimento)
            return;
    ATitulos.First();
}
