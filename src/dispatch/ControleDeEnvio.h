#pragma once
#include <QLockFile>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TReservaDeTabela;

// A send channel as its guards know it.
struct TCanalDeEnvio {
    // Names the lock file beside the executable.
    QString Nome;
    // The channel's one-row account table, reserved in the database while a
    // loop of the channel runs.
    QString TabelaDaConta;
    // What the channel sends, in the operator's words ("as mensagens do Whatsapp").
    QString Mensagens;
};
extern const TCanalDeEnvio CanalWhatsapp;
extern const TCanalDeEnvio CanalEmail;

// The send task of one panel. A run is numbered when it starts; a task goes
// on only while the channel's sending flag is set and its run is the newest,
// so a stopped task never resumes because a restart set the flag again, and
// its closing steps never touch a newer run. A new task waits until the one
// before it has ended, so two never run side by side.
//
// From the start until its task has ended the channel is held twice: by the
// lock file beside the executable, so two copies of one installation never
// send at once, and, on a database reached through a server, by the
// reservation of the channel's account table (TReservaDeTabela), so no two
// computers or installations send the same queue at once. A run whose
// reservation is lost on the way stops at its next check.
class TControleDeEnvio {
public:
    TControleDeEnvio(std::atomic<bool>& AEnviando, const TCanalDeEnvio& ACanal);
    ~TControleDeEnvio();
    TControleDeEnvio(const TControleDeEnvio&) = delete;
    TControleDeEnvio& operator=(const TControleDeEnvio&) = delete;

    // Takes the channel for a start, or keeps it when a task of this panel
    // still holds it. Returns, in the operator's words, why the channel is
    // not free; empty when it was taken. An error reaching the database is
    // raised, with nothing taken.
    QString ReservarCanal();
    // Gives back a start's hold when its task was not started.
    void DevolverCanal();

    // Sets the sending flag, numbers a new run and starts its task, which
    // takes over the start's hold on the channel. ACorpo runs on the task; an
    // error it raises is shown in the standard error box. AAoTerminar then
    // runs on the main thread, whatever ended the run.
    void Iniciar(std::function<void(int AGeracao)> ACorpo, std::function<void(int AGeracao)> AAoTerminar);
    // Clears the sending flag and retires the current run.
    void Parar();

    // True while run AGeracao should go on.
    bool Vigente(int AGeracao) const;
    // True when no run has started or been stopped since AGeracao started.
    bool EhAtual(int AGeracao) const;

    int TarefasAtivas() const;
    // On the main thread: waits for every task of this panel to end, running
    // the main thread's events meanwhile so their synchronous steps complete.
    void AguardarTarefas() const;

    // The lock file's name, for messages and tests.
    static QString ArquivoDeTrava(const QString& ANomeDoCanal);

private:
    void Terminou();
    // Lets go of the channel once nothing holds it; under m_mutex.
    void SoltarSeLivre();
    bool ReservaMantida() const;

    std::atomic<bool>& m_enviando;
    const TCanalDeEnvio m_canal;
    std::atomic<int> m_geracao{0};

    mutable std::mutex m_mutex;
    int m_ativas = 0;
    // Starts under way and tasks not yet ended that hold the channel.
    int m_usos = 0;
    std::unique_ptr<QLockFile> m_trava;
    std::shared_ptr<TReservaDeTabela> m_reserva;

    // Held by a task for its whole run: the next task waits for it.
    std::shared_ptr<std::mutex> m_vez = std::make_shared<std::mutex>();
};
