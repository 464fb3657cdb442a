/*
 * Runs work off the main thread and waits for it. Tasks go to one unbounded QThreadPool and are
 * counted, per TGrupoDeTarefas and for the whole program, in TContagemDeTarefas objects that the
 * waits watch. A wait on the main thread keeps serving events, and each ending task posts an empty
 * call to wake it; elsewhere a wait blocks on the count's condition variable. TTrabalhador gives
 * one dedicated thread a queue of packaged tasks and an optional idle call, TLimiteDeEspera lets a
 * single watcher thread fire a callback when a step runs too long, and Dormir sleeps through a
 * replaceable IDormidor.
 */
#include "platform/Tarefas.h"
#include "platform/Dialogos.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <limits>
#include <thread>
#include <vector>

// A count of running tasks and the variable that waits block on; mutable so that const readers and
// waiters can lock.
struct TContagemDeTarefas {
    mutable std::mutex mutex;
    mutable std::condition_variable terminou;
    int emCurso = 0;

    int EmCurso() const
    {
        std::lock_guard trava(mutex);
        return emCurso;
    }
    void Contar(int ADiferenca)
    {
        {
            std::lock_guard trava(mutex);
            emCurso += ADiferenca;
        }
        // Notified after the lock is released, on every change, so blocked waits recheck for zero.
        terminou.notify_all();
    }
};

