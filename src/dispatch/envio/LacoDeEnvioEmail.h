#pragma once
#include "channels/EnviarEmail.h"
#include "dispatch/envio/LacoDeEnvio.h"

// The e-mail send loop: before each pending row of mensagens_email it waits
// the seconds typed in the panel, storing nothing of that wait, then writes
// the boleto PDF and sends one e-mail with it attached. A failure that would
// fail every e-mail alike stops the loop; the end of the queue leaves the
// application running.
class TLacoDeEnvioEmail final : public TLacoDeEnvio {
public:
    TLacoDeEnvioEmail(IPainelDoLaco& APainel, const TEstadoDoEnvio& AEstado);

    // "Iniciar o Envio", waiting ASegundos before each e-mail (0 still waits
    // one second, a negative number none).
    void Iniciar(int ASegundos);

    // Pending e-mails times ASegundos.
    static qint64 GetTempoTotal(int ASegundos);

protected:
    QList<TQueryBase> LerPendentes() override;
    int SegundosDaContagem(const TQueryBase& ALinha) const override;
    bool ContagemTerminaEm(const QString& AStatus) const override;
    bool ContarSegundo(const QString& AId, int ARestante) override;
    bool EnviarBoleto(const TQueryBase& ALinha, const QString& ALinhaDigitavel) override;
    void MarcarPromissoria(const TQueryBase& ALinha) override;

private:
    // A row whose boleto cannot be made: nothing is sent, the row fails and
    // the operator is told why.
    void MarcarBoletoInvalido(const TQueryBase& ALinha, const QString& AMotivo);

    TAcompanhamentoEmail m_acompanhamento;
    // The run's seconds per e-mail, set on its task when it starts.
    int m_segundos = 0;
};
