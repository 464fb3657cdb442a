/*
 * Tests the Firebird client layer against a test database. It checks that each SQL type reads back
 * as the text the rest of the system expects, with a decimal comma and day/month/year dates. It
 * also covers column naming, wide selects, the WIN1252 attachment and codec, statements issued
 * inside a batched read, cleanup after failures, parameter and open errors, paths with characters
 * outside WIN1252, and the connection string. LerEmLotes streams a query in batches and calls a
 * callback once per batch; that callback returns a TEntrega closure, which in these tests appends
 * the batch's rows to a local list. FormasDosValores is the one table of expressions and expected
 * texts that both read tests share.
 */
#include "data/TelaConexao.h"
#include "platform/BancoDeDados.h"
#include "platform/ClienteFirebird.h"
#include "platform/Erros.h"
#include "support/BancoDeTeste.h"
#include "support/ImpressaoQt.h"
#include "support/ServidorFirebird.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One case: an SQL expression and the exact QString the client must return for it. A null QString
// stands for SQL NULL, as in the cast(null ...) cases.
struct TFormaDoValor {
    const char* expressao;
    QString texto;
};

// Runs AComando and returns the text of the TErroBanco it throws. If it throws nothing, it records
// a non-fatal failure and returns an empty string, so the caller's contains checks fail as well.
// Exceptions of other types are not caught here.
QString TextoDoErroBanco(const std::function<void()>& AComando)
{
    try {
        AComando();
    } catch (const TErroBanco& e) {
        return e.Texto();
    }
    ADD_FAILURE() << "expected an ErroBanco";
    return {};
}

// One value of every form the system reads, with its text.
std::vector<TFormaDoValor> FormasDosValores()
{
    // Edge cases worth keeping: char pads are trimmed ("ab") but a leading space stays; varchar
    // keeps its trailing space; numeric drops trailing zeros (200.50 gives "200,5"); time and
    // timestamp drop fractions; a timestamp at exact midnight shows the date alone, while half a
    // second later it shows "00:00:00". A 60,000-character text blob comes from two
    // 30,000-character halves. The binary blob and the octets char read one Latin-1 character per
    // byte, and the octets char keeps its zero padding (four characters).
    return {
        {"cast('ab' as char(5))", QStringLiteral("ab")},
        {"cast(' a' as char(4))", QStringLiteral(" a")},
        {"cast('a ' as varchar(5))", QStringLiteral("a ")},
        {"cast(200.50 as numeric(15,2))", QStringLiteral("200,5")},
        {"cast(-1.234 as numeric(9,3))", QStringLiteral("-1,234")},
        {"cast(2.5 as numeric(4,1))", QStringLiteral("2,5")},
        {"cast(9223372036854775807 as bigint)", QStringLiteral("9223372036854775807")},
        {"cast(-2147483648 as integer)", QStringLiteral("-2147483648")},
        {"cast(-32768 as smallint)", QStringLiteral("-32768")},
        {"cast(0.1 as double precision)", QStringLiteral("0,1")},
        {"cast(1.5 as float)", QStringLiteral("1,5")},
        {"cast('2026-03-04' as date)", QStringLiteral("04/03/2026")},
        {"cast('13:14:15.5' as time)", QStringLiteral("13:14:15")},
        {"cast('2026-03-04 00:00:00' as timestamp)", QStringLiteral("04/03/2026")},
        {"cast('2026-03-04 00:00:00.5' as timestamp)", QStringLiteral("04/03/2026 00:00:00")},
        {"cast('2026-03-04 13:14:15.678' as timestamp)", QStringLiteral("04/03/2026 13:14:15")},
        {"true", QStringLiteral("true")},
        {"false", QStringLiteral("false")},
        {"cast(null as integer)", QString()},
        {"cast(null as blob sub_type 1)", QString()},
        {"cast('Conceição' as blob sub_type 1)", QStringLiteral("Conceição")},
        {"cast('Ação €' as blob sub_type 1 character set utf8)", QStringLiteral("Ação €")},
        {"cast(lpad('', 30000, 'a') as blob sub_type 1) || lpad('', 30000, 'b')",
         QString(30000, QLatin1Char('a')) + QString(30000, QLatin1Char('b'))},
        {"cast(x'41E7FF00' as blob sub_type 0)", QString::fromLatin1("A\xE7\xFF\0", 4)},
        {"cast(x'6162' as char(4) character set octets)", QString::fromLatin1("ab\0\0", 4)},
    };
}

