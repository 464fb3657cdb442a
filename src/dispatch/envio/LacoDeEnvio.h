#pragma once
#include "channels/DiarioDeEnvio.h"
#include "data/dmUtils.h"
#include "dispatch/envio/ControleDeEnvio.h"
#include "dispatch/envio/LinhaEmEnvio.h"

#include <QList>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>

// What a send loop needs of its panel's window. The loop calls every member
// on the main thread: from its task only through TLacoDeEnvio::NaJanela.
class IPainelDoLaco {
public:
    virtual ~IPainelDoLaco() = default;

    // The row to send next: the first row of the pending view that none of
    // the loop's colour lists holds; empty when there is none.
    virtual QString ProximoDaFila() const = 0;
    // Reloads the views, the colour lists and the counter from the queue.
    virtual void AtualizarTela() = 0;
    // The panel's own steps of a start, once it is marked as sending (the
    // layout, the bar, the reload, in the panel's order).
    virtual void PrepararEnvio() = 0;
    // The panel while a send runs, or at rest: the start button's cursor
    // and, in the e-mail panel, the seconds field.
    virtual void MostrarEmEnvio(bool AEmEnvio) = 0;
    // Calls off a restart still waiting on the panel's timer.
    virtual void CancelarReinicio() = 0;
    // One countdown second: the pending time of the queue, the time left
    // before row AId, one step of the bar.
    virtual void MostrarTempoTotal(int ASegundos) = 0;
    virtual void MostrarTempoDaLinha(const QString& AId, int ASegundos) = 0;
    virtual void IncrementProgressBar() = 0;
    // Sizes the bar to what is still pending.
    virtual void UpdateTamanhoProgressBar() = 0;
    // The end of the queue, before its box: the pending time and the bar
    // cleared (and the e-mail panel's seconds field free again).
    virtual void MostrarFimDaFila() = 0;
};

// The fields a panel shares with its send loop. They are the panel's, read
// and set by other code too; the loop writes them on the main thread, but
// for the count, which the sends add to on the task.
struct TEstadoDoEnvio {
    // The channel's sending flag: the loop runs while it is set.
    std::atomic<bool>& Enviando;
    // GClicouNoBotao: a send was started and not yet stopped.
    std::atomic<bool>& ClicouNoBotao;
    // GMensagensEnviadas: sends since the panel was created.
    std::atomic<int>& MensagensEnviadas;
};

// What the shared skeleton says in a channel's own words.
struct TTextosDoLaco {
    // The box of a start while a send runs.
    QString JaIniciou;
    // The box at the end of the queue.
    QString FimDaFila;
};

// The countdown-and-send loop both channels share. Each pass writes first
// what the channel's journal still holds (TDiarioDeEnvio), then reads the
// pending rows, takes the one the panel lists first, counts its delay down
// second by second, sends it unless it left the queue meanwhile, stamps it
// and reloads the panel; the end of the queue gives the channel back and
// shows its box. Each channel supplies what differs: its rows, its countdown
// seconds, its send, its promissory note. Before each request a send makes,
// the run checks that it still holds its channel (ConferirCanal).
//
// Threads. The start, the stop and the end-of-loop reset run on the main
// thread. ProcessarFilaDeEnvio and everything it calls run on the loop's
// task: the statements, the one-second waits, the sends. The task reaches
// the main thread in two ways only, both below: NaJanela, which runs a step
// there and waits for it (every call of IPainelDoLaco, the main window's
// question and end, the end-of-queue box, the boleto PDF), and Avisar, which
// posts a box and goes on. The channel senders make their own such calls
// (the WhatsApp send for its PDF and warning, the e-mail sender for its
// error box). The task's error is posted to the standard error box, and the
// end-of-loop reset runs on the main thread whatever ended the run.
//
// One task at a time: a restarted run's task waits until the stopped one
// has ended, and a stopped task never resumes (TControleDeEnvio). The owner
// calls EncerrarEnvio before the loop goes, so no task outlives what it uses.
class TLacoDeEnvio {
public:
    virtual ~TLacoDeEnvio() = default;
    TLacoDeEnvio(const TLacoDeEnvio&) = delete;
    TLacoDeEnvio& operator=(const TLacoDeEnvio&) = delete;

    // "Paralizar o Envio": the task stops at its next check (a send already
    // under way is completed first), a restart still waiting is called off,
    // the panel is at rest; then the channel's own steps.
    void Parar();
    // Ends the send as the stop does, without the channel's own steps (a
    // delete that empties the queue, the panel's close).
    void Interromper();
    // The program is ending: the send stops at its next check and no start
    // or restart follows. Does not wait for the task, so it may run inside
    // any of the task's own steps on the main thread (the end-of-queue box).
    void PararAoEncerrar();
    // PararAoEncerrar, then waits for the task to end.
    void EncerrarEnvio();
    bool Encerrando() const { return m_encerrando; }

