/*
 * Exercises the database readers of TdtmUtils against a TBancoDeTeste fixture. It covers phone and
 * e-mail lookups by customer id, and the WhatsApp and e-mail queue readers that turn a select into
 * TQueryBase rows. It also covers the single-row GetCheckagem and GetCobranca readers, and
 * typeable-line lookups by document number or queue row. Each test gets its own fixture object and
 * queues rows with Enfileirar beside the sample customers and titles. The tests expect the queue
 * tables to start empty. The last test runs the same readers from seven threads at once and
 * expects identical answers.
 */
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/Erros.h"
#include "support/BancoDeTeste.h"
#include "support/ImpressaoQt.h"
#include "support/TitulosDeTeste.h"

#include <QHash>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Fixture pairing the test database with the utilities object under test. Its helpers queue rows
// and read installment due dates, so a queued row can be made to match a real installment.
class DmUtilsConsultasTest : public ::testing::Test {
protected:
    // Queues one row in the given table and returns its id.
    QString Enfileirar(const QString& ATabela, int ACodcli, const QString& ADocumento, const QString& ACobranca,
                       const QString& AExtras = {}, const QString& AValoresExtras = {})
    {
        // Only mensagens_zap rows get tempo and tempo_mensagem_base, with the fixed values 7 and
        // 3. WhatsappQueueWithEveryColumn relies on this when it expects Tempo "7".
        const bool zap = ATabela == QLatin1String("mensagens_zap");
        // The chained arg calls fill markers in order: %1 to %3 take the table, the zap columns
        // and the extra column names, %4 the customer, and %5 to %8 the charge, document, zap
        // values and extra values. Values are spliced in as text, so extra values must arrive
        // already quoted with inner quotes doubled.
        db.Executar(QStringLiteral("insert into %1 (codcli, cobranca, enviado, tipo_da_cobranca, n_documento%2%3) "
                                   "values (%4, '%5', 'False', 'uma_por_vez', '%6'%7%8)")
                        .arg(ATabela, zap ? QStringLiteral(", tempo, tempo_mensagem_base") : QString(), AExtras)
                        .arg(ACodcli)
                        .arg(ACobranca, ADocumento, zap ? QStringLiteral(", 7, 3") : QString(), AValoresExtras));
        // The new row's id is taken as the table's highest id. This assumes each insert gets a
        // larger id than the rows before it.
        return db.Valor(QStringLiteral("select max(id) from %1").arg(ATabela));
    }

    // Due date of one installment of a sample note. Using it as a queued row's charge makes that
    // row point at that installment.
    QString Vencimento(const QString& ANumero, int AParcela)
    {
        return db.Valor(
            QStringLiteral("select datvenc from np where numero = '%1' and parcela = %2").arg(ANumero).arg(AParcela));
    }

    TBancoDeTeste db;
    TdtmUtils utils;
};

} // namespace

// Every case rewrites both phone columns of customer 3 and then reads that customer's recipient
// string.
TEST_F(DmUtilsConsultasTest, PhoneCombinations)
{
    const struct {
        const char* telcel; // nullptr: NULL
        const char* telcel2;
        const char* esperado;
    } casos[] = {
        {"62987654321", "", "556287654321"},
        {"62987654321", nullptr, "556287654321"},
        {"6233334444", "6244445555", "556233334444"}, // a 10-character second phone is not added
        {"62987654321", "6244445555", "556287654321"},
        {"", "62987654321", "556287654321"},
        {"123", "6244445555", "556244445555"}, // unusable first: second alone
        {nullptr, nullptr, ""},
        {"", "", ""},
        {"62387654321", "62987654321", ""}, // 11 without the 9: the second is not looked at
        {"62987654321", "62977776666", "556287654321;556277776666"},
        {"6233334444", "62977776666", "556233334444;556277776666"},
        {"62987654321", "62377776666", "556287654321"}, // unconvertible second: no empty recipient
        {"62 9876 54321", "62 97777 6666", "556287654321;556277776666"},
        {"62-8765432", "", "5562-8765432"}, // hyphens are kept and counted
        {"(62)987654321", "", ""},
    };
    // Both columns are overwritten on each pass, so no case depends on the one before it.
    for (const auto& c : casos) {
        SCOPED_TRACE(
            QStringLiteral("%1 / %2").arg(QString::fromUtf8(c.telcel), QString::fromUtf8(c.telcel2)).toStdString());
        auto valor = [](const char* AT) {
            return AT ? QStringLiteral("'%1'").arg(QString::fromUtf8(AT)) : QStringLiteral("NULL");
        };
        db.Executar(QStringLiteral("update clientes set telcel = %1, telcel2 = %2 where id = 3")
                        .arg(valor(c.telcel), valor(c.telcel2)));
        // The first usable phone gives the recipient, and a second is appended after ';' only in
        // some cases. For example, 62987654321 with 62977776666 gives 556287654321;556277776666.
        // Spaces are dropped before converting, but parentheses make the number unusable.
        EXPECT_EQ(utils.GetNumeroDeTelefoneEnvio(QStringLiteral("3")), QString::fromUtf8(c.esperado));
    }
}

