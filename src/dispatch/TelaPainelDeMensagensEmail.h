#pragma once
#include "dispatch/PainelDeMensagens.h"

#include <atomic>
#include <memory>
#include <optional>

namespace Ui { class TfrmTelaPainelDeMensagensEmail; }

// The e-mail loop runs while this is set.
extern std::atomic<bool> GEnviandoEmail;

// The e-mail message panel: the queue mensagens_email sorted by status into
// four tabs, and the loop that waits the seconds typed in the panel before
// each pending e-mail and sends it, one at a time, on a background task.
class TfrmTelaPainelDeMensagensEmail : public TPainelDeMensagens {
    Q_OBJECT
public:
    explicit TfrmTelaPainelDeMensagensEmail(QWidget* parent = nullptr);
    ~TfrmTelaPainelDeMensagensEmail() override;

    // Reloads the four views, the colour lists and the counter. A seconds
    // field that is not a whole number stops it at the first pending row.
    void UpdateTelaMensagensEmail();
    void FormResize();

    // "Iniciar o Envio": starts the send task, unless a send was started or
    // the seconds field does not hold whole seconds.
    void BotaoIniciarEnvioClick();
    // "Paralizar o Envio": the task stops at its next check; an e-mail
    // already on its way is completed first.
    void BotaoCancelarEnvioClick() override;
    // Enter in the seconds field starts the send.
    void SegundosKeyUp(int AKey);

    // The seconds to wait before each e-mail: the field's whole number of
    // seconds, 0 or more; none for anything else.
    std::optional<int> SegundosPorEmail() const;

    // The send task's steps.
    void ProcessarFilaDeEnvio(int AGeracao, int ASegundos);
    // The countdown before one e-mail; false when the run was stopped.
    bool DiminuirContador(int AGeracao, const QString& AId, int ASegundos);
    // Pending e-mails times ASegundos.
    qint64 GetTempoTotal(int ASegundos);
    // On the main thread: the end of the queue.
    void FinalizarEnvio();

    std::unique_ptr<Ui::TfrmTelaPainelDeMensagensEmail> ui;

protected:
    QStringList AdicionarItemNaLista(const TQueryBase& ALinha, int AIndiceTelefone, bool AColorida) override;
    QList<const TListaDeCores*> OrdemDasCores(const QTreeWidget* AVista) const override;
    QString TextoDaDica(int AIndiceDaImagem) const override;
    // Pending e-mails times the seconds per e-mail.
    int GetTempoProgressBar() override;
    void EnvioTerminou() override;
    void IniciarEnvioDoPainel() override { BotaoIniciarEnvioClick(); }
    void AtualizarTela() override { UpdateTelaMensagensEmail(); }
    // One box, greeting the customer by the name the row shows.
    QStringList NomesDaPrevia(const QString& ACodcli, const QString& ANomcli) const override;
    void resizeEvent(QResizeEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
};

// Null while the panel is not open.
extern TfrmTelaPainelDeMensagensEmail* frmTelaPainelDeMensagensEmail;