// Finds BLOB cases by the substring "blob" in the expression, so the concatenated long blob also
// counts. The long-read test uses it to leave BLOB columns out of its first pass.
bool EhBlob(const TFormaDoValor& ACaso)
{
    return QString::fromUtf8(ACaso.expressao).contains(QStringLiteral("blob"));
}

} // namespace

TEST(ClienteFirebird, ValuesOfEachTypeComeBackAsTheSystemsTexts)
{
    const std::vector<TFormaDoValor> casos = FormasDosValores();
    QStringList colunas;
    // Aliases c0, c1, ... keep each expression a separate, uniquely named column, so column i of
    // the row lines up with case i.
    for (std::size_t i = 0; i < casos.size(); ++i)
        colunas << QStringLiteral("%1 as c%2").arg(QString::fromUtf8(casos[i].expressao)).arg(i);
    TBancoDeTeste db;
    const TResultado r = db.Conexao().QryResult(
        QStringLiteral("select %1 from rdb$database").arg(colunas.join(QStringLiteral(", "))));
    // rdb$database has a single row, so the select yields exactly one record.
    ASSERT_EQ(r.RecordCount(), 1);
    for (std::size_t i = 0; i < casos.size(); ++i)
        EXPECT_EQ(r.Linhas()[0].value(qsizetype(i)), casos[i].texto) << casos[i].expressao;
}

// A long read makes its texts on a thread of its own from the fetched bytes,
// or on the database thread when a BLOB is among its columns; either way the
// texts are those of a plain read. Every other row is null in every column,
// so each value follows a null and a null follows each value.
TEST(ClienteFirebird, TextsOfALongReadAreThoseOfAPlainRead)
{
    TBancoDeTeste db;
    // The first pass has no BLOB column and the second has them all, which covers both ways of
    // building the texts.
    for (const bool comBlob : {false, true}) {
        SCOPED_TRACE(comBlob ? "with a BLOB" : "without BLOBs");
        QStringList colunas;
        QStringList esperadas;
        for (const TFormaDoValor& caso : FormasDosValores()) {
            if (EhBlob(caso) && !comBlob)
                continue;
            // A case with no else yields NULL on odd i. Rows therefore alternate: row 1 is all
            // nulls, row 2 holds the values, and so on.
            colunas << QStringLiteral("case when mod(i, 2) = 0 then %1 end as c%2")
                           .arg(QString::fromUtf8(caso.expressao))
                           .arg(colunas.size());
            esperadas << caso.texto;
        }
        // The recursive CTE produces i = 1 to 600, more than one batch.
        const QString consulta = QStringLiteral("with recursive n(i) as (select 1 from rdb$database union all "
                                                "select i + 1 from n where i < 600) select %1 from n")
                                     .arg(colunas.join(QStringLiteral(", ")));
        QList<QStringList> lidas;
        db.Conexao().Banco.LerEmLotes(consulta, [&](TResultado&& ALote) -> TBancoDeDados::TEntrega {
            // The init-capture copies the batch's rows into the closure, so the closure no longer
            // depends on ALote once the callback has returned.
            return [&lidas, linhas = ALote.Linhas()] { lidas += linhas; };
        });
        ASSERT_EQ(lidas.size(), 600);
        for (qsizetype i = 0; i < lidas.size(); ++i)
            ASSERT_EQ(lidas[i], i % 2 ? esperadas : QStringList(esperadas.size(), QString())) << "row " << i + 1;
    }
}

TEST(ClienteFirebird, ColumnsAreNamedAsTheEngineNamesThem)
{
    TBancoDeTeste db;
    // sum(id) + sum(id) gets the engine's name ADD and count(*) gets COUNT. The test expects even
    // the quoted alias "Preço" as PREÇO.
    const TResultado r = db.Conexao().QryResult(
        QStringLiteral("select sum(id) + sum(id), min(nomcli) as \"Preço\", max(id) as maior, count(*) from clientes"));
    EXPECT_EQ(r.Colunas(), (QStringList{QStringLiteral("ADD"), QStringLiteral("PREÇO"), QStringLiteral("MAIOR"),
                                        QStringLiteral("COUNT")}));
}

TEST(ClienteFirebird, AWideSelectReadsEveryColumn)
{
    // More columns than the first description has room for.
    QStringList expressoes, nomes, valores;
    // Builds 40 columns, c1 to c40, whose values are their own numbers.
    for (int i = 1; i <= 40; ++i) {
        expressoes << QStringLiteral("%1 as c%1").arg(i);
        nomes << QStringLiteral("C%1").arg(i);
        valores << QString::number(i);
    }
    TBancoDeTeste db;
    const TResultado r = db.Conexao().QryResult(
        QStringLiteral("select %1 from rdb$database").arg(expressoes.join(QStringLiteral(", "))));
    EXPECT_EQ(r.Colunas(), nomes);
    ASSERT_EQ(r.RecordCount(), 1);
    EXPECT_EQ(r.Linhas()[0], valores);
}