TEST_F(DmUtilsConsultasTest, PhonesOfTheSampleCustomers)
{
    EXPECT_EQ(utils.GetNumeroDeTelefoneEnvio(QStringLiteral("1")), QStringLiteral("551187654321"));
    EXPECT_EQ(utils.GetNumeroDeTelefoneEnvio(QStringLiteral("4")), QStringLiteral("556288887777;556277776666"));
    EXPECT_EQ(utils.GetNumeroDeTelefoneEnvio(QStringLiteral("6")), QStringLiteral("556295554444"));
    // A customer id with no row gives an empty text.
    EXPECT_EQ(utils.GetNumeroDeTelefoneEnvio(QStringLiteral("99")), QString());
    // An id followed by SQL text must match no customer rather than every one.
    EXPECT_EQ(utils.GetNumeroDeTelefoneEnvio(QStringLiteral("1 or 1=1")), QString());
}

TEST_F(DmUtilsConsultasTest, EmailAddress)
{
    EXPECT_EQ(utils.GetEmailEnvio(QStringLiteral("2")), QStringLiteral("joao@example.com;financeiro@example.com"));
    EXPECT_EQ(utils.GetEmailEnvio(QStringLiteral("3")), QString()); // NULL
    // An unknown customer gives an empty text, as a NULL address does.
    EXPECT_EQ(utils.GetEmailEnvio(QStringLiteral("99")), QString());
    // Unchecked, this id would pick the first customer's address.
    EXPECT_EQ(utils.GetEmailEnvio(QStringLiteral("0 or 1=1")), QString());
    // An empty id gives an empty result rather than an exception.
    EXPECT_EQ(utils.GetEmailEnvio(QString()), QString());
}

TEST_F(DmUtilsConsultasTest, WhatsappQueueWithEveryColumn)
{
    const QString id1 = Enfileirar(
        QStringLiteral("mensagens_zap"), 4, QStringLiteral("4002"), QStringLiteral("10/05/2030"),
        QStringLiteral(", tentativa_de_envio, log_erro, log_erro2, status_telcel1, status_telcel2"),
        QStringLiteral(", '2030-05-10 08:00:00', 'erro 1', 'erro ''2''', 'Sucesso', 'Falha'"));
    const QString id2 = Enfileirar(QStringLiteral("mensagens_zap"), 2, QStringLiteral("2001"),
                                   QStringLiteral("11/05/2030"));

    // The select has no recipient column, yet Destinatario comes back filled. The expected value
    // equals customer 4's result from GetNumeroDeTelefoneEnvio, so the reader looks it up per row.
    const QList<TQueryBase> filas = utils.GetQueryResults(
        QStringLiteral("select z.id, z.codcli, c.nomcli, z.tempo, z.enviado, z.n_documento, z.tentativa_de_envio, "
                       "z.log_erro, z.log_erro2, z.status_telcel1, z.status_telcel2 "
                       "from mensagens_zap z join clientes c on c.id = z.codcli order by z.id"));
    ASSERT_EQ(filas.size(), 2);

    const TQueryBase& a = filas[0];
    EXPECT_EQ(a.Id, id1);
    EXPECT_EQ(a.Codcli, QStringLiteral("4"));
    EXPECT_EQ(a.Nomcli, QStringLiteral("ANA PAULA DOS REIS"));
    EXPECT_EQ(a.Destinatario, QStringLiteral("556288887777;556277776666"));
    EXPECT_EQ(a.Tempo, QStringLiteral("7"));
    EXPECT_EQ(a.Enviado, QStringLiteral("False"));
    EXPECT_EQ(a.NumeroDocumento, QStringLiteral("4002"));
    EXPECT_EQ(a.TentativaDeEnvio, QStringLiteral("2030-05-10 08:00:00"));
    EXPECT_EQ(a.LogDeFalha, QStringLiteral("erro 1"));
    // The doubled quote written through Enfileirar comes back as a single quote.
    EXPECT_EQ(a.LogDeFalha2, QStringLiteral("erro '2'"));
    EXPECT_EQ(a.StatusTelcel1, QStringLiteral("Sucesso"));
    EXPECT_EQ(a.StatusTelcel2, QStringLiteral("Falha"));

    const TQueryBase& b = filas[1];
    EXPECT_EQ(b.Id, id2);
    // Accents and the apostrophe in the name survive the round trip through the database.
    EXPECT_EQ(b.Nomcli, QStringLiteral("JOÃO D'ÁVILA CONCEIÇÃO"));
    EXPECT_EQ(b.Destinatario, QStringLiteral("556299998888"));
    // Columns left NULL in the row read back as empty text.
    EXPECT_EQ(b.LogDeFalha, QString());
    EXPECT_EQ(b.StatusTelcel2, QString());
}

