#pragma once
#include "dispatch/respostas/VerificacaoDeFeedback.h"
#include "platform/Tarefas.h"

#include <QString>
#include <QWidget>
#include <atomic>
#include <memory>

namespace Ui {
class TfrmTelaFeedbackCobrancasWhatsapp;
}

// The reply check's screen: the day to check, the button that starts a run
// (TVerificacaoDeFeedback) on a background task or asks the one going to
// pause, the run's log lines and how it ended.
class TfrmTelaFeedbackCobrancasWhatsapp : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTelaFeedbackCobrancasWhatsapp(QWidget* AParent = nullptr);
    // Pauses a run still going and waits for it to end.
    ~TfrmTelaFeedbackCobrancasWhatsapp() override;

    // Event handlers.
    void FormCreate();
    void FormResize();
    // Starts a run, or asks the one going to pause.
    void BotaoVerificarFeedbackClick();
    void DataLogKeyDown(int AKey);

    // The run, on its background task.
    void VerificarFeedbacks(const QString& AData);

    // The main window is closing: a run still going pauses after the phone
    // in hand. Does not wait, so it is safe inside a task's synchronous step.
    void PedirPausa();
    // For the shutdown once the message loop has ended: asks for the pause
    // and waits until the run and its animation have ended. No run starts
    // afterwards.
    void Encerrar();
    // Background tasks of this screen still going.
    int TarefasAtivas() const { return m_tarefas.EmCurso(); }

    // A run is active: the button asks for a pause instead.
    std::atomic<bool> GClicouNoBotao{false};
    // A pause has been asked of the active run.
    std::atomic<bool> GPausarFeedback{false};

protected:
    void resizeEvent(QResizeEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    // The end of a run, on the main thread: the texts of how it ended, then
    // the screen is ready for the next run. A completed run that left phones
    // unchecked shows their count, and ends as a failure when none could be
    // checked.
    void Terminar(TFimDaVerificacao AFim, const QString& AErro, const TContagemDaVerificacao& AContagem);
    void MostrarTextoAnimado(const QString& ATexto);
    void CentralizarTextoAnimado();

    std::unique_ptr<Ui::TfrmTelaFeedbackCobrancasWhatsapp> ui;
    // Where the memo keeps its distance from the right and bottom edges.
    int m_margemDireitaDoMemo = 0;
    int m_margemInferiorDoMemo = 0;
    TGrupoDeTarefas m_tarefas;
    bool m_encerrada = false;
};

// Created once by the main window; null until then.
extern TfrmTelaFeedbackCobrancasWhatsapp* frmTelaFeedbackCobrancasWhatsapp;
