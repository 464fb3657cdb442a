#pragma once
#include "channels/EnvioWhatsapp.h"
#include "dispatch/envio/LacoDeEnvio.h"

#include <QStringList>
#include <atomic>

// The WhatsApp send loop: before each pending row of mensagens_zap it counts
// the row's stored delay down, writing the seconds left back each second so
// that a stopped run resumes where it stopped, then sends the row to each of
// the customer's phones. The first message of a program run may go without
// its countdown, on the operator's word; the end of the queue ends the
// application.
class TLacoDeEnvioWhatsapp final : public TLacoDeEnvio, public IPainelDeEnvio {
public:
    // AEnviouFirstMessage: the panel's GEnviouFirstMessage, set once a row
    // has been processed.
    TLacoDeEnvioWhatsapp(IPainelDoLaco& APainel, const TEstadoDoEnvio& AEstado, std::atomic<bool>& AEnviouFirstMessage);

    // "Iniciar o Envio".
    void Iniciar();

    // One second off a seconds column of the row; false when it holds 0.
    bool DecrementarTempo(const QString& AId, const QString& AColuna);
    int GetTempoMensagemBase(const QString& AId);
    // The one value ("ADD") of a time query.
    static QString GetTempoTotal(const QString& AConsultaSQL);
    // The seconds the pending rows still wait, their own and their base
    // message's; 0 when none is pending.
    static int SegundosPendentes();
    // On the main thread: the first-message question; true on OK.
    bool ConfirmarPrimeiroEnvio();
    // On the main thread: the end of the queue, then the application's end.
    void FinalizarEnvio() override;

    // The greeting names for phone 1 and phone 2, or none when the customer
    // is not found.
    static QStringList GetNomesDosContatos(const QString& ACodcli);

    // What the send operation asks of the panel.
    void ContarEnvio() override;
    void AntesDaRequisicao() override;
    QString NomeDoCliente(const QString& AId) override;

protected:
    QList<TQueryBase> LerPendentes() override;
    bool CanalDisponivel() override;
    bool PularContagem() override;
    int SegundosDaContagem(const TQueryBase& ALinha) const override;
    bool ContagemTerminaEm(const QString& AStatus) const override;
    bool ContarSegundo(const QString& AId, int ARestante) override;
    bool EnviarBoleto(const TQueryBase& ALinha, const QString& ALinhaDigitavel) override;
    void MarcarPromissoria(const TQueryBase& ALinha) override;
    void LinhaProcessada() override;
    void AoParar() override;

private:
    // Sends a boleto message to each of the customer's phones, then writes
    // the row's status. Raises TErroGatewayInacessivel, with the row still
    // pending, when the gateway stopped answering.
    void EnviarAosTelefones(const TQueryBase& ALinha, const QString& ALinhaDigitavel);
    // A row whose boleto cannot be made: nothing is sent, the row fails on
    // each of its phones with the reason in the phone's log column, and the
    // operator is told.
    void MarcarBoletoInvalido(const TQueryBase& ALinha, const QString& AMotivo);

    std::atomic<bool>& m_enviouFirstMessage;
    TEnvioWhatsapp m_envio;
    // The boleto of the row being sent, made once before its first message.
    TBoletoEmPdf m_boletoDaLinha;
    // The run's own values, set on its task when it starts: the question is
    // still to be asked; no row has been processed in this run yet.
    bool m_perguntar = false;
    bool m_primeiraDaExecucao = false;
};