namespace {

// The threads of the tasks: as many as run at once, kept a while for the
// next ones. No bound: a task that waited for another to end before it
// could start would never start.
QThreadPool& PoolDoPrograma()
{
    struct TPoolSemLimite : QThreadPool {
        TPoolSemLimite() { setMaxThreadCount(std::numeric_limits<int>::max()); }
    };
    static TPoolSemLimite pool;
    return pool;
}

// Every task of the program, of whatever group.
TContagemDeTarefas& Todas()
{
    static TContagemDeTarefas todas;
    return todas;
}

// How many waits on the main thread are serving its events until a task ends.
std::atomic<int> g_esperasNaPrincipal{0};

// A task has ended: a wait serving the main thread's events looks again.
void AvisarPrincipal()
{
    // With no main-thread wait under way nothing is posted, keeping the event queue free of empty
    // calls.
    if (g_esperasNaPrincipal == 0)
        return;
    // The empty call only wakes processEvents, which was waiting for more events, so the loop in
    // AguardarContagem reads the count again.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
}

void Lancar(std::shared_ptr<TContagemDeTarefas> AGrupo, std::function<void()> ATarefa)
{
    // Counted before it starts: whoever waits right after sees it.
    if (AGrupo)
        AGrupo->Contar(1);
    // Counted in Todas as well as in the group, so AguardarTarefas covers group tasks too.
    Todas().Contar(1);
    PoolDoPrograma().start([grupo = std::move(AGrupo), tarefa = std::move(ATarefa)]() mutable {
        try {
            tarefa();
        } catch (const std::exception& e) {
            // Only std::exception is caught; its text is shown without blocking this pool thread.
            MostrarErroSemEsperar(TextoDoErro(e));
        }
        // What the task holds goes before it counts as ended: its owner may
        // go right after.
        tarefa = nullptr;
        if (grupo)
            grupo->Contar(-1);
        Todas().Contar(-1);
        AvisarPrincipal();
    });
}

void AguardarContagem(const TContagemDeTarefas& AContagem, bool AServindoEventos)
{
    // On the main thread with events served, a blocking wait would freeze the window and deadlock
    // any task that calls Sincronizar, which waits for the main thread in turn.
    if (AServindoEventos && QCoreApplication::instance() && NaThreadPrincipalAgora()) {
        ++g_esperasNaPrincipal;
        // Sleeps until an event arrives; the call AvisarPrincipal posts is one, so an ended task
        // is seen promptly.
        while (AContagem.EmCurso() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        --g_esperasNaPrincipal;
        return;
    }
    // Elsewhere, or with events not to be served, block until Contar brings the count to zero.
    std::unique_lock trava(AContagem.mutex);
    AContagem.terminou.wait(trava, [&] { return AContagem.emCurso == 0; });
}

} // namespace

// The count is shared with the group's tasks, so a task that ends after the group is gone still
// has one to decrement.
TGrupoDeTarefas::TGrupoDeTarefas() : m_contagem(std::make_shared<TContagemDeTarefas>()) {}

TGrupoDeTarefas::~TGrupoDeTarefas() = default;

void TGrupoDeTarefas::Iniciar(std::function<void()> ATarefa)
{
    Lancar(m_contagem, std::move(ATarefa));
}

int TGrupoDeTarefas::EmCurso() const
{
    return m_contagem->EmCurso();
}

void TGrupoDeTarefas::Aguardar() const
{
    AguardarContagem(*m_contagem, true);
}

void TGrupoDeTarefas::AguardarSemEventos() const
{
    AguardarContagem(*m_contagem, false);
}

void IniciarTarefa(std::function<void()> ATarefa)
{
    // Counted only in Todas.
    Lancar(nullptr, std::move(ATarefa));
}

int TarefasEmCurso()
{
    return Todas().EmCurso();
}

void AguardarTarefas()
{
    AguardarContagem(Todas(), true);
}

bool NaThreadPrincipalAgora()
{
    auto* app = QCoreApplication::instance();
    // With no application object any thread counts as the main one, so Sincronizar runs the
    // function in place.
    return !app || QThread::currentThread() == app->thread();
}

void Sincronizar(const std::function<void()>& AFn)
{
    if (NaThreadPrincipalAgora()) {
        AFn();
        return;
    }
    std::exception_ptr erro;
    // BlockingQueuedConnection makes this thread wait until the main thread has run the call; an
    // exception is carried back and rethrown here, as if the call were direct.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                AFn();
            } catch (...) {
                erro = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (erro)
        std::rethrow_exception(erro);
}

void NaThreadPrincipal(std::function<void()> AFn)
{
    // Queued even on the main thread, where the function runs only after the current event is
    // done.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(AFn), Qt::QueuedConnection);
}

void PausarRedesenhando(std::chrono::milliseconds ATempo)
{
    QEventLoop laco;
    QTimer::singleShot(ATempo, &laco, &QEventLoop::quit);
    // Paints and timers go on for the given time, while user input stays queued for later.
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}

// --- TTrabalhador ---------------------------------------------------------------

struct TTrabalhador::TImpl {
    // Called on the worker thread whenever no work has come for intervalo; without it the thread
    // just waits.
    const std::function<void()> ocioso;
    const std::chrono::milliseconds intervalo;

    std::mutex mutex;
    std::condition_variable temTrabalho;
    std::deque<std::packaged_task<void()>> fila;
    // Something is queued: a long piece of work looks here between its steps.
    std::atomic<bool> haTrabalho = false;
    bool encerrar = false;
    std::thread thread;

    TImpl(std::function<void()> AOcioso, std::chrono::milliseconds AIntervalo)
        : ocioso(std::move(AOcioso)), intervalo(AIntervalo)
    {
    }

    bool NaThread() const { return std::this_thread::get_id() == thread.get_id(); }

    void Trabalhar()
    {
        for (;;) {
            {
                std::unique_lock trava(mutex);
                const auto pronto = [&] { return encerrar || !fila.empty(); };
                // With an idle call, a wait that times out with nothing to do runs it outside the
                // lock, so Enfileirar is not held up, then waits again.
                if (!ocioso) {
                    temTrabalho.wait(trava, pronto);
                } else if (!temTrabalho.wait_for(trava, intervalo, pronto)) {
                    trava.unlock();
                    ocioso();
                    continue;
                }
                // The queue is empty here only when encerrar is set; work queued before shutdown
                // is still done first.
                if (fila.empty())
                    break;
            }
            Atender();
        }
    }

