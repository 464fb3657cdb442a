#include "platform/TarefasDaJanela.h"
#include "platform/Tarefas.h"

#include <QMetaObject>
#include <QObject>
#include <QScopeGuard>
#include <memory>

TTarefasDaJanela::TTarefasDaJanela(QObject& AContexto, std::atomic<bool>& AParado)
    : m_contexto(AContexto), m_parado(AParado)
{
}

void TTarefasDaJanela::Iniciar(std::function<void()> ACorpo)
{
    {
        std::lock_guard trava(m_mutex);
        ++m_tarefas;
    }
    IniciarTarefa([this, corpo = std::move(ACorpo)] {
        // The last thing the task does, also when the body raises: the window
        // may go right after.
        const auto fim = qScopeGuard([this] {
            std::lock_guard trava(m_mutex);
            --m_tarefas;
            m_mudou.notify_all();
        });
        corpo();
    });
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
    std::unique_lock trava(m_mutex);
    m_mudou.wait(trava, [this] { return m_tarefas == 0; });
}

int TTarefasDaJanela::EmCurso() const
{
    std::lock_guard trava(m_mutex);
    return m_tarefas;
}