TEST_F(DmUtilsConsultasTest, WhatsappQueueOptionalGroupsStopAtTheirFirstMissingColumn)
{
    Enfileirar(QStringLiteral("mensagens_zap"), 1, QStringLiteral("1001"), QStringLiteral("10/05/2030"),
               QStringLiteral(", tentativa_de_envio, log_erro, log_erro2, status_telcel1, status_telcel2"),
               QStringLiteral(", '2030-05-10 08:00:00', 'e1', 'e2', 'Sucesso', 'Falha'"));

    // Group 1 without N_DOCUMENTO, group 2 complete, group 3 cut after LOG_ERRO.
    QList<TQueryBase> filas = utils.GetQueryResults(
        QStringLiteral("select z.id, z.codcli, c.nomcli, z.tempo, z.enviado, z.tentativa_de_envio, z.log_erro, "
                       "z.status_telcel1, z.status_telcel2 from mensagens_zap z join clientes c on c.id = z.codcli"));
    ASSERT_EQ(filas.size(), 1);
    // Group 1 starts at ENVIADO and stops at the missing N_DOCUMENTO, so Enviado is read but
    // NumeroDocumento stays empty.
    EXPECT_EQ(filas[0].Enviado, QStringLiteral("False"));
    EXPECT_EQ(filas[0].NumeroDocumento, QString());
    EXPECT_EQ(filas[0].TentativaDeEnvio, QStringLiteral("2030-05-10 08:00:00"));
    EXPECT_EQ(filas[0].LogDeFalha, QStringLiteral("e1"));
    EXPECT_EQ(filas[0].LogDeFalha2, QString());
    // Both status columns are selected yet stay empty, because LOG_ERRO2 comes before them in
    // group 3 and is missing.
    EXPECT_EQ(filas[0].StatusTelcel1, QString());
    EXPECT_EQ(filas[0].StatusTelcel2, QString());

    // Group 1 without its first column: nothing of it is read.
    filas = utils.GetQueryResults(QStringLiteral("select z.id, z.codcli, c.nomcli, z.tempo, z.n_documento from "
                                                 "mensagens_zap z join clientes c on c.id = z.codcli"));
    ASSERT_EQ(filas.size(), 1);
    // N_DOCUMENTO is selected but ignored, because its group's first column, ENVIADO, is absent.
    EXPECT_EQ(filas[0].Enviado, QString());
    EXPECT_EQ(filas[0].NumeroDocumento, QString());
    // The recipient is still filled from customer 1 when every optional group is skipped.
    EXPECT_EQ(filas[0].Destinatario, QStringLiteral("551187654321"));
}

