#pragma once
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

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

// How a run of the reply check ended.
enum class TFimDaVerificacao { DataInvalida, SemLinhas, Concluida, Pausada, Falhou };

// The phones a run went through: those that got their outcome and those
// left for a later run, with why the first of these was left.
struct TContagemDaVerificacao {
    int Verificados = 0;
    int NaoVerificados = 0;
    QString PrimeiroMotivo;
};

// The line, and the end text, of a run that left phones unchecked.
QString ContagemDeNaoVerificados(int AQuantos);

// One run of the reply check, on a background task: for the WhatsApp
// messages sent on a chosen day that have no outcome yet, reads each phone's
// chat back from the gateway, classifies what the customer answered to the
// survey text, appends the outcome to the row's aceita_receber_cobrancas and
// logs it through the screen and in LOG_FEEDBACK.txt. It stops before the
// next phone once APausar is set; the next run takes up only what still has
// no outcome.
class TVerificacaoDeFeedback {
public:
    // What the run shows. Both are called on the run's task and return once
    // shown.
    struct TAcompanhamento {
        // Rows were found: the checks begin.
        std::function<void()> Comecou;
        // A line of the log (an empty one after each message).
        std::function<void(const QString&)> Linha;
    };

    TVerificacaoDeFeedback(const std::atomic<bool>& APausar, TAcompanhamento AAcompanhamento);

    // The run for the day ADia as typed ("dd/mm/yyyy"); what a failure that
    // stops it says comes with Falhou in AErro.
    TFimDaVerificacao Verificar(const QString& ADia, QString& AErro);
    const TContagemDaVerificacao& Contagem() const { return m_contagem; }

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
    // LOG_FEEDBACK.txt beside the executable.
    static QString ArquivoDeLog();

private:
    TFimDaVerificacao ChecarMensagens(const QList<TListaUpdateDataBase>& AMensagens);
    static QList<TListaUpdateDataBase> MontarLista(const QList<TGetClientesParaVerificar>& AClientes);
    // A phone left without an outcome, and why.
    void NaoVerificado(const QString& AMotivo);
    // A line on the screen and in the log file. The first line the file
    // refuses in a run is reported; the run goes on without it.
    void Registrar(const QString& ALinha);

    const std::atomic<bool>& m_pausar;
    const TAcompanhamento m_acompanhamento;
    bool m_logRecusado = false;
    TContagemDaVerificacao m_contagem;
};
