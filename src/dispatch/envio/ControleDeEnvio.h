#pragma once
#include "channels/PosseDoCanal.h"
#include "platform/Tarefas.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

// The runs of one panel's send loop and the hold on its channel. A run is
// numbered when it starts; its task goes on only while the channel's sending
// flag is set and its run is the newest, so a stopped task never resumes
// because a restart set the flag again, and its closing steps never touch a
// newer run.
//
// From the start until its task has given it back the channel is held
// (TPosseDoCanal), so no two copies, installations or computers send the
// same queue at once. A run checks that it still holds it before each
// request it makes, and stops the moment it does not.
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
    // Gives back a hold: a start's whose task was not started, or a run's
    // whose task sends no more.
    void DevolverCanal();

    // On the main thread, as a run's task starts: sets the sending flag and
    // numbers the run, whose task takes over the start's hold on the channel.
    // Returns the run's number.
    int Comecar();
    // Starts the run's task, counted with this panel's tasks until it ends.
    void IniciarTarefa(std::function<void()> ATarefa);
    // Raises TErroEnvioInterrompido, in the operator's words, when the
    // server was found to have dropped the channel's reservation.
    void ConferirReserva() const;
    // The same, after asking the server now: before each request a run makes.
    void ConferirCanal();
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

private:
    // Lets go of the channel once nothing holds it; under m_mutex.
    void SoltarSeLivre();
    bool ReservaMantida() const;

    std::atomic<bool>& m_enviando;
    const TCanalDeEnvio m_canal;
    std::atomic<int> m_geracao{0};

    TGrupoDeTarefas m_tarefas;

    mutable std::mutex m_mutex;
    // Starts under way and tasks that still hold the channel.
    int m_usos = 0;
    std::shared_ptr<TPosseDoCanal> m_posse;
};
