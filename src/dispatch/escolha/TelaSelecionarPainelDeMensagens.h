#pragma once
#include "platform/TarefasDaJanela.h"

#include <QDialog>
#include <atomic>
#include <memory>

namespace Ui {
class TfrmTelaSelecionarPainelDeMensagens;
}

// The animation of the chooser goes on while this is false.
extern std::atomic<bool> GPararAnimacao;

// The panel chooser the queuing shows once it has queued rows: "Whatsapp"
// and "E-mail" open their panels through the main window's openers, then it
// closes. While it is open a frame of asterisks around the two buttons is
// swept in colour, by a task started at each activation.
//
// The tasks touch the labels only through hand-overs to the main thread that
// give up once the animation is stopped; the chooser stops them and waits
// for them when it closes, and again before it goes, so no task outlives the
// labels.
class TfrmTelaSelecionarPainelDeMensagens : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTelaSelecionarPainelDeMensagens(QWidget* AParent = nullptr);
    ~TfrmTelaSelecionarPainelDeMensagens() override;

    // One label sweep step: 46 of them per colour.
    static constexpr int PausaEntreAsteriscos = 50;

    void FormActivate();
    // "Whatsapp": the instance gate, then the WhatsApp panel.
    void SpeedButton1Click();
    // "E-mail": the e-mail panel.
    void SpeedButton2Click();

    // Animation tasks of this chooser still running.
    int AnimacoesEmCurso() const;

    void done(int AResultado) override;

protected:
    bool event(QEvent* AEvento) override;

private:
    // The animation task.
    void Animar();

    std::unique_ptr<Ui::TfrmTelaSelecionarPainelDeMensagens> ui;

    // The animation tasks; stopping them sets GPararAnimacao.
    TTarefasDaJanela m_animacoes{*this, GPararAnimacao};
};

// The chooser while the queuing shows it.
extern TfrmTelaSelecionarPainelDeMensagens* frmTelaSelecionarPainelDeMensagens;

// Creates the chooser without owner, shows it modally and frees it when it
// closes, also when an error leaves its loop.
void MostrarTelaSelecionarPainelDeMensagens();
