/*
 * Checks how TdtmUtils builds a customer's charge message and how it reads a base text from a
 * statement, against a test database. Each test queues one row in mensagens_zap or mensagens_email
 * and passes its id to PegarMensagemDeCobranca, together with the base table, an optional
 * promissory-note table, the payment line and the customer's name. The row's tipo_da_cobranca
 * chooses the base column, and so the set of placeholders that get filled. The expectations pin
 * the greeting's cleaned and shortened name, the kept CR LF breaks, and the empty results and
 * errors for missing or odd input.
 */
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/Erros.h"
#include "support/BancoDeTeste.h"
#include "support/ImpressaoQt.h"

#include <gtest/gtest.h>

namespace {

const QString kZap = QStringLiteral("mensagens_zap");
const QString kEmail = QStringLiteral("mensagens_email");
const QString kBaseZap = QStringLiteral("mensagem_base_zap");
const QString kBaseEmail = QStringLiteral("mensagem_base_email");

// Each test gets a fresh TBancoDeTeste database, so rows queued or base texts changed in one test
// do not reach another.
class DmUtilsMensagensTest : public ::testing::Test {
protected:
    // Inserts an unsent charge for customer 1 with document 1001 and returns the new row's id as
    // text. ATipo defaults to the single-charge kind.
    QString Enfileirar(const QString& ATabela, const QString& ACobranca,
                       const QString& ATipo = QStringLiteral("uma_por_vez"))
    {
        // All three arguments go into the statement unquoted and unescaped, so a value holding a
        // single quote would break it; the injection cases below rely on this to store hostile
        // text as a kind.
        db.Executar(QStringLiteral("insert into %1 (codcli, cobranca, enviado, tipo_da_cobranca, n_documento) "
                                   "values (1, '%2', 'False', '%3', '1001')")
                        .arg(ATabela, ACobranca, ATipo));
        // Takes the highest id as the row just inserted, which holds only while ids grow with each
        // insert.
        return db.Valor(QStringLiteral("select max(id) from %1").arg(ATabela));
    }

    // The same base text, with every placeholder, in every base column.
    void TodasAsBases(const QString& ATexto)
    {
        // The text goes between single quotes unescaped, so ATexto must hold no single quote.
        const QString t = QStringLiteral("'%1'").arg(ATexto);
        db.Executar(QStringLiteral("update mensagem_base_zap set uma_por_vez = %1, todas_de_uma_vez = %1").arg(t));
        db.Executar(QStringLiteral("update mensagem_base_email set uma_por_vez = %1, todas_de_uma_vez = %1").arg(t));
        db.Executar(QStringLiteral("update mensagem_base_promissoria_zap set mensagem = %1").arg(t));
        db.Executar(QStringLiteral("update mensagem_base_promissoria_email set mensagem = %1").arg(t));
    }

    // db is declared first, so it is constructed before kLinha and utils and destroyed after them.
    TBancoDeTeste db;
    // The sample payment line for document 1001, the document every queued row carries.
    const QString kLinha = LinhaDigitavelDaAmostra(QStringLiteral("1001"));
    TdtmUtils utils;
};

} // namespace

