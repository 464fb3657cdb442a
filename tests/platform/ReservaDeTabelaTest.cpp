/*
 * Tests a table reservation on a Firebird server. When one connection holds the reservation,
 * another connection's reservation attempt or write to that table fails at once with
 * TErroTabelaReservada. Reads, other tables and the holder's own writes still go through. The
 * fixture points two TBancoDeDados at one new database. Each test takes a reservation with
 * Reservar, checks it from the other connection with ReservaLivre, and releases it by dropping the
 * returned shared_ptr. Further cases cover a cut network, a local file that needs no reservation,
 * and a server that cannot be reached.
 */
#include "data/TelaConexao.h"
#include "platform/BancoDeDados.h"
#include "platform/ReservaDeTabela.h"
#include "support/BancoDeTeste.h"
#include "support/EncaminhadorTcp.h"
#include "support/Esperar.h"
#include "support/ImpressaoQt.h"
#include "support/ReservaLivre.h"
#include "support/ServidorFirebird.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Two computers' connections to one database on the Firebird server.
class ReservaDeTabelaTest : public ::testing::Test {
protected:
    // Skips the whole test when no server is available; NovoBanco must run before the two Apontar
    // calls, since Apontar aims each connection at caminho.
    void SetUp() override
    {
        if (!servidor.Disponivel())
            GTEST_SKIP() << servidor.Motivo().toStdString();
        caminho = servidor.NovoBanco();
        Apontar(aqui, 3050);
        Apontar(outro, 3050);
    }

    // Every connection is aimed at the fixture's one database; only the port varies, and a port
    // with nothing behind it (1 below) leaves the connection aimed at no server.
    void Apontar(TBancoDeDados& ABanco, quint16 APorta) { servidor.Apontar(ABanco, caminho, APorta); }

    QString Conta(TBancoDeDados& ABanco)
    {
        // Reads the single account row of numero_zap, or "(none)" when the result is empty, so one
        // string comparison covers both the empty and the filled table.
        const TResultado r = ABanco.Consultar(QStringLiteral("select numero_de_telefone from numero_zap"));
        return r.IsEmpty() ? QStringLiteral("(none)") : r.FieldByName(QStringLiteral("NUMERO_DE_TELEFONE"));
    }

    // Shared by the tests for the database it creates; each test gets a fresh one from SetUp.
    TServidorFirebird servidor;
    QString caminho;
    // aqui and outro act as the two computers, each with its own connection to the same database.
    TBancoDeDados aqui;
    TBancoDeDados outro;
};

} // namespace

TEST_F(ReservaDeTabelaTest, AnotherReservationIsRefusedAtOnceUntilTheHolderGoes)
{
    // The fixture's account tables have no row: the reservation needs none.
    ASSERT_EQ(Conta(aqui), QStringLiteral("(none)"));
    // A server database gives a non-null reservation; the local-file test below shows nullptr is
    // what "no reservation needed" looks like.
    std::shared_ptr<TReservaDeTabela> reserva = aqui.Reservar(QStringLiteral("numero_zap"));
    ASSERT_NE(reserva, nullptr);
    EXPECT_TRUE(reserva->Mantida());

    // Timing the refusal shows it does not queue behind the holder's lock; anything at or over
    // 2000 ms counts as having waited.
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(ReservaLivre(outro, QStringLiteral("numero_zap")));
    EXPECT_LT(relogio.elapsed(), 2000) << "refused without waiting for the holder";
    // The same program's second attempt is refused too: one loop per channel.
    EXPECT_THROW(aqui.Reservar(QStringLiteral("numero_zap")), TErroTabelaReservada);
    // The other channel's table is free, and the reserved one can be read.
    EXPECT_TRUE(ReservaLivre(outro, QStringLiteral("email_zap")));
    EXPECT_EQ(Conta(outro), QStringLiteral("(none)"));

    // Dropping the last owner of the reservation releases it, after which the other connection may
    // reserve the table.
    reserva.reset();
    EXPECT_TRUE(ReservaLivre(outro, QStringLiteral("numero_zap")));
}

