#pragma once
#include "dispatch/paineis/FilaNasVistas.h"
#include "dispatch/paineis/LeituraDaFila.h"
#include "dispatch/paineis/PainelDeMensagens.h"

#include <QList>
#include <exception>
#include <memory>

class QTreeWidgetItem;

// A panel's reloads. The first reads the whole queue into the views; each
// later one reads only what changed since the last (TLeituraDaFila) and
// changes only those rows (TFilaNasVistas). A reload the operator or the
// queuing asks for reads and shows at once. The send's reload after each
// message reads on a task of its own, while the window goes on, and is
// shown on the main thread once read: the engine's passes over the queue
// cost no time of the window's. Whatever next reads the views for the send
// (the next message), a delete or a reload waits for such a reload under
// way and shows it first; one whose thread has not begun it yet it reads
// itself.
//
// A reload that fails leaves the views empty and the counter blank: the
// next one reads the queue whole, and the send reads no message from views
// that do not hold the queue. The error of a send's reload goes to the
// send, which shows it and ends, when it next reads the views; to the
// standard error box when the send is over first.
class TPainelDeMensagens::TRecarga {
public:
    TRecarga(TPainelDeMensagens& APainel, const TConsultaDaFila& AConsulta, const TLeituraDaFila::TLeitor& ALer);
    // Waits for a read under way.
    ~TRecarga();
    TRecarga(const TRecarga&) = delete;
    TRecarga& operator=(const TRecarga&) = delete;

    void Recarregar();
    void Pedir();
    // Waits for a read under way and shows it; its error is raised.
    void Concluir();
    // The same, with its error shown or kept for the send.
    void Aguardar();
    // The send is over: an error kept for it is shown.
    void MostrarFalhaGuardada();
    // Messages that left the queue here (processed ones deleted): their rows
    // go at once.
    void Retirar(const QList<qint64>& AIds);

    TFilaNasVistas& Fila() { return m_fila; }

private:
    struct TEmCurso;

    // A read under way that has ended, shown (on the main thread).
    void Receber();
    // Waits for the reads under way, each shown.
    void Esperar(bool AErroAQuemEspera);
    // Shows what a read on the task found; its error is kept for Concluir
    // to raise (AErroAQuemEspera), or for the send, or shown.
    void Mostrar(const std::shared_ptr<TEmCurso>& AEmCurso, bool AErroAQuemEspera);
    void Falhar();

    TPainelDeMensagens& m_painel;
    TFilaNasVistas m_fila;
    TLeituraDaFila m_leitura;
    std::shared_ptr<TEmCurso> m_emCurso;
    // A reload was asked for while one was under way: another follows it.
    bool m_deNovo = false;
    std::exception_ptr m_falha;
};

// Frees rows taken out of a view on a task, once the reload has returned:
// freeing ten thousand rows costs as much as making them.
void LiberarDepois(QList<QTreeWidgetItem*> AItens);
