#pragma once
#include "platform/ClienteFirebird.h"

#include <QList>
#include <QStringList>
#include <atomic>
#include <functional>

// The rows of an open cursor as texts, a batch at a time, to AEntregar on the
// cursor's thread, until the cursor ends or ACancelar is set. The texts are
// made on a thread of their own while the cursor fetches, unless a BLOB is
// among the columns. What was fetched before a failing fetch is still handed
// over; then the failure is raised.
using TEntregarLinhas = std::function<void(QList<QStringList>&&)>;
void PercorrerEmLotes(TCursorFirebird& ACursor, qsizetype ATamanhoDoLote, const TEntregarLinhas& AEntregar,
                      const std::atomic<bool>& ACancelar);