TEST_F(DmUtilsMensagensTest, FixtureTemplatesKeepTheirLineBreaks)
{
    // The fixture's zap text uses only the first words of a long name: "MARIA DA SILVA SANTOS"
    // becomes "MARIA DA SILVA" and "JOÃO D'ÁVILA CONCEIÇÃO" becomes "JOÃO D'ÁVILA".
    const QString zap = Enfileirar(kZap, QStringLiteral("15/03/2030"));
    EXPECT_EQ(utils.PegarMensagemDeCobranca(zap, kLinha, kZap, kBaseZap, {}, QStringLiteral("MARIA DA SILVA SANTOS")),
              QStringLiteral("Olá MARIA DA SILVA, tudo bem?\r\nSeu boleto vence em 15/03/2030. Linha digitável: ") +
                  kLinha);

    const QString email = Enfileirar(kEmail, QStringLiteral("15/03/2030"));
    EXPECT_EQ(
        utils.PegarMensagemDeCobranca(email, kLinha, kEmail, kBaseEmail, {}, QStringLiteral("JOÃO D'ÁVILA CONCEIÇÃO")),
        QStringLiteral("MSG1=Olá JOÃO D'ÁVILA,\r\nMSG2=Seu boleto vence em 15/03/2030.\r\nMSG3=Linha digitável: ") +
            kLinha);

    // The same e-mail row read with the promissory-note table and an empty line: that table's text
    // replaces the single-charge one, and the due date still comes from the row.
    EXPECT_EQ(utils.PegarMensagemDeCobranca(email, {}, kEmail, kBaseEmail,
                                            QStringLiteral("mensagem_base_promissoria_email"),
                                            QStringLiteral("CARLOS O'NEIL")),
              QStringLiteral("MSG1=Olá CARLOS O'NEIL,\r\nMSG2=sua promissória vence em 15/03/2030."));
}

