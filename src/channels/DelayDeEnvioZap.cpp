/*
 * Reads and stores the range of the random WhatsApp wait in delay_de_envio_zap, both ends kept as
 * text.
 */
#include "channels/DelayDeEnvioZap.h"

#include "channels/LinhaUnica.h"
#include "data/TelaConexao.h"
#include "platform/TextoSql.h"

TDelayDeEnvioZap GetDelayDeEnvioZap()
{
    const TResultado r = frmTelaConexao->QryResult(QStringLiteral("select inicio, fim from delay_de_envio_zap"));
    TDelayDeEnvioZap delay;
    if (!r.IsEmpty()) {
        delay.Inicio = r.FieldByName(QStringLiteral("INICIO"));
        delay.Fim = r.FieldByName(QStringLiteral("FIM"));
    }
    return delay;
}

void GravarDelayDeEnvioZap(const TDelayDeEnvioZap& ADelay)
{
    // The ends are quoted as text and not checked as numbers here, so whatever is given, even
    // empty, is what the read later returns.
    const QString inicio = QuotedStr(ADelay.Inicio), fim = QuotedStr(ADelay.Fim);
    GravarLinhaUnica(QStringLiteral("delay_de_envio_zap"),
                     QStringLiteral("insert into delay_de_envio_zap (inicio, fim) values (%1, %2)").arg(inicio, fim),
                     QStringLiteral("update delay_de_envio_zap set inicio = %1, fim = %2").arg(inicio, fim));
}
