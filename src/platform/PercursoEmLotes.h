#pragma once
#include "platform/ClienteFirebird.h"
#include "platform/Tarefas.h"

#include <QList>
#include <QStringList>
#include <atomic>
#include <functional>

// The rows of an open cursor as texts, a batch at a time, to AEntregar in
// order, until the cursor ends or ACancelar is set. The cursor is read on
// AThreadDoCursor, which runs between rows the work others hand to it (the
// statements of AEntregar among them). The texts are made, and handed to
// AEntregar, on a thread of their own while the cursor fetches; with a BLOB
// among the columns, both happen on the cursor's thread. What was fetched
// before a failing fetch is still handed over; then the failure is raised. A
// failure of AEntregar stops the reading and is raised.
using TEntregarLinhas = std::function<void(QList<QStringList>&&)>;
void PercorrerEmLotes(TCursorFirebird& ACursor, qsizetype ATamanhoDoLote, const TEntregarLinhas& AEntregar,
                      TTrabalhador& AThreadDoCursor, const std::atomic<bool>& ACancelar);
