#pragma once
#include "platform/ClienteFirebird.h"

#include <QList>
#include <QStringList>
#include <atomic>
#include <functional>

// What the cursor's thread does for others while it reads: work queued for
// it, the statements of AEntregar among them, runs between rows.
struct TAtendimento {
    // Runs what is queued, if anything.
    std::function<void()> Atender;
    // Waits until something is queued or APronto holds.
    std::function<void(const std::function<bool()>& APronto)> Esperar;
    // Has Esperar look at APronto again.
    std::function<void()> Acordar;
};

// The rows of an open cursor as texts, a batch at a time, to AEntregar in
// order, until the cursor ends or ACancelar is set. The texts are made, and
// handed to AEntregar, on a thread of their own while the cursor fetches;
// with a BLOB among the columns, both happen on the cursor's thread. What was
// fetched before a failing fetch is still handed over; then the failure is
// raised. A failure of AEntregar stops the reading and is raised.
using TEntregarLinhas = std::function<void(QList<QStringList>&&)>;
void PercorrerEmLotes(TCursorFirebird& ACursor, qsizetype ATamanhoDoLote, const TEntregarLinhas& AEntregar,
                      const TAtendimento& AAtendimento, const std::atomic<bool>& ACancelar);
