#pragma once
#include "platform/Tarefas.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class QObject;

// The background tasks of one window. A task reaches the window's widgets only
// through hand-overs to the main thread, and the window may go while a task
// waits for one: once the window stops its tasks (it closes, its animation
// ends) a hand-over still to come runs nothing and the task waiting on it is
// released, so the window can wait for its tasks before it goes without
// either side waiting for the other.
class TTarefasDaJanela {
public:
    // AContexto: the window, whose thread runs the hand-overs. AParado: set
    // once the tasks are to stop; Parar sets it, anyone may read it.
    TTarefasDaJanela(QObject& AContexto, std::atomic<bool>& AParado);

    // Starts ACorpo as a background task of the window.
    void Iniciar(std::function<void()> ACorpo);
    // From a task: runs AFn on the main thread and waits for it. False, with
    // AFn not run, once the tasks are stopped.
    bool NaJanela(std::function<void()> AFn);
    // Sets the stop flag and wakes the tasks waiting on a hand-over.
    void Parar();
    // Stops the tasks and waits until none runs.
    void Encerrar();
    // Tasks still running.
    int EmCurso() const;

private:
    QObject& m_contexto;
    std::atomic<bool>& m_parado;
    std::mutex m_mutex;
    std::condition_variable m_mudou;
    TGrupoDeTarefas m_tarefas;
};
