#pragma once
#include <QLockFile>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// The send task of one panel. A run is numbered when it starts; a task goes
// on only while the channel's sending flag is set and its run is the newest,
// so a stopped task never resumes because a restart set the flag again, and
// its closing steps never touch a newer run. A new task waits until the one
// before it has ended, so two never run side by side.
//
// While a task runs, the channel's lock file beside the executable is held,
// so two copies of the program never run the same channel's loop at once.
class TControleDeEnvio {
public:
    TControleDeEnvio(std::atomic<bool>& AEnviando, const QString& ANomeDoCanal);
    ~TControleDeEnvio();
    TControleDeEnvio(const TControleDeEnvio&) = delete;
    TControleDeEnvio& operator=(const TControleDeEnvio&) = delete;

    // Takes the channel's lock, unless this panel already holds it. False
    // when another copy of the program is sending on the channel.
    bool ReservarCanal();
    // Gives the lock back when no task runs (a start that failed before its task).
    void LiberarCanalSeOcioso();

    // Sets the sending flag, numbers a new run and starts its task. ACorpo
    // runs on the task; an error it raises is shown in the standard error
    // box. AAoTerminar then runs on the main thread, whatever ended the run.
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

    std::atomic<bool>& m_enviando;
    const QString m_nomeDoCanal;
    std::atomic<int> m_geracao{0};

    mutable std::mutex m_mutex;
    int m_ativas = 0;
    std::unique_ptr<QLockFile> m_trava;

    // Held by a task for its whole run: the next task waits for it.
    std::shared_ptr<std::mutex> m_vez = std::make_shared<std::mutex>();
};