TEST_F(DmUtilsConsultasTest, WhatsappQueueRequiredColumnsAndEmptyResult)
{
    const QString sem = QStringLiteral(
        "select z.id, z.codcli, c.nomcli from mensagens_zap z join clientes c on c.id = z.codcli");
    // With no rows, the reader returns an empty list without checking columns. This select lacking
    // TEMPO therefore does not throw yet.
    EXPECT_TRUE(utils.GetQueryResults(sem).isEmpty());

    Enfileirar(QStringLiteral("mensagens_zap"), 1, QStringLiteral("1001"), QStringLiteral("10/05/2030"));
    EXPECT_THROW(utils.GetQueryResults(sem), TErro); // TEMPO missing
    // A select missing NOMCLI also throws TErro once a row exists.
    EXPECT_THROW(utils.GetQueryResults(QStringLiteral("select id, codcli, tempo from mensagens_zap")), TErro);
    // An unknown column fails in the database itself, which the test expects as TErroBanco.
    EXPECT_THROW(utils.GetQueryResults(QStringLiteral("select nada from mensagens_zap")), TErroBanco);
}

TEST_F(DmUtilsConsultasTest, RecipientsOfALongReadAreEachCustomersOwn)
{
    // 1,200 more customers with phones and addresses of every shape, and
    // reads of 3,000 rows naming them several times each.
    const QString numeros = QStringLiteral(
        "(with recursive d(i) as (select 0 from rdb$database union all select i + 1 from d where i < 59) "
        "select a.i * 60 + b.i as n from d a cross join d b)");
    db.Executar(
        QStringLiteral(
            "insert into clientes (id, nomcli, telcel, telcel2, email, situacao) select 1000 + n, 'CLIENTE ' || n, "
            "case mod(n, 4) when 0 then '629' || lpad(n, 8, '0') when 1 then '62' || lpad(n, 8, '0') when 2 then '' "
            "else '623' || lpad(n, 8, '0') end, case mod(n, 3) when 0 then '639' || lpad(n, 8, '0') when 1 then null "
            "else '63' || lpad(n, 8, '0') end, case when mod(n, 5) = 0 then null else 'c' || n || '@example.com' end, "
            "'1' from %1 where n < 1200")
            .arg(numeros));
    // Each reader pairs a queue select and its queue reader with the single-customer lookup that
    // should give the same recipient. Only the WhatsApp select carries tempo, which
    // GetQueryResults requires.
    const struct {
        QString ler;
        std::function<QList<TQueryBase>(const QString&)> fila;
        std::function<QString(const QString&)> individual;
    } leitores[] = {
        {"select n as id, %1 as codcli, 'x' as nomcli, 0 as tempo from %2 where n < 3000 order by n desc",
         [&](const QString& ASql) { return utils.GetQueryResults(ASql); },
         [&](const QString& AC) { return utils.GetNumeroDeTelefoneEnvio(AC); }},
        {"select n as id, %1 as codcli, 'x' as nomcli from %2 where n < 3000 order by n desc",
         [&](const QString& ASql) { return utils.GetQueryResultEmail(ASql); },
         [&](const QString& AC) { return utils.GetEmailEnvio(AC); }},
    };
    // Codes spread over the customers, among ones no customer has or that
    // are no numbers; and codes in sequence, a run of rows each.
    const QString codigos[] = {
        "case when mod(n, 97) = 0 then 'x' || n when mod(n, 89) = 0 then '99999' when mod(n, 83) = 0 then '4' "
        "else 1000 + mod(n * 7, 1200) end",
        "1000 + n / 3",
    };
    // The first code expression mixes existing customers, the sample customer 4 and codes with no
    // customer ('99999' or text). The second gives runs of three rows per customer; for example, n
    // = 0 to 2 all map to 1000.
    for (const QString& codigo : codigos) {
        for (const auto& leitor : leitores) {
            SCOPED_TRACE((codigo + " / " + leitor.ler).toStdString());
            // Rows arrive with ids 2999 down to 0, because both selects order by n descending.
            const QList<TQueryBase> filas = leitor.fila(leitor.ler.arg(codigo, numeros));
            ASSERT_EQ(filas.size(), 3000);
            QHash<QString, QString> esperados;
            int comDestinatario = 0;
            for (int i = 0; i < filas.size(); ++i) {
                const TQueryBase& fila = filas[i];
                ASSERT_EQ(fila.Id, QString::number(2999 - i));
                // Each distinct code is looked up individually once and cached. Every later row
                // with that code must then carry exactly that answer.
                if (!esperados.contains(fila.Codcli))
                    esperados.insert(fila.Codcli, leitor.individual(fila.Codcli));
                ASSERT_EQ(fila.Destinatario, esperados.value(fila.Codcli)) << "row " << fila.Id.toStdString();
                comDestinatario += !fila.Destinatario.isEmpty();
            }
            // At least 1000 distinct codes shows the reads reached most of the new customers.
            EXPECT_GE(esperados.size(), 1000);
            // Between 1500 and 3000 filled recipients shows both filled and empty recipients
            // occurred in one read.
            EXPECT_GT(comDestinatario, 1500);
            EXPECT_LT(comDestinatario, 3000);
        }
    }
}