TEST(ClienteFirebird, TheAttachmentSpeaksWin1252)
{
    TBancoDeTeste db;
    // Reads the attachment's character set by joining mon$attachments for current_connection to
    // rdb$character_sets.
    EXPECT_EQ(db.Valor(QStringLiteral("select c.rdb$character_set_name from mon$attachments a "
                                      "join rdb$character_sets c on c.rdb$character_set_id = a.mon$character_set_id "
                                      "where a.mon$attachment_id = current_connection")),
              QStringLiteral("WIN1252"));
}

TEST(ClienteFirebird, TextIsStoredInWin1252AndWhatItLacksAsQuestionMarks)
{
    // Each pair is the text written and the text read back. Each character outside WIN1252 comes
    // back as a single '?', including the emoji, which is a surrogate pair in QString.
    const std::vector<std::pair<QString, QString>> casos = {
        {QStringLiteral("ç €"), QStringLiteral("ç €")},
        {QStringLiteral("Œ…–‰ ÿ"), QStringLiteral("Œ…–‰ ÿ")},
        {QStringLiteral("Ωmega ✓ 😀"), QStringLiteral("?mega ? ?")},
    };
    TBancoDeTeste db;
    for (const auto& [gravado, lido] : casos) {
        // The value is spliced into a quoted literal; none of the cases contains a quote.
        db.Executar(QStringLiteral("update clientes set nomcli = '%1' where id = 1").arg(gravado));
        EXPECT_EQ(db.Valor(QStringLiteral("select nomcli from clientes where id = 1")), lido) << gravado.toStdString();
    }
}

TEST(ClienteFirebird, Win1252CodecCoversEveryByte)
{
    const QList<int> indefinidos = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    // Every byte must decode to exactly one character. Encoding it back must give the same byte,
    // except for the five listed, which encode as '?'.
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString texto = DecodificarWin1252(&byte, 1);
        ASSERT_EQ(texto.size(), 1);
        // The undefined five read as C1 controls but are not WIN1252 characters.
        const QByteArray esperado = indefinidos.contains(b) ? QByteArray("?") : QByteArray(1, byte);
        EXPECT_EQ(CodificarWin1252(texto), esperado) << "byte " << b;
    }
    EXPECT_EQ(DecodificarWin1252("\x80\x9F\xE7", 3), QStringLiteral("€Ÿç"));
    // The surrogate pair gives one '?', and the lone high surrogate at the end gives another.
    EXPECT_EQ(CodificarWin1252(QStringLiteral("a😀b") + QChar(0xD800)), QByteArray("a?b?"));
}