    void Atender()
    {
        // Tasks run outside the lock, so they may queue more; haTrabalho turns false only when the
        // queue is found empty under the lock.
        while (haTrabalho) {
            std::packaged_task<void()> tarefa;
            {
                std::lock_guard trava(mutex);
                if (fila.empty()) {
                    haTrabalho = false;
                    return;
                }
                tarefa = std::move(fila.front());
                fila.pop_front();
            }
            // A packaged_task keeps any exception in its future instead of letting it end the
            // thread.
            tarefa();
        }
    }

    void Enfileirar(std::packaged_task<void()> ATarefa)
    {
        {
            std::lock_guard trava(mutex);
            fila.push_back(std::move(ATarefa));
            haTrabalho = true;
        }
        temTrabalho.notify_one();
    }
};

TTrabalhador::TTrabalhador(std::function<void()> AOcioso, std::chrono::milliseconds AIntervalo)
    : d(std::make_unique<TImpl>(std::move(AOcioso), AIntervalo))
{
    // Started only after d is set, as the thread uses it at once.
    d->thread = std::thread([this] { d->Trabalhar(); });
}

TTrabalhador::~TTrabalhador()
{
    {
        std::lock_guard trava(d->mutex);
        d->encerrar = true;
    }
    d->temTrabalho.notify_one();
    // The join waits for pending work too, as Trabalhar serves the queue before it leaves.
    d->thread.join();
}

void TTrabalhador::Executar(const std::function<void()>& AFn)
{
    // On the worker thread the function runs at once: queueing it and waiting for the future would
    // wait on this very thread forever.
    if (d->NaThread()) {
        AFn();
        return;
    }
    // Capturing AFn by reference holds because this call waits; feito.get rethrows an exception
    // AFn raised.
    std::packaged_task<void()> tarefa([&AFn] { AFn(); });
    std::future<void> feito = tarefa.get_future();
    d->Enfileirar(std::move(tarefa));
    feito.get();
}

void TTrabalhador::Enfileirar(std::function<void()> AFn)
{
    if (d->NaThread())
        AFn();
    else
        d->Enfileirar(std::packaged_task<void()>(std::move(AFn)));
}

void TTrabalhador::Atender()
{
    d->Atender();
}

void TTrabalhador::EsperarTrabalho(const std::function<bool()>& APronto)
{
    std::unique_lock trava(d->mutex);
    // APronto is checked under the worker's mutex, on entry and on each notification.
    d->temTrabalho.wait(trava, [&] { return !d->fila.empty() || APronto(); });
}

void TTrabalhador::Acordar()
{
    {
        // Taking and releasing the mutex first means a waiter in EsperarTrabalho has either not
        // yet checked APronto or is already waiting, so the wake is not lost.
        std::lock_guard trava(d->mutex);
    }
    d->temTrabalho.notify_all();
}

bool TTrabalhador::NestaThread() const
{
    return d->NaThread();
}

// --- TLimiteDeEspera ------------------------------------------------------------

// The thread that watches the bounded steps. It sleeps until the earliest
// moment a step under way can run out; a step that starts later runs out no
// earlier than a bound from now, so a start needs no word to it.
struct TVigia {
    std::mutex mutex;
    std::condition_variable mudou;
    std::vector<TLimiteDeEspera*> limites;
    bool encerrar = false;
    std::thread thread;

    static TVigia& Instancia()
    {
        static TVigia vigia;
        return vigia;
    }

    ~TVigia()
    {
        {
            std::lock_guard trava(mutex);
            encerrar = true;
        }
        mudou.notify_all();
        if (thread.joinable())
            thread.join();
    }

    void Registrar(TLimiteDeEspera* ALimite)
    {
        {
            std::lock_guard trava(mutex);
            limites.push_back(ALimite);
            // The watcher thread starts with the first registered limit.
            if (!thread.joinable())
                thread = std::thread([this] { Vigiar(); });
        }
        mudou.notify_all();
    }

