#include "platform/TextoSql.h"

QString QuotedStr(const QString& ATexto)
{
    QString r = ATexto;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}