TEST_F(DmUtilsConsultasTest, EmailQueueReadsGroupsOneAndTwoOnly)
{
    const QString id = Enfileirar(QStringLiteral("mensagens_email"), 2, QStringLiteral("2001"),
                                  QStringLiteral("10/05/2030"), QStringLiteral(", tentativa_de_envio"),
                                  QStringLiteral(", '2030-05-10 09:00:00'"));
    Enfileirar(QStringLiteral("mensagens_email"), 3, QStringLiteral("3001"), QStringLiteral("11/05/2030"));

    // The select also carries tempo, log_erro and status_telcel1. The e-mail reader still leaves
    // those fields empty because it reads only groups one and two.
    const QList<TQueryBase> filas = utils.GetQueryResultEmail(
        QStringLiteral("select e.id, e.codcli, c.nomcli, e.enviado, e.n_documento, e.tentativa_de_envio, "
                       "'5' as tempo, 'x' as log_erro, 'Sucesso' as status_telcel1 "
                       "from mensagens_email e join clientes c on c.id = e.codcli order by e.id"));
    ASSERT_EQ(filas.size(), 2);
    EXPECT_EQ(filas[0].Id, id);
    EXPECT_EQ(filas[0].Nomcli, QStringLiteral("JOÃO D'ÁVILA CONCEIÇÃO"));
    // Customer 2's recipient for e-mail is the joined address list that GetEmailEnvio gives for
    // that customer.
    EXPECT_EQ(filas[0].Destinatario, QStringLiteral("joao@example.com;financeiro@example.com"));
    EXPECT_EQ(filas[0].Enviado, QStringLiteral("False"));
    EXPECT_EQ(filas[0].NumeroDocumento, QStringLiteral("2001"));
    EXPECT_EQ(filas[0].TentativaDeEnvio, QStringLiteral("2030-05-10 09:00:00"));
    EXPECT_EQ(filas[0].Tempo, QString());
    EXPECT_EQ(filas[0].LogDeFalha, QString());
    EXPECT_EQ(filas[0].StatusTelcel1, QString());
    EXPECT_EQ(filas[1].Destinatario, QString()); // customer without an address

    const QList<TQueryBase> semGrupos = utils.GetQueryResultEmail(QStringLiteral(
        "select e.id, e.codcli, c.nomcli, e.enviado from mensagens_email e join clientes c on c.id = e.codcli"));
    ASSERT_EQ(semGrupos.size(), 2);
    // Only ENVIADO of group 1 is present, so Enviado is read and the later fields stay empty.
    EXPECT_EQ(semGrupos[0].Enviado, QStringLiteral("False"));
    EXPECT_EQ(semGrupos[0].NumeroDocumento, QString());
    EXPECT_EQ(semGrupos[0].TentativaDeEnvio, QString());

    // Without NOMCLI, the e-mail reader throws TErro just as the WhatsApp reader does.
    EXPECT_THROW(utils.GetQueryResultEmail(QStringLiteral("select id, codcli from mensagens_email")), TErro);
}