    // Under the lock a step is given up under.
    void Retirar(TLimiteDeEspera* ALimite)
    {
        std::lock_guard trava(mutex);
        limites.erase(std::remove(limites.begin(), limites.end(), ALimite), limites.end());
    }

    void Vigiar()
    {
        std::unique_lock trava(mutex);
        while (!encerrar) {
            const auto agora = std::chrono::steady_clock::now();
            auto proximo = std::chrono::steady_clock::time_point::max();
            // A limit with no step under way proposes now plus its bound, so the watcher wakes at
            // least that often and sees a step started meanwhile in time.
            for (TLimiteDeEspera* limite : limites)
                proximo = std::min(proximo, limite->Vigiar(agora));
            // With no limits, or all of them run out, it sleeps until Registrar or the destructor
            // notifies.
            if (proximo == std::chrono::steady_clock::time_point::max())
                mudou.wait(trava);
            else
                mudou.wait_until(trava, proximo);
        }
    }
};

TLimiteDeEspera::TLimiteDeEspera(std::chrono::milliseconds ALimite, std::function<void()> AAoEsgotar)
    : m_limite(ALimite), m_aoEsgotar(std::move(AAoEsgotar))
{
    TVigia::Instancia().Registrar(this);
}

TLimiteDeEspera::~TLimiteDeEspera()
{
    // Once this returns the watcher cannot be inside Vigiar for this limit, as that runs under the
    // same lock.
    TVigia::Instancia().Retirar(this);
}

TLimiteDeEspera::TRelogio::time_point TLimiteDeEspera::Vigiar(TRelogio::time_point AAgora)
{
    std::lock_guard trava(m_mutex);
    if (m_esgotado)
        return TRelogio::time_point::max();
    if (!m_emCurso)
        return AAgora + m_limite;
    if (AAgora - m_inicio < m_limite)
        return m_inicio + m_limite;
    // Example: a 5 s bound with a step begun at t=0: a look at t=2 returns t=5, and a look at t=5
    // finds 5 s elapsed and runs m_aoEsgotar once; nothing here clears m_esgotado.
    m_esgotado = true;
    // Runs on the watcher thread with its lock and this limit's lock held, so the callback must
    // not destroy this limit or begin or end a step of it.
    m_aoEsgotar();
    return TRelogio::time_point::max();
}

TLimiteDeEspera::TEtapa::TEtapa(TLimiteDeEspera* ALimite) : m_limite(ALimite)
{
    // A null limit makes the step unbounded.
    if (!m_limite)
        return;
    std::lock_guard trava(m_limite->m_mutex);
    m_limite->m_emCurso = true;
    m_limite->m_inicio = TRelogio::now();
}

TLimiteDeEspera::TEtapa::~TEtapa()
{
    if (!m_limite)
        return;
    std::lock_guard trava(m_limite->m_mutex);
    // Only m_emCurso is cleared; a look before the next step proposes a fresh bound from its own
    // now.
    m_limite->m_emCurso = false;
}

// --- the sleeper ---------------------------------------------------------------

namespace {

class TDormidorReal : public IDormidor {
public:
    void Dormir(int AMilissegundos) override { QThread::msleep(AMilissegundos); }
};

TDormidorReal g_real;
// Null means the real sleeper; atomic so that Dormir on any thread reads it whole.
std::atomic<IDormidor*> g_dormidor{nullptr};

} // namespace

void InstalarDormidor(IDormidor* ADormidor)
{
    // The caller keeps ownership; nullptr goes back to QThread::msleep.
    g_dormidor = ADormidor;
}

void Dormir(int AMilissegundos)
{
    IDormidor* d = g_dormidor.load();
    (d ? *d : static_cast<IDormidor&>(g_real)).Dormir(AMilissegundos);
}