TEST_F(ReservaDeTabelaTest, WritesGoThroughTheHoldersReservationAndAreRefusedElsewhere)
{
    const auto reserva = aqui.Reservar(QStringLiteral("numero_zap"));

    // The holder's own writes neither wait for its reservation nor end it.
    aqui.ExecutarNaTabela(QStringLiteral("numero_zap"),
                          QStringLiteral("insert into numero_zap values ('62999990000', '1')"));
    // outro sees the insert through its own connection, so ExecutarNaTabela has committed by the
    // time it returns.
    EXPECT_EQ(Conta(outro), QStringLiteral("62999990000")) << "committed";
    // The table name is given in upper case here, and the write must still be matched to the
    // reservation held on numero_zap.
    aqui.ExecutarNaTabela(QStringLiteral("NUMERO_ZAP"),
                          QStringLiteral("update numero_zap set numero_de_telefone = '62911112222'"));
    EXPECT_EQ(Conta(outro), QStringLiteral("62911112222"));
    EXPECT_FALSE(ReservaLivre(outro, QStringLiteral("numero_zap")));

    // A failed write leaves nothing behind and the reservation in place.
    EXPECT_THROW(aqui.ExecutarNaTabela(QStringLiteral("numero_zap"),
                                       QStringLiteral("insert into numero_zap values ('1')")),
                 TErroBanco);
    // The insert gives one value where the table takes two and fails, yet the reservation must
    // still be held afterwards.
    EXPECT_FALSE(ReservaLivre(outro, QStringLiteral("numero_zap")));
    // The holder can keep writing after its failed statement.
    aqui.ExecutarNaTabela(QStringLiteral("numero_zap"), QStringLiteral("update numero_zap set senha = '2'"));

    // Another computer's write is refused at once, in the operator's words.
    QElapsedTimer relogio;
    relogio.start();
    // Only TErroTabelaReservada is caught, so any other exception escapes and fails the test; a
    // write that succeeds reaches ADD_FAILURE.
    try {
        outro.ExecutarNaTabela(QStringLiteral("numero_zap"),
                               QStringLiteral("update numero_zap set numero_de_telefone = '6233334444'"));
        ADD_FAILURE() << "the write went through another's reservation";
    } catch (const TErroTabelaReservada& e) {
        EXPECT_TRUE(e.Texto().startsWith(QStringLiteral("Estes dados estão reservados por um envio de mensagens")))
            << e.what();
    }
    EXPECT_LT(relogio.elapsed(), 2000);
    // The refused update changed nothing: the holder's last value is still there.
    EXPECT_EQ(Conta(aqui), QStringLiteral("62911112222"));
    // Tables that are not reserved are written as ever.
    outro.ExecutarNaTabela(QStringLiteral("email_zap"),
                           QStringLiteral("insert into email_zap (email, senha) values ('a@b.c', 'x')"));

    // Closing the main connection does not end the reservation, which stays alive as long as the
    // reserva object does.
    aqui.Fechar();
    EXPECT_FALSE(ReservaLivre(outro, QStringLiteral("numero_zap"))) << "held by its own attachment, not the main one";
}

TEST_F(ReservaDeTabelaTest, PlainCommandOnAReservedTableGivesUpInsteadOfHoldingTheConnection)
{
    // The roles are swapped here: outro holds the table and aqui is refused.
    const auto reserva = outro.Reservar(QStringLiteral("numero_zap"));
    QElapsedTimer relogio;
    relogio.start();
    // A plain Executar, not ExecutarNaTabela, must also end in a refusal, within 15000 ms, rather
    // than blocking on the held table.
    EXPECT_THROW(aqui.Executar(QStringLiteral("insert into numero_zap values ('62999990000', '1')")),
                 TErroTabelaReservada);
    EXPECT_LT(relogio.elapsed(), 15000);
    // The connection's thread is free again.
    EXPECT_EQ(Conta(aqui), QStringLiteral("(none)"));
}

