#pragma once
#include "dispatch/envio/JanelaDoEnvio.h"
#include "dispatch/escolha/AbridorDePaineis.h"
#include "platform/Dialogos.h"
#include <QMainWindow>
#include <QStackedWidget>
#include <memory>

namespace Ui {
class TfrmTelaProvaFinal;
}
class QMenu;

// The main window: embedded screens above, the sky-blue bar with the three
// buttons below, and the menu. The database, delay and instance gates stand
// before the screens that need them.
class TfrmTelaProvaFinal : public QMainWindow, public IJanelaDoEnvio, public IAbridorDePaineis {
    Q_OBJECT
public:
    explicit TfrmTelaProvaFinal(QWidget* AParent = nullptr);
    ~TfrmTelaProvaFinal() override;

    // Embeds a screen once: creates it in the client panel when the variable
    // is null, and brings it to the front in every case.
    template <typename TScreen>
    TScreen* ShowScreen(TScreen*& AScreen)
    {
        if (!AScreen) {
            AScreen = new TScreen(this);
            Embutir(AScreen);
        }
        TrazerTela(AScreen);
        return AScreen;
    }

    // Opens a modal dialog made with AArgumentos into its form variable, over
    // the main window, and frees it when it closes, also after an error.
    template <typename TDialogo, typename... TArgumentos>
    void AbrirDialogo(TDialogo*& ADialogo, TArgumentos&&... AArgumentos)
    {
        struct TLiberar {
            TDialogo*& dialogo;
            ~TLiberar()
            {
                delete dialogo;
                dialogo = nullptr;
            }
        } liberar{ADialogo};
        ADialogo = new TDialogo(std::forward<TArgumentos>(AArgumentos)..., this);
        ADialogo->exec();
    }

    void Aviso(const QString& ATitulo, const QString& AMsg, TTipoDialogo AIcone);
    bool Confirmou(const QString& ATitulo, const QString& AMsg) override;
    QString GetVersionProgram() const;

    void MostrarBancoConfigurado(const QString& ACaminho);
    void MostrarBancoNaoConfigurado();
    void DestacarBotaoBancoDeDados();
    void FormShow();
    void FormResize();

    // The main menu.
    void HomeClick();
    void Whatsapp1Click();
    void Email1Click();
    void SuspenderCobranas1Click();
    void EditarsuasInformaes1Click();
    void GerarQRCode1Click();
    void IntervalodeEnviodasMensagensviaWhatsapp1Click();
    void VerificarFeedbackdosClientes1Click();
    void AdiconarEmail1Click();
    void Verso1Click();

    // The bottom bar.
    void BotaoCobrancaParcialClick();
    void BotaoPainelDeMensagensClick();
    void BotaoConfigurarBancoDeDadosClick();

    // The pop-up of "Painel de Mensagens"; the panel chooser calls them too.
    void PainelDeMensagemWpClick() override;
    void PainelDeMensagemEmaiClick() override;
    QMenu* OptionsPainelDeMensagens = nullptr;

    // Clears the send flags, pauses the reply check and waits for every
    // background task; runs once the message loop has returned, before
    // anything the tasks use is destroyed. Safe to call more than once.
    void Encerrar();

    // What the send loops need of the main window.
    bool GetPrimeiroEnvio() const override { return GPrimeiroEnvio; }
    void SetPrimeiroEnvio(bool AValor) override { GPrimeiroEnvio = AValor; }
    void EncerrarAplicacao() override;

    bool GPrimeiroEnvio = true;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    std::unique_ptr<Ui::TfrmTelaProvaFinal> ui;

    // Binds the menu, the bar's buttons and the pop-up to their handlers.
    void LigarEntradas();
    // The gates: each is true when the way is open; otherwise it has told
    // the operator why.
    bool BancoConfigurado();
    bool DelayConfigurado();
    bool InstanciaVinculada();

    void Embutir(QWidget* ATela);
    void TrazerTela(QWidget* ATela);
    void TrazerParaFrente();

    bool m_mostrada = false;
    bool m_encerrada = false;
};

extern TfrmTelaProvaFinal* frmTelaProvaFinal;
