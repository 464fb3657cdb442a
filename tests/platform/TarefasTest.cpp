#include "platform/Tarefas.h"
#include "platform/TarefasDaJanela.h"
#include "support/Esperar.h"

#include <QObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

// Every way a task starts runs at once, on a thread of its own, however busy
// Qt's global pool is and however many other tasks run: here Qt's pool is
// held whole, as a one-processor machine has it while Qt paints, and each
// task waits until all have started, so none may wait for another's thread.
TEST(Tarefas, EveryTaskStartsAtOnceBesideQtsPoolAndTheOtherTasks)
{
    QThreadPool& poolDoQt = *QThreadPool::globalInstance();
    const int threadsDoQt = poolDoQt.maxThreadCount();
    QSemaphore liberarPoolDoQt;
    poolDoQt.setMaxThreadCount(1);
    poolDoQt.start([&] { liberarPoolDoQt.acquire(); });
    const auto restaurar = qScopeGuard([&] {
        liberarPoolDoQt.release();
        poolDoQt.waitForDone();
        poolDoQt.setMaxThreadCount(threadsDoQt);
    });

    constexpr int PorForma = 4;
    std::mutex mutex;
    std::condition_variable mudou;
    int iniciadas = 0;
    bool liberadas = false;
    const auto tarefa = [&] {
        std::unique_lock trava(mutex);
        ++iniciadas;
        mudou.notify_all();
        mudou.wait_for(trava, PrazoDeEspera, [&] { return liberadas; });
    };
    QObject janela;
    std::atomic<bool> parado{false};
    TTarefasDaJanela daJanela(janela, parado);
    TGrupoDeTarefas grupo;
    for (int i = 0; i < PorForma; ++i) {
        IniciarTarefa(tarefa);
        grupo.Iniciar(tarefa);
        daJanela.Iniciar(tarefa);
    }
    ASSERT_TRUE(EsperarAte(
        [&] {
            std::lock_guard trava(mutex);
            return iniciadas == 3 * PorForma;
        },
        "every task to run at once"));
    EXPECT_EQ(grupo.EmCurso(), PorForma);
    EXPECT_EQ(daJanela.EmCurso(), PorForma);
    EXPECT_EQ(TarefasEmCurso(), 3 * PorForma) << "the program counts every group's tasks";
    {
        std::lock_guard trava(mutex);
        liberadas = true;
    }
    mudou.notify_all();
    ASSERT_TRUE(EsperarTarefas());
    EXPECT_EQ(grupo.EmCurso(), 0);
    daJanela.Encerrar();
}

// A group's wait on the main thread serves the hand-overs its tasks wait for,
// and ends with the last of them.
TEST(Tarefas, AGroupsWaitOnTheMainThreadServesItsTasksHandOvers)
{
    TGrupoDeTarefas grupo;
    int passos = 0;
    for (int i = 0; i < 3; ++i)
        grupo.Iniciar([&] {
            for (int n = 0; n < 5; ++n) {
                Sincronizar([&] { ++passos; });
                std::this_thread::sleep_for(1ms);
            }
        });
    grupo.Aguardar();
    EXPECT_EQ(grupo.EmCurso(), 0);
    EXPECT_EQ(passos, 15);
}

// The bound is the step's, not the sum of many: short steps in a row never
// run out, however long they take together; one step past the bound is
// given up, once.
TEST(Tarefas, ABoundGivesUpTheStepThatOutlastsItAndNoOther)
{
    std::mutex mutex;
    std::condition_variable mudou;
    int esgotamentos = 0;
    TLimiteDeEspera limite(300ms, [&] {
        std::lock_guard trava(mutex);
        ++esgotamentos;
        mudou.notify_all();
    });
    for (int i = 0; i < 12; ++i) {
        const TLimiteDeEspera::TEtapa etapa(&limite);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_FALSE(limite.Esgotado()) << "600 ms of steps of 50 ms each";

    const auto inicio = std::chrono::steady_clock::now();
    {
        const TLimiteDeEspera::TEtapa etapa(&limite);
        // As a call on a network gone quiet: it returns once cut.
        std::unique_lock trava(mutex);
        ASSERT_TRUE(mudou.wait_for(trava, PrazoDeEspera, [&] { return esgotamentos > 0; }));
    }
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, 300ms);
    EXPECT_TRUE(limite.Esgotado());
    {
        const TLimiteDeEspera::TEtapa etapa(&limite);
        std::this_thread::sleep_for(400ms);
    }
    EXPECT_EQ(esgotamentos, 1) << "given up once; what follows fails on the cut";
}