    // The send tasks still running (0 or 1, briefly 2 while a restart waits
    // for the stopped task).
    int TarefasAtivas() const { return m_controle.TarefasAtivas(); }
    // The row the task is delivering, kept apart from the operator's delete.
    TLinhaEmEnvio& LinhaEmEnvio() { return m_linhaEmEnvio; }

    // The task's body: passes while the run is current.
    void ProcessarFilaDeEnvio(int AGeracao);
    // The countdown of row AId (a checked id) from ATempo seconds down to 0;
    // false when the run was stopped.
    bool DiminuirContador(int AGeracao, const QString& AId, int ATempo);
    // On the main thread: the end of the queue.
    virtual void FinalizarEnvio();

protected:
    TLacoDeEnvio(IPainelDoLaco& APainel, const TEstadoDoEnvio& AEstado, const TCanalDeEnvio& ACanal,
                 const QString& AFila, const TTextosDoLaco& ATextos);

    // The start both channels share. Refuses a second start and a start
    // while another copy of the program, here or on another computer, sends
    // on this channel; else marks the panel as sending, runs its own steps
    // and starts the task, which runs AComecar (the run's own values), then
    // the passes. When the panel's steps raise, nothing is left looking busy.
    void IniciarExecucao(std::function<void()> AComecar);

    // The thread boundary: runs AFazer on the main thread and waits for it;
    // an error it raises is raised again on the task.
    static void NaJanela(const std::function<void()>& AFazer);
    // Posts a plain box to the main thread; the task does not wait for it.
    static void Avisar(const QString& ATexto);

    // On the task, before each request to the gateway or the mail server:
    // raises TErroEnvioInterrompido once the run no longer holds its channel.
    void ConferirCanal();

    // The channel's differences, on the task. The row's id they are given
    // (AId, ALinha.Id) is a whole number, checked where the pass read it.
    // The pending rows of a pass, in ascending id order.
    virtual QList<TQueryBase> LerPendentes() = 0;
    // False, once the operator was told why, when nothing can be sent now;
    // the run then ends with the row untouched.
    virtual bool CanalDisponivel() { return true; }
    // True when this row goes without its countdown.
    virtual bool PularContagem() { return false; }
    // The seconds counted down before the row.
    virtual int SegundosDaContagem(const TQueryBase& ALinha) const = 0;
    // A row no longer pending during its countdown (AStatus): true ends the
    // countdown at once; false runs through the second without waiting.
    virtual bool ContagemTerminaEm(const QString& AStatus) const = 0;
    // One second of the countdown, ARestante seconds before the send: what
    // the panel shows and what the row stores; false when nothing is left to
    // wait.
    virtual bool ContarSegundo(const QString& AId, int ARestante) = 0;
    // Sends a boleto; false when the run must end (the row is left pending
    // and the operator was told why). The line is empty when the row's title
    // is no longer there: its boleto cannot be made either.
    virtual bool EnviarBoleto(const TQueryBase& ALinha, const QString& ALinhaDigitavel) = 0;
    // A title without a typeable line: marked and reported, never sent.
    virtual void MarcarPromissoria(const TQueryBase& ALinha) = 0;
    // After a processed row's reload.
    virtual void LinhaProcessada() {}
    // On the main thread, after the operator's stop.
    virtual void AoParar() {}

    IPainelDoLaco& Painel() { return m_painel; }
    const TEstadoDoEnvio& Estado() const { return m_estado; }
    const QString& Fila() const { return m_fila; }

private:
    // Stamps a processed row with the attempt time.
    void RegistrarTentativa(const QString& AId);
    // On the main thread, whatever ended run AGeracao: the end-of-loop
    // reset, unless a stop or a newer run owns the panel by then.
    void EnvioTerminou(int AGeracao);
    // The task that has its turn gives its hold on the channel back, once.
    void DevolverCanalDaTarefa();
    // The run over: the channel given back, the panel at rest.
    void FicarEmRepouso();

    IPainelDoLaco& m_painel;
    const TEstadoDoEnvio m_estado;
    const QString m_fila;
    const TTextosDoLaco m_textos;
    std::atomic<bool> m_encerrando{false};
    TLinhaEmEnvio m_linhaEmEnvio;
    TControleDeEnvio m_controle;
    TDiarioDeEnvio m_diario;
    // Held by a task for its whole run: the next task waits for it.
    std::mutex m_vez;
    // Whether the task that has its turn still holds the channel.
    bool m_tarefaComOCanal = false;
};

// A whole number read from the database; an empty text (NULL) is 0.
int InteiroDoBanco(const QString& ATexto);