TEST_F(DmUtilsConsultasTest, CheckagemAndCobranca)
{
    const QString id = Enfileirar(QStringLiteral("mensagens_zap"), 1, QStringLiteral("1001"),
                                  QStringLiteral("10/05/2030"));

    // GetCheckagem reads ENVIADO and reads DESTINATARIO only when it is selected.
    TQueryCheckagem c = utils.GetCheckagem(QStringLiteral("select enviado from mensagens_zap where id = %1").arg(id));
    EXPECT_EQ(c.Enviado, QStringLiteral("False"));
    EXPECT_EQ(c.Destinatario, QString());
    c = utils.GetCheckagem(QStringLiteral("select z.enviado, c.email as destinatario from mensagens_zap z join "
                                          "clientes c on c.id = z.codcli where z.id = %1")
                               .arg(id));
    EXPECT_EQ(c.Destinatario, QStringLiteral("maria@example.com"));
    // A select that finds no row gives empty fields rather than an exception.
    c = utils.GetCheckagem(QStringLiteral("select enviado from mensagens_zap where id = -1"));
    EXPECT_EQ(c.Enviado, QString());
    // A select without ENVIADO throws TErro.
    EXPECT_THROW(utils.GetCheckagem(QStringLiteral("select codcli from mensagens_zap")), TErro);

    TQueryCobranca cob = utils.GetCobranca(
        QStringLiteral("select cobranca, tipo_da_cobranca from mensagens_zap where id = %1").arg(id));
    EXPECT_EQ(cob.Cobranca, QStringLiteral("10/05/2030"));
    EXPECT_EQ(cob.TipoDaCobranca, QStringLiteral("uma_por_vez"));
    // NomCli stays empty when the select does not carry it.
    EXPECT_EQ(cob.NomCli, QString());
    cob = utils.GetCobranca(QStringLiteral("select cobranca, tipo_da_cobranca from mensagens_zap where id = -1"));
    EXPECT_EQ(cob.Cobranca, QString());
    // A select without TIPO_DA_COBRANCA throws TErro.
    EXPECT_THROW(utils.GetCobranca(QStringLiteral("select cobranca from mensagens_zap")), TErro);
}

TEST_F(DmUtilsConsultasTest, DocumentNumberOfAQueueRow)
{
    const QString id = Enfileirar(QStringLiteral("mensagens_email"), 6, QStringLiteral("6001"),
                                  QStringLiteral("10/05/2030"));
    EXPECT_EQ(utils.GetNumeroDaPromissoria(id, QStringLiteral("mensagens_email")), QStringLiteral("6001"));
    // A queue id with no row gives an empty document number.
    EXPECT_EQ(utils.GetNumeroDaPromissoria(QStringLiteral("-1"), QStringLiteral("mensagens_email")), QString());
    EXPECT_EQ(utils.GetNumeroDaPromissoria(QStringLiteral("0 or 1=1"), QStringLiteral("mensagens_email")), QString());
    // A table argument with SQL text appended throws TErro instead of running.
    EXPECT_THROW(utils.GetNumeroDaPromissoria(id, QStringLiteral("mensagens_email where 1=1 --")), TErro);
}

TEST_F(DmUtilsConsultasTest, TypeableLineByDocumentNumber)
{
    EXPECT_EQ(utils.GetLinhaDigitavel(QStringLiteral("1001"), {}, {}).LinhaDigitavel,
              LinhaDigitavelDaAmostra(QStringLiteral("1001")));
    EXPECT_EQ(utils.GetLinhaDigitavel(QStringLiteral("3001"), {}, {}).LinhaDigitavel, QString()); // promissory note
    // A document number no title has gives an empty line.
    EXPECT_EQ(utils.GetLinhaDigitavel(QStringLiteral("9999"), {}, {}).LinhaDigitavel, QString());
    // A document number with SQL text appended finds no line.
    EXPECT_EQ(utils.GetLinhaDigitavel(QStringLiteral("1001' or '1'='1"), {}, {}).LinhaDigitavel, QString());

    // With no queue row, a shared number gives one of its installments' lines.
    const QString linha = utils.GetLinhaDigitavel(QStringLiteral("2001"), {}, {}).LinhaDigitavel;
    EXPECT_TRUE(linha == LinhaDigitavelDaAmostra(QStringLiteral("2001"), 1) ||
                linha == LinhaDigitavelDaAmostra(QStringLiteral("2001"), 2))
        << linha.toStdString();
}

