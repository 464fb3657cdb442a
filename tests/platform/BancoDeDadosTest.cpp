/*
 * GoogleTest cases for the database layer, each working on its own TBancoDeTeste. They cover empty
 * results, Brazilian number and date text, commits, statements run as one group, driver error
 * text, missing or unopenable databases, WIN1252 text, results that outlive later statements,
 * reconnecting after a parameter change, and statements from several threads. The expected counts
 * show the fixture data: six clientes, nine np rows and an empty nao_cobrar.
 */
#include "data/TelaConexao.h"
#include "platform/Erros.h"
#include "support/BancoDeTeste.h"
#include "support/ImpressaoQt.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(BancoDeDados, SelectThatMatchesNothingIsAnEmptyResult)
{
    TBancoDeTeste db;
    TResultado r = db.Conexao().QryResult(QStringLiteral("select id from clientes where id = -1"));
    // An empty result is both empty and at its end; a known column reads as empty text, while an
    // unknown name throws TErroBanco.
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_TRUE(r.Eof());
    EXPECT_EQ(r.FieldByName(QStringLiteral("id")), QString());
    EXPECT_THROW(r.FieldByName(QStringLiteral("nao_existe")), TErroBanco);
}

TEST(BancoDeDados, ValuesComeBackAsBrazilianText)
{
    TBancoDeTeste db;
    TResultado r = db.Conexao().QryResult(
        QStringLiteral("select valor, datvenc - current_date as dias, cast('2026-03-04' as date) as d, telcel2 "
                       "from np join clientes c on c.id = np.codcli where np.numero = '1002'"));
    ASSERT_FALSE(r.IsEmpty());
    // Column names match regardless of case ("VALOR", "D"); decimals use a comma and dates read
    // dd/MM/yyyy.
    EXPECT_EQ(r.FieldByName(QStringLiteral("VALOR")), QStringLiteral("200,5"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("dias")), QStringLiteral("0"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("D")), QStringLiteral("04/03/2026"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("telcel2")), QStringLiteral("1133334444"));
}

TEST(BancoDeDados, CommandMatchingNothingCommitsAndReturnsTrue)
{
    TBancoDeTeste db;
    // Returns true even though no row matched the update.
    EXPECT_TRUE(db.Conexao().ExecutarComando(QStringLiteral("update clientes set nomcli = 'X' where id = -1")));
    EXPECT_TRUE(db.Conexao().ExecutarComando(QStringLiteral("insert into nao_cobrar (codcli) values (3)")));
    // Committed: visible after the connection is closed and opened again.
    db.Conexao().Banco.Fechar();
    EXPECT_EQ(db.Valor(QStringLiteral("select count(*) from nao_cobrar where codcli = 3")), QStringLiteral("1"));
}

TEST(BancoDeDados, CommandsRunTogetherAreKeptTogetherOrNotAtAll)
{
    TBancoDeTeste db;
    const QString a = QStringLiteral("insert into nao_cobrar (codcli) values (41)");
    const QString b = QStringLiteral("insert into nao_cobrar (codcli) values (42)");
    // This first group commits 41 and 42; had the failing groups left anything behind, the list
    // would read "41,41,42" or longer.
    db.Conexao().Banco.ExecutarJuntos({a, b});
    // The last one fails: the first two are undone with it.
    EXPECT_THROW(db.Conexao().Banco.ExecutarJuntos({a, b,
                                                    QStringLiteral("insert into nao_cobrar (codcli) values ('x')")}),
                 TErroBanco);
    // The first one fails: the second never runs.
    EXPECT_THROW(db.Conexao().Banco.ExecutarJuntos({QStringLiteral("insert into tabela_que_nao_existe values (1)"), a}),
                 TErroBanco);
    db.Conexao().Banco.Fechar();
    // The subquery's order fixes the order in which Firebird's list() joins the values.
    EXPECT_EQ(db.Valor(QStringLiteral("select list(codcli) from (select codcli from nao_cobrar order by codcli)")),
              QStringLiteral("41,42"));
}

TEST(BancoDeDados, SqlErrorCarriesTheDriversText)
{
    TBancoDeTeste db;
    try {
        db.Conexao().QryResult(QStringLiteral("select nada from tabela_que_nao_existe"));
        FAIL() << "expected an error";
    } catch (const TErroBanco& e) {
        // Case is ignored, so the check does not depend on how the driver spells the table name.
        EXPECT_TRUE(e.Texto().contains(QStringLiteral("TABELA_QUE_NAO_EXISTE"), Qt::CaseInsensitive)) << e.what();
    }
    // The connection is still usable after the error.
    EXPECT_EQ(db.Valor(QStringLiteral("select count(*) from clientes")), QStringLiteral("6"));
}

TEST(BancoDeDados, UnopenableDatabaseNamesTheFile)
{
    TfrmTelaConexao conexao;
    conexao.Banco.SetParam(QStringLiteral("Database"), QStringLiteral("/nao/existe/banco.fdb"));
    // Reports true with a configured database even though the file does not exist; the failure
    // appears only at the first statement.
    EXPECT_TRUE(conexao.BancoIsConnected());
    try {
        conexao.QryResult(QStringLiteral("select 1 from rdb$database"));
        FAIL() << "expected an error";
    } catch (const TErroBanco& e) {
        EXPECT_TRUE(e.Texto().contains(QStringLiteral("/nao/existe/banco.fdb"))) << e.what();
        EXPECT_GT(e.Texto().size(), 60) << "the driver's own text follows the file name";
    }
}

