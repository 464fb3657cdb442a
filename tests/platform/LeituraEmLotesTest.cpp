#include "data/TelaConexao.h"
#include "platform/Erros.h"
#include "support/BancoDeTeste.h"
#include "support/ImpressaoQt.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

// The numbers 1 to n, one per row; with a divisor, the row of that number
// fails while it is fetched.
QString Numeros(int AN, int ADivisaoPorZeroEm = 0)
{
    return QStringLiteral("with recursive n(i) as (select 1 from rdb$database union all select i + 1 from n "
                          "where i < %1) select i, 1 / (i - %2) as x from n")
        .arg(AN)
        .arg(ADivisaoPorZeroEm ? ADivisaoPorZeroEm : -1);
}

// The numbers 1 to n, for more rows than the 1,024 a recursive statement
// gives.
QString MuitosNumeros(int AN)
{
    return QStringLiteral("with recursive n(i) as (select 0 from rdb$database union all select i + 1 from n "
                          "where i < 999) select a.i * 1000 + b.i + 1 as i from n a cross join n b "
                          "where a.i * 1000 + b.i < %1 order by 1")
        .arg(AN);
}

QList<int> Primeiros(int AN)
{
    QList<int> l;
    for (int i = 1; i <= AN; ++i)
        l << i;
    return l;
}

// Reads the first column of every row as numbers, in the order handed over.
TBancoDeDados::TEntrega Guardar(const TResultado& ALote, QList<int>& ALidos)
{
    QList<int> numeros;
    for (const QStringList& linha : ALote.Linhas())
        numeros << linha[0].toInt();
    return [&ALidos, numeros] { ALidos += numeros; };
}

} // namespace

TEST(ReadInBatches, BatchesArePreparedInOrderOnOneThreadOfTheReadAndHandedOverOnTheCallersThread)
{
    TBancoDeTeste db;
    const std::thread::id chamador = std::this_thread::get_id();
    QList<std::thread::id> preparo;
    QList<std::thread::id> entrega;
    QList<int> lidos;
    db.Conexao().Banco.LerEmLotes(Numeros(1000), [&](TResultado&& ALote) -> TBancoDeDados::TEntrega {
        preparo << std::this_thread::get_id();
        const TBancoDeDados::TEntrega guardar = Guardar(ALote, lidos);
        return [&, guardar] {
            entrega << std::this_thread::get_id();
            guardar();
        };
    });
    EXPECT_EQ(lidos, Primeiros(1000));
    ASSERT_GT(preparo.size(), 1) << "a long read comes in several batches";
    EXPECT_EQ(entrega.size(), preparo.size());
    for (const std::thread::id& t : preparo) {
        EXPECT_NE(t, chamador);
        EXPECT_EQ(t, preparo.first());
    }
    for (const std::thread::id& t : entrega)
        EXPECT_EQ(t, chamador);
}

TEST(ReadInBatches, TheFirstBatchIsHandedOverWhileTheRestIsStillBeingRead)
{
    TBancoDeTeste db;
    std::promise<void> primeiraEntregue;
    std::future<void> aviso = primeiraEntregue.get_future();
    int preparados = 0;
    bool entregueAntesDoFim = false;
    db.Conexao().Banco.LerEmLotes(Numeros(1000), [&](TResultado&&) -> TBancoDeDados::TEntrega {
        // The database thread waits here, with the read still open, for the
        // reader to have taken the first batch.
        if (++preparados == 2)
            entregueAntesDoFim = aviso.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        return [&, n = preparados] {
            if (n == 1)
                primeiraEntregue.set_value();
        };
    });
    EXPECT_TRUE(entregueAntesDoFim);
}

