#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

// Every thread of the program besides the main one starts here. Background
// tasks run on threads of the program's own, never on Qt's global pool: Qt's
// raster engine splits large fills over that pool and waits for them on the
// main thread, so a task holding one of its threads while it waited for the
// main thread froze the window on a machine with one or two processors. Each
// task gets a thread as it starts, however many others run, and is counted
// until it ends, so that the program waits for them all before it destroys
// what they use. User-interface work is handed to the main thread.

struct TContagemDeTarefas;

// A set of background tasks started and awaited together: a send loop's, a
// window's, a screen's. Its owner waits for them before it goes.
class TGrupoDeTarefas {
public:
    TGrupoDeTarefas();
    ~TGrupoDeTarefas();
    TGrupoDeTarefas(const TGrupoDeTarefas&) = delete;
    TGrupoDeTarefas& operator=(const TGrupoDeTarefas&) = delete;

    // Starts ATarefa at once on a thread of the program's own. Errors it
    // raises are shown in the standard error box; a task that needs its own
    // handling catches them itself.
    void Iniciar(std::function<void()> ATarefa);
    // Tasks of the group started and not yet ended.
    int EmCurso() const;
    // Waits until none of the group's tasks runs. On the main thread it
    // serves the events meanwhile, so that a task waiting there for a step
    // (Sincronizar) gets it; it sleeps until a task ends or an event comes.
    void Aguardar() const;
    // The same without serving events, for tasks that never wait for the
    // main thread once told to stop (TTarefasDaJanela).
    void AguardarSemEventos() const;

private:
    std::shared_ptr<TContagemDeTarefas> m_contagem;
};

// Starts a task of no group of its own (a reload's freeing, an animation).
void IniciarTarefa(std::function<void()> ATarefa);
// Background tasks of every group still running.
int TarefasEmCurso();
// Waits, on the main thread, until every background task has ended, serving
// the main thread's events meanwhile so tasks waiting on it can finish.
void AguardarTarefas();

// Runs fn on the main thread and waits for it (at once when already there).
// An error raised by fn is raised again in the caller.
void Sincronizar(const std::function<void()>& AFn);
// Posts fn to the main thread without waiting.
void NaThreadPrincipal(std::function<void()> AFn);
bool NaThreadPrincipalAgora();
// On the main thread: lets ATempo pass while the windows repaint and the
// tasks' hand-overs run; the operator's input waits until after.
void PausarRedesenhando(std::chrono::milliseconds ATempo);

// A thread of the program's own that runs the work handed to it one piece at
// a time, in order: what a client library must see from one thread (the
// database's attachment, a table's reservation, a read's conversion).
class TTrabalhador {
public:
    // AOcioso, if given, runs on the thread each time AIntervalo passes with
    // nothing handed over.
    explicit TTrabalhador(std::function<void()> AOcioso = {},
                          std::chrono::milliseconds AIntervalo = std::chrono::milliseconds::zero());
    // Runs what was handed over, then ends the thread.
    ~TTrabalhador();
    TTrabalhador(const TTrabalhador&) = delete;
    TTrabalhador& operator=(const TTrabalhador&) = delete;

    // Runs AFn on the thread and waits for it (at once when already there);
    // an error AFn raises is raised again here.
    void Executar(const std::function<void()>& AFn);
    // Hands AFn to the thread without waiting (runs it at once when already
    // there). AFn deals with its own errors.
    void Enfileirar(std::function<void()> AFn);

    // For the thread's own long piece of work (a read that fetches row after
    // row): runs what was handed over meanwhile, if anything; cheap when
    // nothing was.
    void Atender();
    // From the thread: waits until something is handed over or APronto holds.
    void EsperarTrabalho(const std::function<bool()>& APronto);
    // Has EsperarTrabalho look at APronto again.
    void Acordar();
    // Whether the caller runs on the thread, where what it hands over runs
    // at once.
    bool NestaThread() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

// A step that waits on something outside the program (a round trip to the
// database server), bounded in time. One thread of the program's own watches
// every such step under way; a step still going ALimite after it began has
// AAoEsgotar run there, once, which must make the step return (by cutting its
// connection). From then on the whole bound counts as given up. The steps of
// one bound never overlap.
class TLimiteDeEspera {
public:
    TLimiteDeEspera(std::chrono::milliseconds ALimite, std::function<void()> AAoEsgotar);
    // No longer watched: AAoEsgotar never runs after it has returned.
    ~TLimiteDeEspera();
    TLimiteDeEspera(const TLimiteDeEspera&) = delete;
    TLimiteDeEspera& operator=(const TLimiteDeEspera&) = delete;

    // A step, from its start to the end of the scope.
    class TEtapa {
    public:
        // ALimite may be null: then nothing is watched.
        explicit TEtapa(TLimiteDeEspera* ALimite);
        ~TEtapa();
        TEtapa(const TEtapa&) = delete;
        TEtapa& operator=(const TEtapa&) = delete;

    private:
        TLimiteDeEspera* m_limite;
    };

    // A step lasted past the bound and was given up.
    bool Esgotado() const { return m_esgotado; }
    std::chrono::milliseconds Limite() const { return m_limite; }

private:
    friend struct TVigia;
    using TRelogio = std::chrono::steady_clock;

    // For the watching thread: gives the step under way up when it is past
    // the bound; else returns when the bound may run out next.
    TRelogio::time_point Vigiar(TRelogio::time_point AAgora);

    const std::chrono::milliseconds m_limite;
    const std::function<void()> m_aoEsgotar;
    // Held while a step starts or ends and while one is given up, so that
    // the step given up is the one found past the bound.
    std::mutex m_mutex;
    bool m_emCurso = false;
    TRelogio::time_point m_inicio;
    std::atomic<bool> m_esgotado{false};
};

// The one-second waits of the countdowns. Tests replace it with virtual time.
class IDormidor {
public:
    virtual ~IDormidor() = default;
    virtual void Dormir(int AMilissegundos) = 0;
};
void InstalarDormidor(IDormidor* ADormidor);
void Dormir(int AMilissegundos);