TEST(BancoDeDados, NoDatabaseConfigured)
{
    TfrmTelaConexao conexao;
    EXPECT_FALSE(conexao.BancoIsConnected());
    // With no Database parameter set, a statement throws rather than returning an empty result.
    EXPECT_THROW(conexao.QryResult(QStringLiteral("select 1 from rdb$database")), TErroBanco);
}

TEST(BancoDeDados, Win1252RoundTripAndCharactersOutsideIt)
{
    TBancoDeTeste db;
    // The doubled quote in the SQL literal stores a single quote.
    db.Executar(QStringLiteral("update clientes set nomcli = 'Conceição € O''Neil' where id = 1"));
    EXPECT_EQ(db.Valor(QStringLiteral("select nomcli from clientes where id = 1")),
              QStringLiteral("Conceição € O'Neil"));

    // A character that WIN1252 lacks must not crash anything; it does not survive unchanged.
    const QString fora = QStringLiteral("Ωmega ✓");
    // Either outcome passes: the text is stored altered, or TErroBanco is thrown with a non-empty
    // message.
    try {
        db.Executar(QStringLiteral("update clientes set nomcli = '%1' where id = 2").arg(fora));
        EXPECT_NE(db.Valor(QStringLiteral("select nomcli from clientes where id = 2")), fora);
    } catch (const TErroBanco& e) {
        EXPECT_FALSE(e.Texto().isEmpty());
    }
}

TEST(BancoDeDados, ResultStaysValidAfterLaterStatements)
{
    TBancoDeTeste db;
    // Taken before the update, yet still expected to read the old first name and all six rows
    // after later statements.
    TResultado clientes = db.Conexao().QryResult(QStringLiteral("select id, nomcli from clientes order by id"));
    db.Executar(QStringLiteral("update clientes set nomcli = 'MUDOU' where id = 1"));
    TResultado outro = db.Conexao().QryResultAlt(QStringLiteral("select count(*) as n from np"));
    EXPECT_EQ(clientes.FieldByName(QStringLiteral("nomcli")), QStringLiteral("MARIA DA SILVA SANTOS"));
    int n = 0;
    for (; !clientes.Eof(); clientes.Next())
        ++n;
    EXPECT_EQ(n, 6);
    EXPECT_EQ(outro.FieldByName(QStringLiteral("N")), QStringLiteral("9"));
}

TEST(BancoDeDados, GetQueryResultsListsRowsInColumnOrder)
{
    TBancoDeTeste db;
    const QList<QStringList> linhas = db.Conexao().GetQueryResults(
        QStringLiteral("select id, nomcli from clientes where id in (1, 2) order by id"));
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0], (QStringList{QStringLiteral("1"), QStringLiteral("MARIA DA SILVA SANTOS")}));
    EXPECT_EQ(linhas[1][1], QStringLiteral("JOÃO D'ÁVILA CONCEIÇÃO"));
}

TEST(BancoDeDados, ParameterChangeReconnectsToTheNewDatabase)
{
    TBancoDeTeste a;
    TBancoDeTeste b;
    b.Executar(QStringLiteral("delete from nao_cobrar"));
    b.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (42)"));
    TfrmTelaConexao& conexao = a.Conexao();
    // A count of 0 here while b holds 42 shows the two fixtures use separate database files.
    EXPECT_EQ(a.Valor(QStringLiteral("select count(*) from nao_cobrar")), QStringLiteral("0"));
    // b closes its connection before a's connection is pointed at b's file.
    b.Conexao().Banco.Fechar();
    conexao.Banco.SetParam(QStringLiteral("Database"), b.Caminho());
    // Changing Database is enough; the next statement runs against b and finds the 42 inserted
    // there.
    EXPECT_EQ(conexao.QryResult(QStringLiteral("select codcli from nao_cobrar")).FieldByName(QStringLiteral("codcli")),
              QStringLiteral("42"));
}

TEST(BancoDeDados, StatementsFromManyThreadsAtOnce)
{
    TBancoDeTeste db;
    std::atomic<int> falhas = 0;
    std::vector<std::thread> threads;
    // Eight threads of 25 inserts each give 200 rows with keys t*100+i, for example 0–24 and
    // 700–724, so no two threads share a key.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                try {
                    db.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (%1)").arg(t * 100 + i));
                    TResultado r = db.Conexao().QryResult(
                        QStringLiteral("select codcli from nao_cobrar where codcli = %1").arg(t * 100 + i));
                    if (r.FieldByName(QStringLiteral("codcli")) != QString::number(t * 100 + i))
                        ++falhas;
                } catch (...) {
                    ++falhas;
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(falhas.load(), 0);
    // The 200 assumes nao_cobrar starts empty, as the "41,42" check in the grouping test does too.
    EXPECT_EQ(db.Valor(QStringLiteral("select count(*) from nao_cobrar")), QStringLiteral("200"));
}
