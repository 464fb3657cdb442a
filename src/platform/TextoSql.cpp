#include "platform/TextoSql.h"
#include "platform/ClienteFirebird.h"
#include "platform/Erros.h"

QString QuotedStr(const QString& ATexto)
{
    QString r = ATexto;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

bool TextoGravavel(const QString& ATexto)
{
    return CaracteresForaDoWin1252(ATexto).isEmpty();
}

void ExigirTextoGravavel(const QString& ATexto, const QString& ANaoGravado)
{
    const QStringList fora = CaracteresForaDoWin1252(ATexto);
    if (fora.isEmpty())
        return;
    const QString lista = QLatin1Char('"') + fora.join(QStringLiteral("\", \"")) + QLatin1Char('"');
    throw TErro(fora.size() == 1
                    ? QStringLiteral("%1: o banco de dados não guarda o caractere %2. Troque-o ou apague-o e tente "
                                     "novamente.")
                          .arg(ANaoGravado, lista)
                    : QStringLiteral("%1: o banco de dados não guarda os caracteres %2. Troque-os ou apague-os e "
                                     "tente novamente.")
                          .arg(ANaoGravado, lista));
}
