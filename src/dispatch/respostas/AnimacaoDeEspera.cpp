/*
 * The object and its pool task share one TEstado through a shared_ptr, so the state outlives
 * whichever of them finishes last. The mutex guards parar and mostrando. Iniciar runs the loop,
 * and Parar sets parar and waits until the task is no longer showing texts.
 */
#include "dispatch/respostas/AnimacaoDeEspera.h"
#include "platform/Tarefas.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

struct TAnimacaoDeEspera::TEstado {
    QStringList textos;
    std::function<void(const QString&)> mostrar;
    std::mutex mutex;
    std::condition_variable mudou;
    bool parar = false;
    bool mostrando = false;
};

namespace {

constexpr std::chrono::milliseconds Intervalo{500};

} // namespace

TAnimacaoDeEspera::TAnimacaoDeEspera(QStringList ATextos, std::function<void(const QString&)> AMostrar)
    : m_estado(std::make_shared<TEstado>())
{
    m_estado->textos = std::move(ATextos);
    m_estado->mostrar = std::move(AMostrar);
}

TAnimacaoDeEspera::~TAnimacaoDeEspera()
{
    Parar();
}

void TAnimacaoDeEspera::Iniciar()
{
    // The task owns the state too: a task the pool starts late finds it
    // stopped and touches nothing.
    IniciarTarefa([e = m_estado] {
        std::unique_lock trava(e->mutex);
        if (e->parar)
            return;
        e->mostrando = true;
        // However the task leaves, Parar must not wait for it any more.
        struct TSaida {
            TEstado& e;
            std::unique_lock<std::mutex>& trava;
            ~TSaida()
            {
                if (!trava.owns_lock())
                    trava.lock();
                e.mostrando = false;
                e.mudou.notify_all();
            }
        } saida{*e, trava};
        // The index cycles through the texts; with four texts it goes 0, 1, 2, 3, 0 and so on.
        for (qsizetype i = 0; !e->parar; i = (i + 1) % e->textos.size()) {
            // The lock is released while the main thread shows the text, so Parar can set parar in
            // the meantime.
            trava.unlock();
            Sincronizar([&] { e->mostrar(e->textos[i]); });
            trava.lock();
            // The wait ends early when Parar notifies, so stopping never waits for a full
            // interval.
            e->mudou.wait_for(trava, Intervalo, [&] { return e->parar; });
        }
    });
}

void TAnimacaoDeEspera::Parar()
{
    std::unique_lock trava(m_estado->mutex);
    m_estado->parar = true;
    m_estado->mudou.notify_all();
    // If the task never started or has already left, mostrando is false and Parar returns at once.
    m_estado->mudou.wait(trava, [&] { return !m_estado->mostrando; });
}
