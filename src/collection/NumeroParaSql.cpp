/*
 * ATexto is trimmed before TdtmUtils::NumeroSql reads it, but the error message quotes the text
 * untrimmed.
 */
#include "collection/NumeroParaSql.h"

#include "data/dmUtils.h"
#include "platform/Erros.h"

QString NumeroParaSql(const QString& ATexto, const QString& AQue)
{
    const std::optional<QString> numero = TdtmUtils::NumeroSql(ATexto.trimmed());
    if (!numero)
        throw TErro(QStringLiteral("%1 inválido: %2").arg(AQue, ATexto));
    return *numero;
}
