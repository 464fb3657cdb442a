#include "channels/DelayDeEnvioZap.h"

#include "data/TelaConexao.h"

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