TEST_F(DmUtilsConsultasTest, TypeableLineOfAQueueRowIsThatOfItsInstallment)
{
    for (const QString& tabela : {QStringLiteral("mensagens_zap"), QStringLiteral("mensagens_email")}) {
        SCOPED_TRACE(tabela.toStdString());
        // Each row's charge is the due date of one installment of 2001. That lets
        // GetLinhaDigitavel pick the line of that installment.
        const QString parcela1 = Enfileirar(tabela, 2, QStringLiteral("2001"), Vencimento(QStringLiteral("2001"), 1));
        const QString parcela2 = Enfileirar(tabela, 2, QStringLiteral("2001"), Vencimento(QStringLiteral("2001"), 2));
        EXPECT_EQ(utils.GetLinhaDigitavel(QString(), parcela1, tabela).LinhaDigitavel,
                  LinhaDigitavelDaAmostra(QStringLiteral("2001"), 1));
        EXPECT_EQ(utils.GetLinhaDigitavel(QString(), parcela2, tabela).LinhaDigitavel,
                  LinhaDigitavelDaAmostra(QStringLiteral("2001"), 2));

        // The row's document number wins over the one passed in.
        const QString outra = Enfileirar(tabela, 6, QStringLiteral("6001"), Vencimento(QStringLiteral("6001"), 1));
        EXPECT_EQ(utils.GetLinhaDigitavel(QStringLiteral("1001"), outra, tabela).LinhaDigitavel,
                  LinhaDigitavelDaAmostra(QStringLiteral("6001")));

        // A due date that no installment has any more: the customer's
        // document alone decides.
        const QString mudou = Enfileirar(tabela, 1, QStringLiteral("1001"), QStringLiteral("01/01/2001"));
        EXPECT_EQ(utils.GetLinhaDigitavel(QString(), mudou, tabela).LinhaDigitavel,
                  LinhaDigitavelDaAmostra(QStringLiteral("1001")));
    }
    // A queue id with no row gives no line, even with a valid document number passed in.
    EXPECT_EQ(utils.GetLinhaDigitavel(QStringLiteral("1001"), QStringLiteral("-1"), QStringLiteral("mensagens_zap"))
                  .LinhaDigitavel,
              QString());
    // A queue id with SQL text appended also gives no line.
    EXPECT_EQ(
        utils.GetLinhaDigitavel(QStringLiteral("1001"), QStringLiteral("1 or 1=1"), QStringLiteral("mensagens_zap"))
            .LinhaDigitavel,
        QString());
}

// Two customers' titles with one document number and one due date: each
// queue row gets its own customer's line, wherever it is read (the loops, the
// WhatsApp send and the panel's preview read it by the row).
TEST_F(DmUtilsConsultasTest, TypeableLineOfAQueueRowIsItsOwnCustomers)
{
    // Creates two customers, 10 and 11, whose titles share document 8001 and one due date.
    InserirDocumentoDeDoisClientes(db);
    for (const QString& tabela : {QStringLiteral("mensagens_zap"), QStringLiteral("mensagens_email")}) {
        SCOPED_TRACE(tabela.toStdString());
        const QString doCliente10 = EnfileirarTitulo(db, tabela, 10, QStringLiteral("8001"));
        const QString doCliente11 = EnfileirarTitulo(db, tabela, 11, QStringLiteral("8001"));
        EXPECT_EQ(utils.GetLinhaDigitavel(QStringLiteral("8001"), doCliente10, tabela).LinhaDigitavel,
                  LinhaDoCliente10);
        EXPECT_EQ(utils.GetLinhaDigitavel(QStringLiteral("8001"), doCliente11, tabela).LinhaDigitavel,
                  LinhaDoCliente11);
        // LinhaDaFila reads the same line straight from the queue row.
        EXPECT_EQ(utils.LinhaDaFila(doCliente11, tabela), LinhaDoCliente11);
    }
}

