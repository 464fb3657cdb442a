// A network that stops passing data without closing anything: no statement
// waits on it past the bound of a round trip to the server.
#include "platform/BancoDeDados.h"
#include "platform/ReservaDeTabela.h"
#include "support/EncaminhadorTcp.h"
#include "support/Esperar.h"
#include "support/ImpressaoQt.h"
#include "support/ServidorFirebird.h"

#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds Limite = 2s;
const QString SemResposta = QStringLiteral("O servidor do banco de dados não respondeu em 2 segundos");

// The connection to a database of the server through a forwarder that can
// freeze, with the bound of the test.
class LimiteDeRespostaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!servidor.Disponivel())
            GTEST_SKIP() << servidor.Motivo().toStdString();
        caminho = servidor.NovoBanco();
        servidor.Apontar(banco, caminho, rede.Porta());
        banco.SetLimiteDeResposta(Limite);
    }

    // Runs AUso with the network frozen and gives back what it raised. The
    // network thaws anyway long after the bound, so that a wait it does not
    // bound ends in a failure instead of a hang.
    std::exception_ptr Congelado(const std::function<void()>& AUso)
    {
        rede.Congelar();
        std::mutex mutex;
        std::condition_variable mudou;
        bool terminou = false;
        std::thread degelo([&] {
            std::unique_lock trava(mutex);
            if (!mudou.wait_for(trava, 5 * Limite, [&] { return terminou; }))
                rede.Restaurar();
        });
        std::exception_ptr erro;
        try {
            AUso();
        } catch (...) {
            erro = std::current_exception();
        }
        {
            std::lock_guard trava(mutex);
            terminou = true;
        }
        mudou.notify_all();
        degelo.join();
        rede.Restaurar();
        return erro;
    }

    TServidorFirebird servidor;
    TEncaminhadorTcp rede{3050};
    QString caminho;
    TBancoDeDados banco;
};

void EsperarSemResposta(const std::exception_ptr& AErro)
{
    ASSERT_TRUE(AErro) << "the statement went through a frozen network";
    try {
        std::rethrow_exception(AErro);
    } catch (const TErroBancoSemResposta& e) {
        EXPECT_TRUE(e.Texto().startsWith(SemResposta)) << e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not given up as unanswered: " << e.what();
    }
}

} // namespace

TEST_F(LimiteDeRespostaTest, AStatementWithoutAnAnswerIsGivenUpAndTheNextOneConnectsAgain)
{
    const auto contar = [&] {
        return banco.Consultar(QStringLiteral("select count(*) as n from clientes")).FieldByName(QStringLiteral("N"));
    };
    const struct {
        const char* nome;
        // Whether the connection is open when the network freezes.
        bool aberta;
        std::function<void()> uso;
    } usos[] = {
        {"select", true, [&] { contar(); }},
        {"command", true, [&] { banco.Executar(QStringLiteral("update clientes set situacao = '1' where id = 1")); }},
        {"read in batches", true,
         [&] {
             banco.LerEmLotes(QStringLiteral("select id from clientes"),
                              [](TResultado&&) { return TBancoDeDados::TEntrega(); });
         }},
        {"connect", false, [&] { contar(); }},
        {"prepare", true, [&] { banco.Preparar({QStringLiteral("insert into nao_cobrar (codcli) values (?)")}); }},
        {"prepared command", true,
         [&, preparados = std::make_shared<std::optional<TComandosPreparados>>()] {
             // Prepared before the freeze, as the queuing does at its first title.
             rede.Restaurar();
             preparados->emplace(banco.Preparar({QStringLiteral("insert into nao_cobrar (codcli) values (?)")}));
             rede.Congelar();
             (*preparados)->ExecutarJuntos({{0, {QStringLiteral("3")}}});
         }},
    };
    for (const auto& uso : usos) {
        SCOPED_TRACE(uso.nome);
        if (uso.aberta)
            EXPECT_EQ(contar(), QStringLiteral("6"));
        else
            banco.Fechar();
        const auto inicio = std::chrono::steady_clock::now();
        EsperarSemResposta(Congelado(uso.uso));
        EXPECT_GE(std::chrono::steady_clock::now() - inicio, Limite);
        EXPECT_FALSE(banco.Aberto()) << "the connection is dropped";
        EXPECT_EQ(contar(), QStringLiteral("6")) << "the next statement connects again";
        EXPECT_TRUE(banco.Aberto());
    }
}

TEST_F(LimiteDeRespostaTest, ALongReadIsBoundedRoundTripByRoundTripNotAsAWhole)
{
    QStringList insercoes;
    for (int id = 1; id <= 1000; ++id)
        insercoes << QStringLiteral("insert into mensagens_zap (id, codcli, enviado) values (%1, 6, 'False')").arg(id);
    banco.ExecutarJuntos(insercoes);
    // Each batch takes its time on the reading side, longer than the bound
    // all told; the rows keep coming meanwhile.
    int linhas = 0;
    const auto inicio = std::chrono::steady_clock::now();
    banco.LerEmLotes(QStringLiteral("select id from mensagens_zap order by id"), [&](TResultado&& ALote) {
        linhas += int(ALote.RecordCount());
        std::this_thread::sleep_for(Limite / 3);
        return TBancoDeDados::TEntrega();
    });
    EXPECT_GT(std::chrono::steady_clock::now() - inicio, Limite);
    EXPECT_EQ(linhas, 1000);
    EXPECT_TRUE(banco.Aberto());
}

TEST_F(LimiteDeRespostaTest, ATableReservationOnAFrozenNetworkIsLostWithinTheBound)
{
    TDadosDeConexaoFirebird dados{.Servidor = QStringLiteral("127.0.0.1"),
                                  .Porta = QString::number(rede.Porta()),
                                  .Banco = caminho,
                                  .Usuario = QStringLiteral("SYSDBA"),
                                  .Senha = servidor.SenhaSysdba(),
                                  .ConjuntoDeCaracteres = QStringLiteral("WIN1252"),
                                  .LimiteDeResposta = Limite};
    TReservaDeTabela reserva(dados, QStringLiteral("numero_zap"), 200ms);
    EsperarSemResposta(Congelado([&] {
        EsperarAte([&] { return !reserva.Mantida(); }, "the reservation to count as lost", 5 * Limite);
        reserva.Executar(QStringLiteral("insert into numero_zap values ('62999990000', '1')"));
    }));
    EXPECT_FALSE(reserva.Mantida());
}