TEST_F(ReservaDeTabelaTest, ReleasedReservationLetsTheOtherWriteAgain)
{
    auto reserva = aqui.Reservar(QStringLiteral("numero_zap"));
    // The reservation is taken and released at once, leaving the table free for outro's insert.
    reserva.reset();
    outro.ExecutarNaTabela(QStringLiteral("numero_zap"),
                           QStringLiteral("insert into numero_zap values ('62999990000', '1')"));
    EXPECT_EQ(Conta(aqui), QStringLiteral("62999990000"));
    // With no reservation here, this program's writes run on its own connection.
    aqui.ExecutarNaTabela(QStringLiteral("numero_zap"), QStringLiteral("update numero_zap set senha = '3'"));
    // outro reads the '3' written by aqui, so that write was committed.
    EXPECT_EQ(outro.Consultar(QStringLiteral("select senha from numero_zap")).FieldByName(QStringLiteral("SENHA")),
              QStringLiteral("3"));
}

TEST_F(ReservaDeTabelaTest, LostConnectionIsNoticedAndTheServerFreesTheTable)
{
    // The forwarder relays to the server's port 3050 through a port of its own, which the test can
    // cut to mimic a lost network.
    TEncaminhadorTcp rede(3050);
    TDadosDeConexaoFirebird dados{
        QStringLiteral("127.0.0.1"), QString::number(rede.Porta()), caminho,
        QStringLiteral("SYSDBA"),    servidor.SenhaSysdba(),        QStringLiteral("WIN1252")};
    // The reservation is built directly on the forwarder's address, with a 50 ms interval between
    // checks that the connection is still there.
    TReservaDeTabela reserva(dados, QStringLiteral("email_zap"), std::chrono::milliseconds(50));
    // 200 ms leaves room for several 50 ms checks before the reservation is asked whether it is
    // still held.
    QThread::msleep(200);
    EXPECT_TRUE(reserva.Mantida()) << "checked, and still there";
    EXPECT_FALSE(ReservaLivre(outro, QStringLiteral("email_zap")));

    rede.Cortar();
    // The loss must be noticed within 2 s. Once it is, the server has let go of the table and
    // outro can reserve it.
    EXPECT_TRUE(EsperarAte([&] { return !reserva.Mantida(); }, "the loss to be noticed", std::chrono::seconds(2)));
    EXPECT_TRUE(ReservaLivre(outro, QStringLiteral("email_zap")));
    // A write can no longer go through it.
    EXPECT_THROW(reserva.Executar(QStringLiteral("update email_zap set senha = 'y'")), TErroConexaoPerdida);
}

TEST(ReservaDeTabela, LocalFileNeedsNoReservation)
{
    // One process at a time opens a local file: the engine's own rule.
    TBancoDeTeste db;
    // On a local file Reservar gives nullptr, and ExecutarNaTabela writes anyway.
    EXPECT_EQ(db.Conexao().Banco.Reservar(QStringLiteral("numero_zap")), nullptr);
    db.Conexao().Banco.ExecutarNaTabela(QStringLiteral("numero_zap"),
                                        QStringLiteral("insert into numero_zap values ('62999990000', '1')"));
    EXPECT_EQ(db.Valor(QStringLiteral("select senha from numero_zap")), QStringLiteral("1"));
}

TEST_F(ReservaDeTabelaTest, UnreachableServerIsAnErrorNotARefusal)
{
    // Nothing listens on port 1, so outro's server cannot be reached.
    Apontar(outro, 1);
    try {
        // Catch clauses are tried in order, so a refusal lands in the failing branch even if
        // TErroTabelaReservada is also a TErroBanco.
        outro.Reservar(QStringLiteral("numero_zap"));
        ADD_FAILURE() << "reserved on a server that is not there";
    } catch (const TErroTabelaReservada&) {
        ADD_FAILURE() << "an unreachable server read as another's reservation";
    } catch (const TErroBanco& e) {
        // The error text must name the database path, so the operator can see which database
        // failed.
        EXPECT_TRUE(e.Texto().contains(caminho)) << e.what();
    }
}