TEST(ClienteFirebird, StatementsRunWhileAReadingCursorIsOpen)
{
    TBancoDeTeste db;
    TBancoDeDados& banco = db.Conexao().Banco;
    // More rows than two batches, so that two are prepared while the cursor is open.
    const QString seiscentos = QStringLiteral(
        "with recursive n(i) as (select 1 from rdb$database union all select i + 1 from n where i < 600) "
        "select i from n");
    QStringList vistosNaThread;
    QStringList lidos;
    // The callback runs once per batch. With 600 rows it runs three times, and each batch's first
    // row (1, 257, 513) is inserted. Each count therefore sees the inserts made in the earlier
    // batches: 0, 1, 2.
    banco.LerEmLotes(seiscentos, [&](TResultado&& ALote) -> TBancoDeDados::TEntrega {
        vistosNaThread << banco.Consultar(QStringLiteral("select count(*) from nao_cobrar")).Linhas()[0][0];
        banco.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (%1)").arg(ALote.Linhas()[0][0]));
        // The rows are copied into the closure, so it does not refer to ALote after the callback
        // returns.
        return [&lidos, linhas = ALote.Linhas()] {
            for (const QStringList& linha : linhas)
                lidos << linha[0];
        };
    });
    EXPECT_EQ(vistosNaThread, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_EQ(lidos.size(), 600);
    EXPECT_EQ(lidos.first(), QStringLiteral("1"));
    EXPECT_EQ(lidos.last(), QStringLiteral("600"));
    banco.Fechar();
    // The first rows of the three batches show a batch size of 256: 1, 257 and 513.
    EXPECT_EQ(db.Conexao().GetQueryResults(QStringLiteral("select codcli from nao_cobrar order by codcli")),
              (QList<QStringList>{{QStringLiteral("1")}, {QStringLiteral("257")}, {QStringLiteral("513")}}));
}

TEST(ClienteFirebird, ClosingWhileACursorIsOpenLetsTheCursorFinish)
{
    TBancoDeTeste db;
    TBancoDeDados& banco = db.Conexao().Banco;
    QStringList anexosVistos;
    qsizetype lidos = 0;
    banco.LerEmLotes(QStringLiteral("with recursive n(i) as (select 1 from rdb$database union all "
                                    "select i + 1 from n where i < 600) select i from n"),
                     [&](TResultado&& ALote) -> TBancoDeDados::TEntrega {
                         // The next statement opens a new attachment; the cursor keeps the old one.
                         banco.Fechar();
                         // The three batches give three attachment ids, each different from the
                         // one before. Meanwhile the cursor still delivers all 600 rows, which the
                         // count checked at 224 shows.
                         anexosVistos << banco.Consultar(QStringLiteral("select current_connection from rdb$database"))
                                             .Linhas()[0][0];
                         return [&lidos, n = ALote.RecordCount()] { lidos += n; };
                     });
    EXPECT_EQ(lidos, 600);
    ASSERT_EQ(anexosVistos.size(), 3);
    EXPECT_NE(anexosVistos[0], anexosVistos[1]);
    EXPECT_NE(anexosVistos[1], anexosVistos[2]);
}

TEST(ClienteFirebird, FailedStatementsLeaveNothingBehind)
{
    TBancoDeTeste db;
    // Some rows are updated before the one with id 3 divides by zero.
    EXPECT_THROW(db.Executar(QStringLiteral("update clientes set nomcli = 'Z' || (1 / (id - 3))")), TErroBanco);
    // The text 'x' cannot be converted for codcli, so the insert fails.
    EXPECT_THROW(db.Executar(QStringLiteral("insert into nao_cobrar (codcli) values ('x')")), TErroBanco);
    // Failing when prepared and when fetched.
    EXPECT_THROW(db.Valor(QStringLiteral("select nada from tabela_que_nao_existe")), TErroBanco);
    // This select prepares fine and fails only when the fetch reaches id 3.
    EXPECT_THROW(db.Valor(QStringLiteral("select 1 / (id - 3) from clientes order by id")), TErroBanco);
    // No transaction of a failed statement stays open: only this query's own.
    EXPECT_EQ(
        db.Valor(QStringLiteral("select count(*) from mon$transactions where mon$attachment_id = current_connection")),
        QStringLiteral("1"));
    EXPECT_EQ(db.Valor(QStringLiteral("select count(*) from clientes where nomcli starting with 'Z'")),
              QStringLiteral("0"));
}

TEST(ClienteFirebird, AColumnOfATypeNotReadNamesTheColumn)
{
    TBancoDeTeste db;
    // An array column is a type the client does not read. The error must name the column by its
    // alias, VETOR, and the count at 254 shows the connection still works.
    db.Executar(QStringLiteral("create table vetores (n integer, v integer[3])"));
    db.Executar(QStringLiteral("insert into vetores (n) values (1)"));
    const QString texto = TextoDoErroBanco([&] { db.Valor(QStringLiteral("select n, v as vetor from vetores")); });
    EXPECT_TRUE(texto.contains(QStringLiteral("VETOR"))) << texto.toStdString();
    EXPECT_EQ(db.Valor(QStringLiteral("select count(*) from vetores")), QStringLiteral("1"));
}

TEST(ClienteFirebird, StatementsMayEndWithASemicolon)
{
    TBancoDeTeste db;
    db.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (7);"));
    EXPECT_EQ(db.Valor(QStringLiteral("select count(*) from nao_cobrar where codcli = 7 ;")), QStringLiteral("1"));
}

TEST(ClienteFirebird, ParametersThatCannotBeSentAreClearErrors)
{
    // Each case gives a connection parameter, a value that cannot be sent, and a text the error
    // must contain: a UTF8 character set, a 256-character password and a 300-character user name.
    const struct {
        const char* nome;
        QString valor;
        QString noErro;
    } casos[] = {
        {"CharacterSet", QStringLiteral("UTF8"), QStringLiteral("\"UTF8\"")},
        {"Password", QString(256, QLatin1Char('x')), QStringLiteral("Password")},
        {"User_Name", QString(300, QLatin1Char('u')), QStringLiteral("User_Name")},
    };
    TBancoDeTeste db;
    TBancoDeDados& banco = db.Conexao().Banco;
    for (const auto& caso : casos) {
        const QString nome = QString::fromLatin1(caso.nome);
        // The old value is restored at 284, so the next case and the final select open normally.
        const QString antes = banco.Param(nome);
        banco.SetParam(nome, caso.valor);
        const QString texto = TextoDoErroBanco([&] { db.Valor(QStringLiteral("select 1 from rdb$database")); });
        EXPECT_TRUE(texto.contains(caso.noErro)) << texto.toStdString();
        // After the failure the connection must not stay open.
        EXPECT_FALSE(banco.Aberto()) << caso.nome;
        banco.SetParam(nome, antes);
        EXPECT_EQ(db.Valor(QStringLiteral("select 1 from rdb$database")), QStringLiteral("1")) << caso.nome;
    }
}

TEST(ClienteFirebird, OpeningFailureNamesTheFileAndCarriesTheLibrarysText)
{
    TBancoDeTeste db;
    // The path lies under a folder that does not exist and includes accented characters. The error
    // must begin with the Portuguese sentence naming the file, then carry the library's text with
    // the same path, so the name reaches the library intact.
    db.Conexao().Banco.SetParam(QStringLiteral("Database"), QStringLiteral("/nao/existe/ação.fdb"));
    const QString texto = TextoDoErroBanco([&] { db.Valor(QStringLiteral("select 1 from rdb$database")); });
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Não foi possível abrir o banco de dados \"/nao/existe/ação.fdb\": ")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("I/O error during \"open\" operation for file \"/nao/existe/ação.fdb\"")))
        << texto.toStdString();
}