// A reader that falls behind holds the fetch: a long read keeps a few batches
// on their way to it, not the rest of the table, and goes on as the reader
// takes them. A reader failing meanwhile stops the read where it is held.
TEST(ReadInBatches, AReaderThatFallsBehindHoldsTheFetch)
{
    TBancoDeTeste db;
    TBancoDeDados& banco = db.Conexao().Banco;
    std::atomic<int> preparados = 0;
    // On the caller's thread: the batches prepared once no more came for a while.
    const auto assentados = [&] {
        int antes = -1;
        for (int i = 0; i < 50 && antes != preparados; ++i) {
            antes = preparados;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return preparados.load();
    };

    QList<int> lidos;
    int naPrimeira = 0;
    banco.LerEmLotes(MuitosNumeros(20000), [&](TResultado&& ALote) -> TBancoDeDados::TEntrega {
        ++preparados;
        const TBancoDeDados::TEntrega guardar = Guardar(ALote, lidos);
        return [&, guardar] {
            if (lidos.isEmpty())
                naPrimeira = assentados();
            guardar();
        };
    });
    EXPECT_EQ(lidos, Primeiros(20000));
    EXPECT_LT(naPrimeira, preparados / 2) << "batches prepared while the reader held the first, of " << preparados;

    preparados = 0;
    EXPECT_THROW(banco.LerEmLotes(MuitosNumeros(20000),
                                  [&](TResultado&&) -> TBancoDeDados::TEntrega {
                                      ++preparados;
                                      return [&] {
                                          assentados();
                                          throw std::runtime_error("falha do leitor");
                                      };
                                  }),
                 std::runtime_error);
    EXPECT_LT(preparados, 40);
    EXPECT_EQ(banco.Consultar(QStringLiteral("select count(*) from clientes")).Linhas()[0][0], QStringLiteral("6"));
}

TEST(ReadInBatches, WhatRunsWhileTheEngineWorksRunsFirstOnTheCallersThreadWithTheStatementUnderWay)
{
    TBancoDeTeste db;
    const std::thread::id chamador = std::this_thread::get_id();
    std::promise<void> preparando;
    std::future<void> aviso = preparando.get_future();
    int preparados = 0;
    QList<int> lidos;
    bool naVez = false;
    db.Conexao().Banco.LerEmLotes(
        Numeros(1000),
        [&](TResultado&& ALote) {
            if (++preparados == 1)
                preparando.set_value();
            return Guardar(ALote, lidos);
        },
        [&] {
            // The engine reads on meanwhile: the first batch gets prepared.
            naVez = std::this_thread::get_id() == chamador && lidos.isEmpty() &&
                    aviso.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        });
    EXPECT_TRUE(naVez);
    EXPECT_EQ(lidos, Primeiros(1000));
}

// The caller's steps while it waits: on its thread, between batches, and not
// again once one had nothing to do until something more was handed over.
TEST(ReadInBatches, StepsRunOnTheCallersThreadBetweenBatchesAndRestOnceIdleUntilTheNextBatch)
{
    TBancoDeTeste db;
    const std::thread::id chamador = std::this_thread::get_id();
    std::promise<void> passoDepoisDaPrimeira;
    std::future<void> aviso = passoDepoisDaPrimeira.get_future();
    int preparados = 0;
    bool segundaEsperouOPasso = false;
    QList<int> lidos;
    int entregues = 0;
    int passosDesdeAEntrega = 0;
    bool ocioso = false;
    int passosForaDaVez = 0;
    QList<std::thread::id> threads;
    db.Conexao().Banco.LerEmLotes(
        Numeros(1000),
        [&](TResultado&& ALote) -> TBancoDeDados::TEntrega {
            // The second batch waits for a step taken once the first was handed over.
            if (++preparados == 2)
                segundaEsperouOPasso = aviso.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
            const TBancoDeDados::TEntrega guardar = Guardar(ALote, lidos);
            return [&, guardar] {
                guardar();
                ++entregues;
                passosDesdeAEntrega = 0;
                ocioso = false;
            };
        },
        {}, {},
        [&] {
            threads << std::this_thread::get_id();
            passosForaDaVez += ocioso;
            if (entregues == 1 && passosDesdeAEntrega == 0)
                passoDepoisDaPrimeira.set_value();
            // Something to do for three steps after each batch.
            ocioso = ++passosDesdeAEntrega > 3;
            return !ocioso;
        });
    EXPECT_TRUE(segundaEsperouOPasso);
    EXPECT_EQ(passosForaDaVez, 0);
    EXPECT_EQ(lidos, Primeiros(1000));
    for (const std::thread::id& t : threads)
        EXPECT_EQ(t, chamador);
}

TEST(ReadInBatches, WhatRunsOnceAllIsReadRunsOnceOnTheCallersThreadAfterTheLastBatch)
{
    TBancoDeTeste db;
    const std::thread::id chamador = std::this_thread::get_id();
    for (const int linhas : {1000, 512, 0}) {
        SCOPED_TRACE(linhas);
        QList<int> lidos;
        QList<QList<int>> vistos;
        db.Conexao().Banco.LerEmLotes(
            linhas ? Numeros(linhas) : QStringLiteral("select id from clientes where id < 0"),
            [&](TResultado&& ALote) { return Guardar(ALote, lidos); }, {},
            [&] {
                EXPECT_EQ(std::this_thread::get_id(), chamador);
                vistos << lidos;
            });
        EXPECT_EQ(vistos, QList<QList<int>>{Primeiros(linhas)});
    }
}

TEST(ReadInBatches, AFailingFetchRaisesAfterTheBatchesBeforeIt)
{
    TBancoDeTeste db;
    QList<int> lidos;
    bool tudoLido = false;
    try {
        db.Conexao().Banco.LerEmLotes(
            Numeros(1000, 700), [&](TResultado&& ALote) { return Guardar(ALote, lidos); }, {},
            [&] { tudoLido = true; });
        FAIL() << "expected the division by zero";
    } catch (const TErroBanco& e) {
        EXPECT_TRUE(e.Texto().contains(QStringLiteral("zero"), Qt::CaseInsensitive)) << e.what();
    }
    ASSERT_FALSE(lidos.isEmpty());
    EXPECT_LT(lidos.size(), 700);
    EXPECT_EQ(lidos, Primeiros(int(lidos.size())));
    EXPECT_FALSE(tudoLido);

    // A statement the database rejects hands nothing over.
    lidos.clear();
    EXPECT_THROW(db.Conexao().Banco.LerEmLotes(QStringLiteral("select nada from tabela_que_nao_existe"),
                                               [&](TResultado&& lote) { return Guardar(lote, lidos); }),
                 TErroBanco);
    EXPECT_TRUE(lidos.isEmpty());
}

TEST(ReadInBatches, AnErrorOfEitherSideStopsTheReadAndLeavesTheConnectionUsable)
{
    TBancoDeTeste db;
    TBancoDeDados& banco = db.Conexao().Banco;

    QList<int> lidos;
    int preparados = 0;
    EXPECT_THROW(banco.LerEmLotes(Numeros(1000),
                                  [&](TResultado&& lote) {
                                      if (++preparados == 2)
                                          throw TErroBanco(QStringLiteral("falha ao preparar"));
                                      return Guardar(lote, lidos);
                                  }),
                 TErroBanco);
    EXPECT_EQ(preparados, 2);
    EXPECT_EQ(lidos, Primeiros(int(lidos.size())));
    EXPECT_FALSE(lidos.isEmpty());

    int entregas = 0;
    bool tudoLido = false;
    EXPECT_THROW(banco.LerEmLotes(
                     Numeros(1000),
                     [&](TResultado&&) -> TBancoDeDados::TEntrega {
                         return [&] {
                             ++entregas;
                             throw std::runtime_error("falha do leitor");
                         };
                     },
                     {}, [&] { tudoLido = true; }),
                 std::runtime_error);
    EXPECT_EQ(entregas, 1);
    EXPECT_FALSE(tudoLido);

    lidos.clear();
    EXPECT_THROW(banco.LerEmLotes(
                     Numeros(1000), [&](TResultado&& lote) { return Guardar(lote, lidos); }, {},
                     [] { throw std::runtime_error("falha depois da leitura"); }),
                 std::runtime_error);
    EXPECT_EQ(lidos, Primeiros(1000));

    lidos.clear();
    EXPECT_THROW(banco.LerEmLotes(
                     Numeros(1000), [&](TResultado&& lote) { return Guardar(lote, lidos); },
                     [] { throw std::runtime_error("falha enquanto espera"); }),
                 std::runtime_error);
    EXPECT_TRUE(lidos.isEmpty());

    // A step failing once the first batch was handed over, the second
    // being held until then.
    lidos.clear();
    preparados = 0;
    std::promise<void> passoFalhou;
    std::future<void> aviso = passoFalhou.get_future();
    EXPECT_THROW(banco.LerEmLotes(
                     Numeros(1000),
                     [&](TResultado&& lote) {
                         if (++preparados == 2)
                             aviso.wait_for(std::chrono::seconds(20));
                         return Guardar(lote, lidos);
                     },
                     {}, {},
                     [&]() -> bool {
                         if (lidos.isEmpty())
                             return false;
                         passoFalhou.set_value();
                         throw std::runtime_error("falha num passo");
                     }),
                 std::runtime_error);
    EXPECT_FALSE(lidos.isEmpty());
    EXPECT_LT(lidos.size(), 1000);
    EXPECT_EQ(lidos, Primeiros(int(lidos.size())));

    EXPECT_EQ(banco.Consultar(QStringLiteral("select count(*) from clientes")).Linhas()[0][0], QStringLiteral("6"));
}

// A read started while another prepares its batch: on the other's own thread,
// and on the database thread itself (a statement with a BLOB prepares its
// batches there), where the inner read runs whole before its reader takes
// anything.
TEST(ReadInBatches, AReadStartedOnTheDatabaseThreadItselfDoesNotWaitForItself)
{
    TBancoDeTeste db;
    TBancoDeDados& banco = db.Conexao().Banco;
    const QString comBlob =
        QStringLiteral("select i, cast('texto' as blob sub_type text) as b from (%1)").arg(Numeros(3));
    for (const QString& externa : {Numeros(3), comBlob}) {
        SCOPED_TRACE(externa.toStdString());
        QList<int> externos;
        QList<int> internos;
        banco.LerEmLotes(externa, [&](TResultado&& ALote) {
            banco.LerEmLotes(MuitosNumeros(6000), [&](TResultado&& AInterno) { return Guardar(AInterno, internos); });
            return Guardar(ALote, externos);
        });
        EXPECT_EQ(externos, Primeiros(3));
        EXPECT_EQ(internos, Primeiros(6000));
    }
}
