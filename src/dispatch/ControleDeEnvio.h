#pragma once
#include "platform/Tarefas.h"

#include <QLockFile>
#include <QString>
#include <atomic>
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

// The runs of one panel's send loop and the hold on its channel. A run is
// numbered when it starts; its task goes on only while the channel's sending
// flag is set and its run is the newest, so a stopped task never resumes
// because a restart set the flag again, and its closing steps never touch a
// newer run.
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

    // On the main thread, as a run's task starts: sets the sending flag and
    // numbers the run, whose task takes over the start's hold on the channel.
    // Returns the run's number.
    int Comecar();
    // Starts the run's task, counted with this panel's tasks until it ends.
    void IniciarTarefa(std::function<void()> ATarefa);
    // The run's task is ending: the channel is let go once nothing holds it.
    void Terminou();
    // Raises, in the operator's words, when the server dropped the channel's
    // reservation during the run.
    void ConferirReserva() const;
    // Clears the sending flag and retires the current run.
    void Parar();

    // True while run AGeracao should go on.
    bool Vigente(int AGeracao) const;
    // True when no run has started or been stopped since AGeracao started.
    bool EhAtual(int AGeracao) const;

    int TarefasAtivas() const;
    // On the main thread: waits for every task of this panel to end, serving
    // the main thread's events meanwhile so their synchronous steps complete.
    void AguardarTarefas() const;

    // The lock file's name, for messages and tests.
    static QString ArquivoDeTrava(const QString& ANomeDoCanal);

private:
    // Lets go of the channel once nothing holds it; under m_mutex.
    void SoltarSeLivre();
    bool ReservaMantida() const;

    std::atomic<bool>& m_enviando;
    const TCanalDeEnvio m_canal;
    std::atomic<int> m_geracao{0};

    TGrupoDeTarefas m_tarefas;

    mutable std::mutex m_mutex;
    // Starts under way and tasks not yet ended that hold the channel.
    int m_usos = 0;
    std::unique_ptr<QLockFile> m_trava;
    std::shared_ptr<TReservaDeTabela> m_reserva;
};
