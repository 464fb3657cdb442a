#include "data/TelaConexao.h"
#include "platform/PedidoDeEncerramento.h"
#include "support/BancoDeTeste.h"
#include "support/Esperar.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>

// A logout's SIGTERM or a terminal's SIGINT reaches the program with its
// database open: the request to end comes to the main thread, and the
// database still answers until the program has ended in its own order.
TEST(PedidoDeEncerramento, ASignalAsksTheProgramToEndAndTheDatabaseStillAnswers)
{
    for (const int sinal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sinal);
        TBancoDeTeste db;
        EXPECT_EQ(db.Valor(QStringLiteral("select count(*) from clientes")), QStringLiteral("6"));
        std::atomic<bool> pedido = false;
        bool naThreadPrincipal = false;
        InstalarPedidoDeEncerramento([&] {
            naThreadPrincipal = QThread::currentThread() == QCoreApplication::instance()->thread();
            pedido = true;
        });

        std::raise(sinal);

        ASSERT_TRUE(EsperarAte([&] { return pedido.load(); }, "the request to end"));
        EXPECT_TRUE(naThreadPrincipal);
        EXPECT_EQ(db.Valor(QStringLiteral("select count(*) from clientes")), QStringLiteral("6"));
    }
}
