/*
 * Tests TComandosPreparados, the set of statements prepared by TBancoDeDados::Preparar, once
 * embedded and once through a Firebird server. ExecutarJuntos takes a list of executions, each an
 * index into the prepared statements plus its parameter texts, and runs them as one group that is
 * either kept whole or not at all. The fixture's Fila reads the e-mail queue table, and
 * ComandosAbertos counts the statements the attachment still has open in mon$statements. Together
 * they check the written rows and that nothing stays prepared.
 */
#include "data/TelaConexao.h"
#include "platform/BancoDeDados.h"
#include "platform/Erros.h"
#include "support/BancoDeTeste.h"
#include "support/ImpressaoQt.h"
#include "support/ServidorFirebird.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Five placeholders; the group test expects an error when only four values are given.
const QString kInsercao = QStringLiteral(
    "insert into mensagens_email(codcli, cobranca, enviado, tipo_da_cobranca, n_documento) values(?, ?, ?, ?, ?)");

// The same test database, opened embedded or through the server.
class ComandosPreparadosTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // In the embedded pass the test database is used as it is.
        if (!GetParam())
            return;
        if (!m_servidor.Disponivel())
            GTEST_SKIP() << m_servidor.Motivo().toStdString();
        // In the server pass, the connection is pointed at a new database on the server. Without a
        // server the test is skipped.
        m_servidor.Apontar(Banco(), m_servidor.NovoBanco());
    }

    TBancoDeDados& Banco() { return m_db.Conexao().Banco; }

    // The e-mail queue as "codcli|cobranca|enviado|tipo_da_cobranca|n_documento", NULL as <null>.
    QStringList Fila()
    {
        QStringList linhas;
        for (const QStringList& linha : m_db.Conexao().GetQueryResults(
                 QStringLiteral("select codcli, cobranca, enviado, coalesce(tipo_da_cobranca, '<null>'), n_documento "
                                "from mensagens_email order by id")))
            linhas << linha.join(QLatin1Char('|'));
        return linhas;
    }

    // The statements of the connection's attachment whose text starts so.
    QString ComandosAbertos(const QString& AInicio)
    {
        return m_db.Valor(QStringLiteral("select count(*) from mon$statements where mon$attachment_id = "
                                         "current_connection and mon$sql_text starting with '%1'")
                              .arg(AInicio));
    }

    TServidorFirebird m_servidor;
    TBancoDeTeste m_db;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(EmbeddedAndServer, ComandosPreparadosTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& AInfo) {
                             return AInfo.param ? "Server" : "Embedded";
                         });

// Values go as the engine takes a quoted literal: quotes and WIN1252 as they
// are, '?' for what WIN1252 lacks, an empty text as empty, a whole number
// from its text; a value longer than any before it included.
TEST_P(ComandosPreparadosTest, EachRunWritesItsValuesAsTheyAre)
{
    // 150 characters, longer than "curto" which precedes it in the same statement, so a value
    // longer than any before it is sent.
    const QString longo = QString(150, QChar(u'ç'));
    {
        TComandosPreparados comandos = Banco().Preparar(
            {kInsercao, QStringLiteral("update mensagens_email set enviado = ? where n_documento = ?"),
             QStringLiteral("insert into email_zap (email, titulo) values (?, ?)")});
        // Checks on the values: the quote in "D'1" stays; " 8 " is stored as 8; ✓ becomes '?'; and
        // the empty texts for enviado and tipo_da_cobranca are stored empty, not NULL. The second
        // group's update then sets the first row's enviado to True.
        comandos.ExecutarJuntos({{0, {"7", "01/02/2030", "False", "uma_por_vez", "D'1"}},
                                 {0, {" 8 ", "Ação € ✓", "", "", "D2"}}});
        comandos.ExecutarJuntos({{0, {"9", "x", "False", "uma_por_vez", "12345678901234567890"}},
                                 {1, {"True", "D'1"}}});
        comandos.ExecutarJuntos({{2, {"a", "curto"}}, {2, {"b", longo}}, {2, {"c", "médio"}}});
    }
    EXPECT_EQ(Fila(), (QStringList{"7|01/02/2030|True|uma_por_vez|D'1", "8|Ação € ?|||D2",
                                   "9|x|False|uma_por_vez|12345678901234567890"}));
    QStringList titulos;
    for (const QStringList& linha : m_db.Conexao().GetQueryResults(
             QStringLiteral("select titulo from email_zap where email in ('a', 'b', 'c') order by email")))
        titulos << linha[0];
    EXPECT_EQ(titulos, (QStringList{"curto", longo, "médio"}));
    // By now comandos is out of scope, and none of its insert statements may still be open on the
    // attachment.
    EXPECT_EQ(ComandosAbertos(QStringLiteral("insert into mensagens_email")), QStringLiteral("0"));
}

TEST_P(ComandosPreparadosTest, GroupIsKeptWholeOrNotAtAll)
{
    TComandosPreparados comandos = Banco().Preparar({kInsercao});
    const TComandosPreparados::TExecucao boa{0, {"1", "a", "False", "uma_por_vez", "D1"}};
    comandos.ExecutarJuntos({boa});
    // A value longer than its column, a text that is no number, a value
    // missing: the engine's or our error, and none of the group stays.
    const QList<TComandosPreparados::TExecucao> quebradas[] = {
        {boa, {0, {"2", "b", "False", "uma_por_vez", "123456789012345678901"}}},
        {boa, {0, {"x", "b", "False", "uma_por_vez", "D2"}}},
        {boa, {0, {"2", "b", "False", "uma_por_vez"}}},
    };
    QStringList erros;
    for (const QList<TComandosPreparados::TExecucao>& grupo : quebradas) {
        try {
            comandos.ExecutarJuntos(grupo);
            ADD_FAILURE() << "expected an error";
        } catch (const TErroBanco& e) {
            erros << e.Texto();
        }
    }
    ASSERT_EQ(erros.size(), 3);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("truncation"), Qt::CaseInsensitive)) << erros[0].toStdString();
    EXPECT_TRUE(erros[1].contains(QStringLiteral("conversion error"), Qt::CaseInsensitive)) << erros[1].toStdString();
    EXPECT_TRUE(erros[2].contains(QStringLiteral("5 parâmetros e recebeu 4"))) << erros[2].toStdString();
    // Still usable, and so is the connection.
    comandos.ExecutarJuntos({boa});
    // Two rows, both boa: the one inserted before the failures and the one from 532. No row from a
    // failed group remains.
    EXPECT_EQ(Fila(), (QStringList{"1|a|False|uma_por_vez|D1", "1|a|False|uma_por_vez|D1"}));
}

TEST_P(ComandosPreparadosTest, CommandTheEngineRefusesFailsWithItsTextAndLeavesNothingPrepared)
{
    try {
        TComandosPreparados comandos = Banco().Preparar(
            {kInsercao, QStringLiteral("insert into tabela_que_nao_existe values (?)")});
        FAIL() << "expected an error";
    } catch (const TErroBanco& e) {
        EXPECT_TRUE(e.Texto().contains(QStringLiteral("TABELA_QUE_NAO_EXISTE"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_EQ(ComandosAbertos(QStringLiteral("insert into mensagens_email")), QStringLiteral("0"));
    EXPECT_TRUE(Fila().isEmpty());
}
