#pragma once
#include <QString>

// The range of the random wait before each WhatsApp message, in whole seconds
// as stored (text). Both are empty when delay_de_envio_zap has no row; a range
// counts as configured only when both are non-empty.
struct TDelayDeEnvioZap {
    QString Inicio;
    QString Fim;
};

// Reads the first row of delay_de_envio_zap. Database errors are not caught.
TDelayDeEnvioZap GetDelayDeEnvioZap();
// Stores both ends as given, in the table's one row.
void GravarDelayDeEnvioZap(const TDelayDeEnvioZap& ADelay);
