/*
 * Reads and writes one column of a one-row table through the shared helpers, quoting the names
 * with NomeSql and the text with QuotedStr.
 */
#include "data/TextoBase.h"

#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/TextoSql.h"

QString LerTextoBase(const QString& ATabela, const QString& AColuna)
{
    return dtmUtils->GetMensagemBase(QStringLiteral("select %1 from %2").arg(NomeSql(AColuna), NomeSql(ATabela)))
        .MensagemBase;
}

void GravarTextoBase(const QString& ATabela, const QString& AColuna, const QString& ATexto)
{
    ExecutarComando(QStringLiteral("update %1 set %2 = %3").arg(NomeSql(ATabela), NomeSql(AColuna), QuotedStr(ATexto)));
}
