#pragma once
#include <functional>

// Background tasks run on the default thread pool. User-interface work is
// handed to the main thread.

// Starts a background task. Errors it raises are shown in the standard error
// box; a task that needs its own handling catches them itself.
void IniciarTarefa(std::function<void()> ATarefa);
// Runs fn on the main thread and waits for it (at once when already there).
// An error raised by fn is raised again in the caller.
void Sincronizar(const std::function<void()>& AFn);
// Posts fn to the main thread without waiting.
void NaThreadPrincipal(std::function<void()> AFn);
bool NaThreadPrincipalAgora();
// Waits, on the main thread, until every background task has ended, running
// the main thread's events meanwhile so tasks waiting on it can finish.
void AguardarTarefas();

// The one-second waits of the countdowns. Tests replace it with virtual time.
class IDormidor {
public:
    virtual ~IDormidor() = default;
    virtual void Dormir(int AMilissegundos) = 0;
};
void InstalarDormidor(IDormidor* ADormidor);
void Dormir(int AMilissegundos);