// The file's name reaches the library in UTF-8, whatever the system's code
// page: in a folder named with WIN1252's accents, and in one named with
// characters WIN1252 lacks, the library opens the very file named.
void AbrirEmPastasDeNomesQuaisquer(bool APeloServidor)
{
    TServidorFirebird servidor;
    // Only the server pass needs the server. When it is missing, GTEST_SKIP marks the test skipped
    // and leaves this helper.
    if (APeloServidor && !servidor.Disponivel())
        GTEST_SKIP() << servidor.Motivo().toStdString();
    for (const QString& pasta : {QStringLiteral("dados ção"), QStringLiteral("dados ção Ω Ж 日本")}) {
        SCOPED_TRACE(pasta.toStdString());
        const QString caminho = servidor.NovoBanco(pasta);
        TBancoDeDados banco;
        // Through the server, Apontar sets up the connection. Embedded, only the file and the user
        // name SYSDBA are set.
        if (APeloServidor) {
            servidor.Apontar(banco, caminho);
        } else {
            banco.SetParam(QStringLiteral("Database"), caminho);
            banco.SetParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
        }
        banco.Executar(QStringLiteral("update clientes set nomcli = 'Gravado na pasta' where id = 1"));
        // FieldByName reads NOMCLI from the query's single row.
        EXPECT_EQ(banco.Consultar(QStringLiteral("select nomcli from clientes where id = 1")).FieldByName("NOMCLI"),
                  QStringLiteral("Gravado na pasta"));
    }
}

TEST(ClienteFirebird, AFileInAFolderNamedBeyondTheCodePageOpensEmbedded)
{
    AbrirEmPastasDeNomesQuaisquer(false);
}

TEST(ClienteFirebird, AFileInAFolderNamedBeyondTheCodePageOpensThroughTheServer)
{
    AbrirEmPastasDeNomesQuaisquer(true);
}

TEST(ClienteFirebird, ConnectionStringNamesTheServerAndPortOnlyWhenGiven)
{
    const struct {
        QString servidor;
        QString porta;
        QString texto;
    } casos[] = {
        {QString(), QString(), QStringLiteral("/dados/erp.fdb")},
        {QStringLiteral("10.0.0.5"), QStringLiteral("3051"), QStringLiteral("10.0.0.5/3051:/dados/erp.fdb")},
        {QStringLiteral("servidor"), QString(), QStringLiteral("servidor:/dados/erp.fdb")},
    };
    for (const auto& caso : casos) {
        TDadosDeConexaoFirebird dados;
        dados.Servidor = caso.servidor;
        dados.Porta = caso.porta;
        dados.Banco = QStringLiteral("/dados/erp.fdb");
        // With a server and a port the text is "server/port:file"; with a server only it is
        // "server:file"; with neither it is the file alone.
        EXPECT_EQ(TextoDeConexao(dados), caso.texto);
    }
}