// A promissory note has an empty line; a row whose customer has no title
// with its document number has none at all, not another customer's.
TEST_F(DmUtilsConsultasTest, LineOfAQueueRowTellsAPromissoryNoteFromATitleThatIsGone)
{
    const QString tabela = QStringLiteral("mensagens_zap");
    // Customer 3's document 3001 is a promissory note, so its line is an empty text, not nullopt.
    EXPECT_EQ(utils.LinhaDaFila(Enfileirar(tabela, 3, QStringLiteral("3001"), Vencimento("3001", 1)), tabela),
              QString());
    // Customer 4's document 4001 also gives an empty text rather than nullopt.
    EXPECT_EQ(utils.LinhaDaFila(Enfileirar(tabela, 4, QStringLiteral("4001"), Vencimento("4001", 1)), tabela),
              QString());
    const QString deOutroCliente = Enfileirar(tabela, 1, QStringLiteral("2001"), Vencimento("2001", 1));
    // Document 2001 belongs to customer 2, so a row for customer 1 finds no title and gives
    // nullopt.
    EXPECT_EQ(utils.LinhaDaFila(deOutroCliente, tabela), std::nullopt);
    EXPECT_EQ(utils.GetLinhaDigitavel(QStringLiteral("2001"), deOutroCliente, tabela).LinhaDigitavel, QString());
    // A queue id with no row also gives nullopt.
    EXPECT_EQ(utils.LinhaDaFila(QStringLiteral("-1"), tabela), std::nullopt);
    // With codcli cleared, no customer can match, so the same row still gives nullopt.
    db.Executar(QStringLiteral("update mensagens_zap set codcli = null"));
    EXPECT_EQ(utils.LinhaDaFila(deOutroCliente, tabela), std::nullopt);
}

TEST_F(DmUtilsConsultasTest, ReadersFromSeveralThreadsAtOnce)
{
    const QString zap = Enfileirar(QStringLiteral("mensagens_zap"), 2, QStringLiteral("2001"),
                                   Vencimento(QStringLiteral("2001"), 2));
    const QString linhaDoZap = LinhaDigitavelDaAmostra(QStringLiteral("2001"), 2);
    Enfileirar(QStringLiteral("mensagens_zap"), 1, QStringLiteral("1001"), Vencimento(QStringLiteral("1001"), 1));
    Enfileirar(QStringLiteral("mensagens_email"), 2, QStringLiteral("2001"), Vencimento(QStringLiteral("2001"), 1));
    const QString filaZap = QStringLiteral(
        "select z.id, z.codcli, c.nomcli, z.tempo, z.enviado, z.n_documento from mensagens_zap z "
        "join clientes c on c.id = z.codcli order by z.id");
    const QString filaEmail = QStringLiteral(
        "select e.id, e.codcli, c.nomcli, e.enviado, e.n_documento from mensagens_email e "
        "join clientes c on c.id = e.codcli order by e.id");

    // Both counters are atomic because all seven workers update them concurrently.
    std::atomic<int> erros = 0;
    std::atomic<int> feitos = 0;
    auto conferir = [&](bool AOk) { AOk ? ++feitos : ++erros; };
    auto trabalho = [&](int AN) {
        for (int i = 0; i < 15; ++i) {
            try {
                // Each worker's offset shifts the rotation, so the workers start on different
                // readers and all four kinds overlap in time.
                switch ((AN + i) % 4) {
                case 0: {
                    const QList<TQueryBase> f = utils.GetQueryResults(filaZap);
                    // The queue rows belong to customers 2 and 1 in id order, and these are their
                    // expected phone recipients.
                    conferir(f.size() == 2 && f[0].Destinatario == QLatin1String("556299998888") &&
                             f[1].Destinatario == QLatin1String("551187654321"));
                    break;
                }
                case 1: {
                    const QList<TQueryBase> f = utils.GetQueryResultEmail(filaEmail);
                    conferir(f.size() == 1 &&
                             f[0].Destinatario == QLatin1String("joao@example.com;financeiro@example.com"));
                    break;
                }
                case 2:
                    conferir(utils.GetLinhaDigitavel({}, zap, QStringLiteral("mensagens_zap")).LinhaDigitavel ==
                             linhaDoZap);
                    break;
                default: conferir(utils.GetNumeroDeTelefoneEnvio(QStringLiteral("6")) == QLatin1String("556295554444"));
                }
            } catch (const std::exception&) {
                // Any exception is counted here instead of leaving the thread, where an uncaught
                // one would end the process.
                ++erros;
            }
        }
    };

    std::vector<std::thread> threads;
    for (int n = 0; n < 6; ++n)
        threads.emplace_back(trabalho, n);
    trabalho(6); // the main thread reads at the same time
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(erros.load(), 0);
    // Seven workers (six threads plus the main one) times fifteen calls each must all have
    // succeeded.
    EXPECT_EQ(feitos.load(), 7 * 15);
}
