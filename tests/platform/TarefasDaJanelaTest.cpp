#include "platform/TarefasDaJanela.h"
#include "support/DialogosRoteirizados.h"
#include "support/Esperar.h"

#include <QCoreApplication>
#include <QObject>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

// Waits on the main thread without serving its events, as a window does
// while it is being destroyed; true once ACondicao holds.
bool SemEventosAte(const std::function<bool()>& ACondicao)
{
    const auto limite = std::chrono::steady_clock::now() + PrazoDeEspera;
    while (!ACondicao()) {
        if (std::chrono::steady_clock::now() > limite)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(TarefasDaJanela, AHandOverPendingAtTheStopReleasesItsTaskAndRunsNothingLater)
{
    QObject janela;
    std::atomic<bool> parado{false};
    TTarefasDaJanela tarefas(janela, parado);
    std::atomic<bool> pediu{false};
    std::atomic<int> entregue{-1};
    bool passoRodou = false;
    tarefas.Iniciar([&] {
        pediu = true;
        entregue = tarefas.NaJanela([&] { passoRodou = true; }) ? 1 : 0;
    });
    // The main thread takes no events: the task waits on its hand-over.
    ASSERT_TRUE(SemEventosAte([&] { return pediu.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    tarefas.Parar();
    EXPECT_TRUE(parado);
    ASSERT_TRUE(SemEventosAte([&] { return tarefas.EmCurso() == 0; }))
        << "the stop releases the task waiting on the main thread";
    EXPECT_EQ(entregue, 0);

    // The hand-over, still queued, finds the tasks stopped.
    QCoreApplication::processEvents();
    EXPECT_FALSE(passoRodou);
    tarefas.Encerrar();
}

TEST(TarefasDaJanela, ATaskThatRaisesIsCountedOutAndItsErrorShown)
{
    TDialogosRoteirizados dialogos;
    QObject janela;
    std::atomic<bool> parado{false};
    TTarefasDaJanela tarefas(janela, parado);
    tarefas.Iniciar([] { throw std::runtime_error("falhou no meio"); });
    ASSERT_TRUE(SemEventosAte([&] { return tarefas.EmCurso() == 0; })) << "a window waiting for it would never go";
    ASSERT_TRUE(EsperarAte([&] { return !dialogos.Caixas().isEmpty(); }, "the error box"));
    EXPECT_EQ(dialogos.Caixas().front().tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_TRUE(dialogos.Caixas().front().texto.contains("falhou no meio"));
}
