#pragma once
#include "channels/EnvioWhatsapp.h"
#include "dispatch/PainelDeMensagens.h"

#include <QStringList>
#include <atomic>
#include <memory>

namespace Ui { class TfrmTelaPainelDeMensagensWhatsapp; }

// The WhatsApp loop runs while this is set.
extern std::atomic<bool> GEnviandoWhatsapp;

// The WhatsApp message panel: the queue mensagens_zap sorted by status into
// four tabs, and the loop that counts each pending message's delay down and
// sends it, one at a time, on a background task.
class TfrmTelaPainelDeMensagensWhatsapp : public TPainelDeMensagens, public IPainelDeEnvio {
    Q_OBJECT
public:
    explicit TfrmTelaPainelDeMensagensWhatsapp(QWidget* parent = nullptr);
    ~TfrmTelaPainelDeMensagensWhatsapp() override;

    // Reloads the four views, the colour lists and the counter.
    void updateTelaMensagensWhatsapp();
    // The greeting names for phone 1 and phone 2, or none when the customer
    // is not found.
    QStringList GetNomesDosContatos(const QString& ACodcli) const;
    void FormResize();

    // "Iniciar o Envio": starts the send task, unless a send was started.
    void IniciarContadores();
    // "Paralizar o Envio": the task stops at its next check.
    void BotaoCancelarEnvioClick() override;

    // The send task's steps.
    void ProcessarFilaDeEnvio(int AGeracao);
    // The countdown of one row, writing the seconds left back to it; false
    // when the run was stopped.
    bool DiminuirContador(int AGeracao, const QString& AId, int ATempo);
    // One second off a seconds column of the row; false when it holds 0.
    bool DecrementarTempo(const QString& AId, const QString& AColuna);
    int GetTempoMensagemBase(const QString& AId);
    // The one value ("ADD") of a time query.
    QString GetTempoTotal(const QString& AConsultaSQL);
    // On the main thread: the first-message question; true on OK.
    bool ConfirmarPrimeiroEnvio();
    // On the main thread: the end of the queue.
    void FinalizarEnvio();

    // What the send operation asks of the panel.
    void ContarEnvio() override;
    QString NomeDoCliente(const QString& AId) override;

    // A message has been processed since the panel was created.
    std::atomic<bool> GEnviouFirstMessage{false};

    std::unique_ptr<Ui::TfrmTelaPainelDeMensagensWhatsapp> ui;

protected:
    QStringList AdicionarItemNaLista(const TQueryBase& ALinha, int AIndiceTelefone, bool AColorida) override;
    QList<const TListaDeCores*> OrdemDasCores(const QTreeWidget* AVista) const override;
    QString TextoDaDica(int AIndiceDaImagem) const override;
    int GetTempoProgressBar() override;
    void IniciarEnvioDoPainel() override { IniciarContadores(); }
    void AtualizarTela() override { updateTelaMensagensWhatsapp(); }
    // One box per phone's greeting name.
    QStringList NomesDaPrevia(const QString& ACodcli, const QString& ANomcli) const override;
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    // Sends a boleto message to each of the customer's phones, then writes
    // the row's status. Raises ErroGatewayInacessivel, with the row still
    // pending, when the gateway stopped answering.
    void EnviarAosTelefones(TEnvioWhatsapp& AEnvio, const TQueryBase& ALinha, const QString& ALinhaDigitavel);
};

// Null while the panel is not open.
extern TfrmTelaPainelDeMensagensWhatsapp* frmTelaPainelDeMensagensWhatsapp;
