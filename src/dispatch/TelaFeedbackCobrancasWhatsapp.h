#pragma once
#include "platform/Tarefas.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <atomic>
#include <memory>

namespace Ui {
class TfrmTelaFeedbackCobrancasWhatsapp;
}
class QDate;

// One sent message to check.
struct TGetClientesParaVerificar {
    QString Id;
    QString CodCli;
};

// One message with the customer's phones in gateway form (empty when absent).
struct TListaUpdateDataBase {
    QString Telcel1;
    QString Telcel2;
    QString Id;
    QString CodCli;
};

// The reply check: for the WhatsApp messages sent on a chosen day that have
// no outcome yet, reads each phone's chat back from the gateway, classifies
// what the customer answered to the survey text, appends the outcome to the
// row's aceita_receber_cobrancas and logs it on the screen and in
// LOG_FEEDBACK.txt. A run goes on a background task and can be paused; the
// next run takes up only what still has no outcome.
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

    // The run's steps, on its background task.
    void VerificarFeedbacks(const QString& AData);
    static QList<TGetClientesParaVerificar> GetClientesParaVerificar(const QDate& AData);
    // Checks one phone of one message. A request without an answer, or a
    // failure to read the account, raises: the run cannot go on. Any other
    // failure leaves only this phone without an outcome, and the run counts it.
    void GetFeedbackAndUpdateLogsAndDatabase(const QString& ATelefone, const QString& AId, const QString& ACodCli,
                                             const QString& AIndice);

    // The log file: created empty, then appended a whole line at a time
    // (WIN1252, CR LF). Both raise TErro when the file cannot be written.
    static void LimparLogFeedback();
    static void GravarLogFeedback(const QString& ALinha);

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

    std::unique_ptr<Ui::TfrmTelaFeedbackCobrancasWhatsapp> ui;

protected:
    void resizeEvent(QResizeEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    enum class TFim { DataInvalida, SemLinhas, Concluida, Pausada, Falhou };
    // The phones a run went through: those that got their outcome and those
    // left for a later run, with why the first of these was left.
    struct TContagem {
        int Verificados = 0;
        int NaoVerificados = 0;
        QString PrimeiroMotivo;
    };
    TFim ChecarMensagens(const QList<TListaUpdateDataBase>& AMensagens);
    static QList<TListaUpdateDataBase> MontarLista(const QList<TGetClientesParaVerificar>& AClientes);
    // The end of a run, on the main thread: the texts of how it ended, then
    // the screen is ready for the next run. A completed run that left phones
    // unchecked shows their count, and ends as a failure when none could be
    // checked.
    void Terminar(TFim AFim, const QString& AErro, const TContagem& AContagem);
    // A phone left without an outcome, and why.
    void NaoVerificado(const QString& AMotivo);
    // A line in the memo and in the log file. The first line the file
    // refuses in a run is reported; the run goes on without it.
    void Registrar(const QString& ALinha);
    void MostrarTextoAnimado(const QString& ATexto);
    void CentralizarTextoAnimado();
    // LOG_FEEDBACK.txt beside the executable.
    static QString ArquivoDeLog();

    // Where the memo keeps its distance from the right and bottom edges.
    int m_margemDireitaDoMemo = 0;
    int m_margemInferiorDoMemo = 0;
    TGrupoDeTarefas m_tarefas;
    bool m_encerrada = false;
    // Only the run's task reads and writes these.
    bool m_logRecusado = false;
    TContagem m_contagem;
};

// Created once by the main window; null until then.
extern TfrmTelaFeedbackCobrancasWhatsapp* frmTelaFeedbackCobrancasWhatsapp;
