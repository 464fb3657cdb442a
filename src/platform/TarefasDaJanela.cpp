/*
 * Runs a window's background tasks in one TGrupoDeTarefas and lets a task hand work to the
 * window's thread as a queued call, then sleep on one condition variable that both a finished
 * hand-over and Parar signal. Encerrar calls Parar before waiting without events: no hand-over can
 * run while the main thread waits there, so any task still waiting on one must first be released.
 */
#include "platform/TarefasDaJanela.h"

#include <QMetaObject>
#include <QObject>
#include <memory>

TTarefasDaJanela::TTarefasDaJanela(QObject& AContexto, std::atomic<bool>& AParado)
    : m_contexto(AContexto), m_parado(AParado)
{
}

void TTarefasDaJanela::Iniciar(std::function<void()> ACorpo)
{
    m_tarefas.Iniciar(std::move(ACorpo));
}

bool TTarefasDaJanela::NaJanela(std::function<void()> AFn)
{
    // Shared with the hand-over, which may run after the task stopped
    // waiting for it, only to find the tasks stopped.
    auto feito = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        &m_contexto,
        [this, fn = std::move(AFn), feito] {
            if (m_parado)
                return;
            fn();
            {
                std::lock_guard trava(m_mutex);
                *feito = true;
            }
            m_mudou.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock trava(m_mutex);
    // Woken by the hand-over's notify or by Parar. Both set their flag under m_mutex, so the
    // wake-up cannot slip in between the test and the sleep.
    m_mudou.wait(trava, [&] { return *feito || m_parado; });
    return *feito;
}

void TTarefasDaJanela::Parar()
{
    {
        std::lock_guard trava(m_mutex);
        m_parado = true;
    }
    m_mudou.notify_all();
}

void TTarefasDaJanela::Encerrar()
{
    Parar();
    m_tarefas.AguardarSemEventos();
}

int TTarefasDaJanela::EmCurso() const
{
    return m_tarefas.EmCurso();
}
