#pragma once
#include "platform/ClienteFirebird.h"
#include "platform/Tarefas.h"

#include <QList>
#include <QStringList>
#include <atomic>
#include <functional>

// The batches on their way from a cursor to the reader that takes them. A
// reader that falls behind holds the fetch, so a long read keeps a few
// batches in memory, not the rest of the table.
class TLotesACaminho {
public:
    // AMaximo 0: no bound, for a reader that takes nothing before the read
    // has ended.
    TLotesACaminho(int AMaximo, TTrabalhador& AThreadDoCursor) : m_maximo(AMaximo), m_threadDoCursor(AThreadDoCursor) {}

    // The cursor's thread, before a batch: waits, serving the thread's work,
    // until a place is free or AParar holds.
    void EsperarVaga(const std::function<bool()>& AParar);
    // A batch left the cursor.
    void Saiu() { ++m_aCaminho; }
    // The reader took one.
    void Tomado();

private:
    bool HaVaga() const { return m_maximo == 0 || m_aCaminho < m_maximo; }

    const int m_maximo;
    TTrabalhador& m_threadDoCursor;
    std::atomic<int> m_aCaminho = 0;
};

// The rows of an open cursor as texts, a batch at a time, to AEntregar in
// order, until the cursor ends or ACancelar is set; a batch leaves only
// when ALotes has a place for it. The cursor is read on
// AThreadDoCursor, which runs between rows the work others hand to it (the
// statements of AEntregar among them). The texts are made, and handed to
// AEntregar, on a thread of their own while the cursor fetches; with a BLOB
// among the columns, both happen on the cursor's thread. What was fetched
// before a failing fetch is still handed over; then the failure is raised. A
// failure of AEntregar stops the reading and is raised.
using TEntregarLinhas = std::function<void(QList<QStringList>&&)>;
void PercorrerEmLotes(TCursorFirebird& ACursor, qsizetype ATamanhoDoLote, const TEntregarLinhas& AEntregar,
                      TTrabalhador& AThreadDoCursor, TLotesACaminho& ALotes, const std::atomic<bool>& ACancelar);
