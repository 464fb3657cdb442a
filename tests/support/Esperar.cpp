#include "support/Esperar.h"
#include "platform/Tarefas.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

bool EsperarAte(const std::function<bool()>& ACondicao, const std::string& AOQue, std::chrono::milliseconds ALimite,
                std::source_location ALocal)
{
    const bool principal = NaThreadPrincipalAgora();
    // Wakes the main thread to look again when nothing else happens: what it
    // waits for may change on another thread without a word to it.
    std::optional<QTimer> olhar;
    if (principal)
        olhar.emplace().start(1);
    const QDeadlineTimer prazo(ALimite);
    while (!ACondicao()) {
        if (prazo.hasExpired()) {
            ADD_FAILURE_AT(ALocal.file_name(), int(ALocal.line()))
                << "Waited " << ALimite.count() << " ms for " << AOQue << "; it did not happen.";
            return false;
        }
        if (principal)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        else
            QThread::msleep(1);
    }
    return true;
}

bool EsperarTarefas(std::source_location ALocal)
{
    return EsperarAte([] { return TarefasEmCurso() == 0; }, "every background task to end", PrazoDeEspera, ALocal);
}