TEST_F(DmUtilsMensagensTest, PlaceholdersFilledForEachKindOfText)
{
    // Every placeholder, one in different case, and the name twice. The cases below show that
    // placeholders match case-sensitively and that each occurrence is filled.
    TodasAsBases(QStringLiteral("{nome_do_cliente}/{data_de_vencimento}/{linha_digitavel}/{cobranca_do_sistema}/"
                                "{Nome_Do_Cliente}/{nome_do_cliente}"));
    // The charge holds a due date and an amount split by '|'. Only the part before '|' fills
    // {data_de_vencimento}, while {cobranca_do_sistema} gets the whole value.
    const QString cobranca = QStringLiteral("15/03/2030|R$ 150,00");
    const QString umaPorVez = Enfileirar(kZap, cobranca);
    const QString todas = Enfileirar(kZap, cobranca, QStringLiteral("todas_de_uma_vez"));
    const QString umaEmail = Enfileirar(kEmail, cobranca);
    const QString nome = QStringLiteral("123 JOSÉ DOS SANTOS D'ÁVILA");

    // One row per kind of text. Single-charge texts fill name, date and line. The all-at-once text
    // fills name and whole charge. Promissory texts fill name and date only.
    const struct {
        const char* caso;
        QString id, tabela, base, promissoria, esperado;
    } casos[] = {
        {"uma_por_vez",
         umaPorVez,
         kZap,
         kBaseZap,
         {},
         QStringLiteral("JOSÉ DOS SANTOS/15/03/2030/LINHA/{cobranca_do_sistema}/{Nome_Do_Cliente}/JOSÉ DOS SANTOS")},
        {"uma_por_vez e-mail",
         umaEmail,
         kEmail,
         kBaseEmail,
         {},
         QStringLiteral("JOSÉ DOS SANTOS/15/03/2030/LINHA/{cobranca_do_sistema}/{Nome_Do_Cliente}/JOSÉ DOS SANTOS")},
        {"todas_de_uma_vez",
         todas,
         kZap,
         kBaseZap,
         {},
         QStringLiteral("JOSÉ DOS SANTOS/{data_de_vencimento}/{linha_digitavel}/15/03/2030|R$ 150,00/{Nome_Do_Cliente}/"
                        "JOSÉ DOS SANTOS")},
        {"promissoria zap", umaPorVez, kZap, kBaseZap, QStringLiteral("mensagem_base_promissoria_zap"),
         QStringLiteral(
             "JOSÉ DOS SANTOS/15/03/2030/{linha_digitavel}/{cobranca_do_sistema}/{Nome_Do_Cliente}/JOSÉ DOS SANTOS")},
        {"promissoria e-mail", umaEmail, kEmail, kBaseEmail, QStringLiteral("mensagem_base_promissoria_email"),
         QStringLiteral(
             "JOSÉ DOS SANTOS/15/03/2030/{linha_digitavel}/{cobranca_do_sistema}/{Nome_Do_Cliente}/JOSÉ DOS SANTOS")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The leading "123" of the name is dropped, and the result keeps "JOSÉ DOS SANTOS" in
        // every case.
        EXPECT_EQ(utils.PegarMensagemDeCobranca(c.id, QStringLiteral("LINHA"), c.tabela, c.base, c.promissoria, nome),
                  c.esperado);
    }
}

TEST_F(DmUtilsMensagensTest, OneTextPerPhoneDiffersOnlyInTheGreeting)
{
    const QString id = Enfileirar(kZap, QStringLiteral("15/03/2030"));
    const QString primeiro = utils.PegarMensagemDeCobranca(id, kLinha, kZap, kBaseZap, {}, QStringLiteral("Maria"));
    const QString segundo = utils.PegarMensagemDeCobranca(id, kLinha, kZap, kBaseZap, {},
                                                          QStringLiteral("Escritório Maria"));
    EXPECT_TRUE(primeiro.startsWith(QStringLiteral("Olá Maria, tudo bem?\r\n")));
    EXPECT_TRUE(segundo.startsWith(QStringLiteral("Olá Escritório Maria, tudo bem?\r\n")));
    // Cuts each greeting prefix off and compares the rest, so any difference outside the greeting
    // fails.
    EXPECT_EQ(primeiro.mid(QStringLiteral("Olá Maria").size()),
              segundo.mid(QStringLiteral("Olá Escritório Maria").size()));
}

// A name as the ERP may hold it: control characters and line separators
// part words as a blank would, invisible format characters go, and none of
// them reaches the customer's greeting.
TEST_F(DmUtilsMensagensTest, GreetingCarriesNoControlCharacters)
{
    const QString id = Enfileirar(kZap, QStringLiteral("15/03/2030"));
    struct TCaso {
        QString nome;
        QString saudacao;
    } casos[] = {
        {QStringLiteral("LINHA1\nLINHA2\tTAB\aBEL"), QStringLiteral("Olá LINHA1 LINHA2, tudo bem?")},
        {QStringLiteral("MARIA\r\nDA\x7F\x1BSILVA SANTOS"), QStringLiteral("Olá MARIA DA SILVA, tudo bem?")},
        {QStringLiteral("ANA\u2028PAULA\u200B\u202EX"), QStringLiteral("Olá ANA PAULAX, tudo bem?")},
        {QStringLiteral("JO\u0085SÉ"), QStringLiteral("Olá JO SÉ, tudo bem?")},
        {QStringLiteral("ZÉ D'ÁGUA \\ 100% €_X"), QStringLiteral("Olá ZÉ D'ÁGUA, tudo bem?")},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        // The greeting is the text before the first CR LF; as the cases show, control characters
        // and line separators turn into blanks and format characters vanish before the name is
        // shortened.
        const QString texto = utils.PegarMensagemDeCobranca(id, kLinha, kZap, kBaseZap, {}, c.nome);
        EXPECT_EQ(texto.section(QStringLiteral("\r\n"), 0, 0), c.saudacao);
    }
}

TEST_F(DmUtilsMensagensTest, EmptyNameEmptyDueDateAndMissingBaseRow)
{
    // An empty charge leaves the due date empty, and an empty name leaves "Olá , ", so the
    // placeholders become empty text rather than staying in.
    const QString id = Enfileirar(kZap, QString());
    EXPECT_EQ(utils.PegarMensagemDeCobranca(id, QStringLiteral("L"), kZap, kBaseZap, {}, QString()),
              QStringLiteral("Olá , tudo bem?\r\nSeu boleto vence em . Linha digitável: L"));

    // With no base row, the message is empty and nothing is thrown.
    db.Executar(QStringLiteral("delete from mensagem_base_zap"));
    EXPECT_EQ(utils.PegarMensagemDeCobranca(id, QStringLiteral("L"), kZap, kBaseZap, {}, QStringLiteral("MARIA")),
              QString());
}

TEST_F(DmUtilsMensagensTest, UnknownOrUnsafeKindOfCharge)
{
    // A kind that names a column of the base table but no known text: empty message.
    db.Executar(QStringLiteral("alter table mensagem_base_zap add avulsa varchar(100)"));
    db.Executar(QStringLiteral("update mensagem_base_zap set avulsa = 'Olá {nome_do_cliente}'"));
    const QString avulsa = Enfileirar(kZap, QStringLiteral("15/03/2030"), QStringLiteral("avulsa"));
    // The column exists and has text, yet the result is empty because the kind is not one the
    // builder knows.
    EXPECT_EQ(utils.PegarMensagemDeCobranca(avulsa, kLinha, kZap, kBaseZap, {}, QStringLiteral("MARIA")), QString());

    // A kind that names no column: the database refuses it.
    const QString outra = Enfileirar(kZap, QStringLiteral("15/03/2030"), QStringLiteral("outra"));
    // The kind becomes a column name in the query, so an unknown name surfaces as the database's
    // TErroBanco.
    EXPECT_THROW(utils.PegarMensagemDeCobranca(outra, kLinha, kZap, kBaseZap, {}, QStringLiteral("MARIA")), TErroBanco);

    // Text that would rewrite the statement never reaches it.
    const QString injetada = Enfileirar(kZap, QStringLiteral("15/03/2030"), QStringLiteral("numero from np --"));
    // A kind that is not a plain name, and an id that is not a number, are rejected with TErro.
    EXPECT_THROW(utils.PegarMensagemDeCobranca(injetada, kLinha, kZap, kBaseZap, {}, QStringLiteral("MARIA")), TErro);
    EXPECT_THROW(utils.PegarMensagemDeCobranca(QStringLiteral("1 or 1=1"), kLinha, kZap, kBaseZap, {},
                                               QStringLiteral("MARIA")),
                 TErro);
}

TEST_F(DmUtilsMensagensTest, BaseTextOfAOneColumnStatement)
{
    // GetMensagemBase runs the statement and picks the text by the names of its result columns:
    // PESQUISA, MENSAGEM, UMA_POR_VEZ or TODAS_DE_UMA_VEZ.
    EXPECT_EQ(utils.GetMensagemBase(QStringLiteral("select pesquisa from mensagem_pesquisa")).MensagemBase,
              QStringLiteral("Responda NÃO se não deseja mais receber nossas cobranças por aqui."));
    EXPECT_EQ(utils.GetMensagemBase(QStringLiteral("select mensagem from mensagem_base_promissoria_zap")).MensagemBase,
              QStringLiteral("Olá {nome_do_cliente}, sua promissória vence em {data_de_vencimento}."));
    EXPECT_EQ(utils.GetMensagemBase(QStringLiteral("select todas_de_uma_vez from mensagem_base_zap")).MensagemBase,
              QStringLiteral("Olá {nome_do_cliente}, seguem suas cobranças: {cobranca_do_sistema}"));
    // Several known columns: the last in reading order wins; PESQUISA only without MENSAGEM.
    EXPECT_EQ(utils
                  .GetMensagemBase(
                      QStringLiteral("select m.mensagem, z.uma_por_vez, p.pesquisa from "
                                     "mensagem_base_promissoria_zap m, mensagem_base_zap z, mensagem_pesquisa p"))
                  .MensagemBase,
              QStringLiteral("Olá {nome_do_cliente}, sua promissória vence em {data_de_vencimento}."));
    EXPECT_EQ(utils
                  .GetMensagemBase(QStringLiteral("select z.todas_de_uma_vez, p.pesquisa as pesquisa "
                                                  "from mensagem_base_zap z, mensagem_pesquisa p"))
                  .MensagemBase,
              QStringLiteral("Responda NÃO se não deseja mais receber nossas cobranças por aqui."));
    // A column that is none of the known names gives an empty text.
    EXPECT_EQ(utils.GetMensagemBase(QStringLiteral("select nomcli from clientes")).MensagemBase, QString());
    // A known column with no rows also gives an empty text.
    EXPECT_EQ(utils.GetMensagemBase(QStringLiteral("select mensagem from mensagem_base_promissoria_zap where 1 = 0"))
                  .MensagemBase,
              QString());
}
