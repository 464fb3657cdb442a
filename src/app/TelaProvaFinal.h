#pragma once
#include "dispatch/JanelaDoEnvio.h"
#include "platform/Dialogos.h"
#include <QMainWindow>
#include <QStackedWidget>
#include <memory>

namespace Ui { class TfrmTelaProvaFinal; }

// The main window: embedded screens above, the sky-blue bar with the three
// buttons below.
class TfrmTelaProvaFinal : public QMainWindow, public IJanelaDoEnvio {
    Q_OBJECT
public:
    explicit TfrmTelaProvaFinal(QWidget* parent = nullptr);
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

    void Aviso(const QString& ATitulo, const QString& AMsg, TipoDialogo AIcone);
    bool Confirmou(const QString& ATitulo, const QString& AMsg) override;
    QString GetVersionProgram() const;

    void MostrarBancoConfigurado(const QString& caminho);
    void MostrarBancoNaoConfigurado();
    void DestacarBotaoBancoDeDados();
    void BotaoConfigurarBancoDeDadosClick();
    void FormShow();
    void FormResize();
    void MostrarInicio();
    // Clears the send flags and waits for every background task; runs once
    // the message loop has returned, before anything the tasks use is
    // destroyed. Safe to call more than once.
    void Encerrar();

    // What the send loops need of the main window.
    bool GetPrimeiroEnvio() const override { return GPrimeiroEnvio; }
    void SetPrimeiroEnvio(bool AValor) override { GPrimeiroEnvio = AValor; }
    void EncerrarAplicacao() override;

    bool GPrimeiroEnvio = true;
    std::unique_ptr<Ui::TfrmTelaProvaFinal> ui;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Embutir(QWidget* tela);
    void TrazerTela(QWidget* tela);
    void TrazerParaFrente();

    bool m_mostrada = false;
    bool m_encerrada = false;
};

extern TfrmTelaProvaFinal* frmTelaProvaFinal;
