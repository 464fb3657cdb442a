#pragma once
#include "dispatch/envio/LacoDeEnvioEmail.h"
#include "dispatch/paineis/PainelDeMensagens.h"

#include <atomic>
#include <memory>
#include <optional>

namespace Ui {
class TfrmTelaPainelDeMensagensEmail;
}

// The e-mail loop runs while this is set.
extern std::atomic<bool> GEnviandoEmail;

// The e-mail message panel: the queue mensagens_email sorted by status into
// four tabs, the seconds to wait before each e-mail, and the start and stop
// of its send loop (TLacoDeEnvioEmail).
class TfrmTelaPainelDeMensagensEmail : public TPainelDeMensagens {
    Q_OBJECT
public:
    explicit TfrmTelaPainelDeMensagensEmail(QWidget* AParent = nullptr);
    ~TfrmTelaPainelDeMensagensEmail() override;

    // Reloads the four views, the colour lists and the counter. A seconds
    // field that is not a whole number fails it when a pending row shows.
    void UpdateTelaMensagensEmail();
    // The statement a whole reload reads the queue with.
    static QString ConsultaDaFila();
    void FormResize();

    // "Iniciar o Envio": starts the send task, unless a send was started or
    // the seconds field does not hold whole seconds.
    void BotaoIniciarEnvioClick();
    // Enter in the seconds field starts the send.
    void SegundosKeyUp(int AKey);

    // The seconds to wait before each e-mail: the field's whole number of
    // seconds, a negative one sending without waiting; none for anything else.
    std::optional<int> SegundosPorEmail() const;

protected:
    QStringList AdicionarItemNaLista(const TQueryBase& ALinha, int AIndiceTelefone, bool AColorida) override;
    // The seconds of the field, for every pending row.
    QString TempoDosPendentes() const override;
    QList<const TListaDeCores*> OrdemDasCores(const QTreeWidget* AVista) const override;
    QString TextoDaDica(int AIndiceDaImagem) const override;
    // Pending e-mails times the seconds per e-mail.
    int GetTempoProgressBar() override;
    void IniciarEnvioDoPainel() override { BotaoIniciarEnvioClick(); }
    // The first pending row that no colour list holds.
    QString ProximoDaFila() const override;
    // The reload, the bar.
    void PrepararEnvio() override;
    // The seconds field is locked while a send runs.
    void MostrarEmEnvio(bool AEmEnvio) override;
    void MostrarFimDaFila() override;
    // One box, greeting the customer by the name the row shows.
    QStringList NomesDaPrevia(const QString& ACodcli, const QString& ANomcli) const override;
    void resizeEvent(QResizeEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    static const TConsultaDaFila& Consulta();

    std::unique_ptr<Ui::TfrmTelaPainelDeMensagensEmail> ui;
    TLacoDeEnvioEmail m_laco;
};

// Null while the panel is not open.
extern TfrmTelaPainelDeMensagensEmail* frmTelaPainelDeMensagensEmail;
