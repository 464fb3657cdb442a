/*
 * Drives the collection screen's charge button against a test database and checks what it writes
 * to the WhatsApp and e-mail queue tables. The fixture counts panel refreshes through the
 * registered callback and seeds the delay generator. It reads each queue back as '|'-joined rows
 * ordered by id, so tests can compare both content and write order. Each test lists titles, ticks
 * rows and presses the button through FazerCobranca. It then checks the queues, the boxes recorded
 * by the scripted dialogs, the list and the refresh count. Tests that press more than once clear
 * the queues, the dialogs or the seed between presses, so each press is judged on its own.
 */
#include "TelaCobranca.h"

#include "collection/AtrasoDeEnvio.h"
#include "collection/AtualizacaoDosPaineis.h"
#include "data/TelaConexao.h"
#include "platform/TextoSql.h"
#include "support/ImpressaoQt.h"

#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// AvisoMostrado counts a box only when both this title and the text below match; the text keeps
// its CRLF line break.
const QString kTituloAviso = QStringLiteral("Acesse o Painel de Mensagens!");
const QString kTextoAviso = QStringLiteral(
    "Acesse o Painel de mensagens e inicie o Serviço de envio\r\ntanto dos e-mails, quanto das mensagens do Whatsapp!");

class QueuingTest : public TelaCobrancaTest {
protected:
    // Registers a callback that counts panel refreshes. It also seeds the delay generator with
    // 1234, so every drawn delay, and so every tempo in the expected rows, repeats from run to
    // run.
    QueuingTest()
    {
        RegistrarAtualizacaoDosPaineis([this] { ++atualizacoes; });
        SemearGeradorDeAtraso(1234);
    }
    // Registers an empty callback, so no refresh that comes after the fixture is gone reaches its
    // counter.
    ~QueuingTest() override { RegistrarAtualizacaoDosPaineis({}); }

    // Leaves exactly one delay range in the table. The delete runs first so the insert never adds
    // a second range beside an older one.
    void Delay(const QString& AInicio, const QString& AFim)
    {
        db.Executar(QStringLiteral("delete from delay_de_envio_zap"));
        db.Executar(QStringLiteral("insert into delay_de_envio_zap values ('%1', '%2')").arg(AInicio, AFim));
    }

    void FazerCobranca() { Botao("BotaoFazerCobranca")->click(); }

    // The rows of a queue as "codcli|cobranca|enviado|n_documento|tipo[|tempo|tempo_mensagem_base]", by id.
    QStringList Fila(const QString& ATabela)
    {
        // Only the WhatsApp queue has the two delay columns; e-mail rows end at the billing type.
        const bool zap = ATabela == QLatin1String("mensagens_zap");
        const TResultado r = db.Conexao().QryResult(
            QStringLiteral("select codcli, cobranca, enviado, n_documento, tipo_da_cobranca%1 from %2 order by id")
                .arg(zap ? QStringLiteral(", tempo, tempo_mensagem_base") : QString(), ATabela));
        QStringList linhas;
        for (const QStringList& l : r.Linhas())
            linhas << l.join(QLatin1Char('|'));
        return linhas;
    }
    QStringList Zap() { return Fila(QStringLiteral("mensagens_zap")); }
    QStringList Email() { return Fila(QStringLiteral("mensagens_email")); }

    // Each WhatsApp row's tempo and tempo_mensagem_base joined by '/', in write order, for tests
    // where only the drawn delays matter.
    QStringList Tempos()
    {
        const TResultado r = db.Conexao().QryResult(
            QStringLiteral("select tempo, tempo_mensagem_base from mensagens_zap order by id"));
        QStringList t;
        for (const QStringList& l : r.Linhas())
            t << l.join(QLatin1Char('/'));
        return t;
    }

    // True when any recorded box is a warning with the expected title, text and warning icon.
    // Other boxes are ignored, so tests that need the warning to be alone also check the box
    // count.
    bool AvisoMostrado()
    {
        for (const auto& c : dialogos.Caixas())
            if (c.tipo == TDialogosRoteirizados::TTipo::Aviso && c.titulo == kTituloAviso && c.texto == kTextoAviso &&
                c.icone == TTipoDialogo::Aviso)
                return true;
        return false;
    }

    // Counts calls of the panel refresh callback. In the tests below a completed press adds one,
    // and a guarded or failed press adds none.
    int atualizacoes = 0;
};

} // namespace

TEST_F(QueuingTest, TitlesDueBeforeTodayAreQueuedAsInvalidDate)
{
    // With a 10 to 10 range every draw is 10, and half of 10 gives the 5 seen in both delay
    // columns below.
    Delay(QStringLiteral("10"), QStringLiteral("10"));
    // Three installments of one document, due one day before today, today and one day after, as
    // the Dia offsets in the expected rows show.
    NovoTitulo(QStringLiteral("7001"), 1, QStringLiteral("MARIA DA SILVA SANTOS"), -1, 1);
    NovoTitulo(QStringLiteral("7001"), 1, QStringLiteral("MARIA DA SILVA SANTOS"), 0, 2);
    NovoTitulo(QStringLiteral("7001"), 1, QStringLiteral("MARIA DA SILVA SANTOS"), 1, 3);
    IncluirTodos(-1, 1);
    Marcar({QStringLiteral("7001")});
    FazerCobranca();

    // Compared as sets, so only content is checked here. The overdue title is marked Data Invalida
    // with no delay (0|0), and the other two wait 5.
    const QStringList zap = Zap();
    EXPECT_EQ(QSet<QString>(zap.begin(), zap.end()),
              (QSet<QString>{QStringLiteral("1|%1|Data Invalida|7001|uma_por_vez|0|0").arg(Dia(-1)),
                             QStringLiteral("1|%1|False|7001|uma_por_vez|5|5").arg(Dia(0)),
                             QStringLiteral("1|%1|False|7001|uma_por_vez|5|5").arg(Dia(1))}));
    const QStringList email = Email();
    EXPECT_EQ(QSet<QString>(email.begin(), email.end()),
              (QSet<QString>{QStringLiteral("1|%1|Data Invalida|7001|uma_por_vez").arg(Dia(-1)),
                             QStringLiteral("1|%1|False|7001|uma_por_vez").arg(Dia(0)),
                             QStringLiteral("1|%1|False|7001|uma_por_vez").arg(Dia(1))}));
    // Exactly one box, the warning, and no other message.
    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_TRUE(AvisoMostrado());
    // A completed press empties the list and refreshes the panels once.
    EXPECT_EQ(Lista()->topLevelItemCount(), 0);
    EXPECT_EQ(atualizacoes, 1);
}

TEST_F(QueuingTest, DelayIsHalfTheDrawRoundedToEven)
{
    // Each case gives a delay range and the set of halves allowed for it. A range that pins the
    // draw pins the half to one value.
    const struct {
        const char* inicio;
        const char* fim;
        std::set<int> metades;
    } casos[] = {
        {"10", "10", {5}}, {"5", "5", {2}},   {"7", "7", {4}},
        {"0", "1", {0}},   {"11", "10", {6}}, {"30", "10", {6, 7, 8, 9, 10, 11, 12, 13, 14}}, // t from 11 to 29
    };
    // Ties round to even: 5/2 = 2.5 gives 2, 7/2 = 3.5 gives 4 and 11/2 = 5.5 gives 6. For 30 to
    // 10 the draws 11 to 29 give halves from 5.5→6 up to 14.5→14.
    for (const auto& caso : casos) {
        // Emptied for each case, so the single row read back belongs to this case.
        db.Executar(QStringLiteral("delete from mensagens_zap"));
        Delay(QString::fromLatin1(caso.inicio), QString::fromLatin1(caso.fim));
        // One list row for customer 1 and document 1002; the assertion below requires that it
        // writes exactly one WhatsApp row.
        tela.AdicionarLinha(
            {QStringLiteral("1"), QStringLiteral("MARIA DA SILVA SANTOS"), QStringLiteral("1002"), {}, {}, {}});
        Marcar({QStringLiteral("1002")});
        FazerCobranca();
        const TResultado r = db.Conexao().QryResult(
            QStringLiteral("select tempo, tempo_mensagem_base, enviado from mensagens_zap"));
        // Streams the range so a failing case is named in the output.
        ASSERT_EQ(r.RecordCount(), 1) << caso.inicio << "-" << caso.fim;
        const int tempo = r.FieldByName(QStringLiteral("TEMPO")).toInt();
        // Both delay columns take the same half.
        EXPECT_EQ(r.FieldByName(QStringLiteral("TEMPO_MENSAGEM_BASE")).toInt(), tempo);
        EXPECT_TRUE(caso.metades.count(tempo)) << caso.inicio << "-" << caso.fim << ": " << tempo;
        // A title due today or later is queued as not yet sent.
        EXPECT_EQ(r.FieldByName(QStringLiteral("ENVIADO")), QStringLiteral("False"));
    }
}

TEST_F(QueuingTest, TitlesQueuedTogetherGetIndependentDelays)
{
    // A 0 to 1000 range leaves room for the eight draws to differ.
    Delay(QStringLiteral("0"), QStringLiteral("1000"));
    for (int parcela = 1; parcela <= 8; ++parcela)
        NovoTitulo(QStringLiteral("8001"), 1, QStringLiteral("MARIA DA SILVA SANTOS"), parcela, parcela);
    // Lists the document again, empties the WhatsApp queue, presses the button and returns the
    // eight tempo pairs in write order.
    const auto enfileirar = [&] {
        db.Executar(QStringLiteral("delete from mensagens_zap"));
        tela.AdicionarLinha(
            {QStringLiteral("1"), QStringLiteral("MARIA DA SILVA SANTOS"), QStringLiteral("8001"), {}, {}, {}});
        Marcar({QStringLiteral("8001")});
        FazerCobranca();
        return Tempos();
    };
    // The same seed before each press must give the same delays in the same order, so the draws
    // depend only on the seed and the titles.
    SemearGeradorDeAtraso(99);
    const QStringList primeira = enfileirar();
    ASSERT_EQ(primeira.size(), 8);
    // More than one distinct pair among the eight shows that each title draws its own delay rather
    // than one delay being shared per press.
    EXPECT_GT(QSet<QString>(primeira.begin(), primeira.end()).size(), 1);
    SemearGeradorDeAtraso(99);
    EXPECT_EQ(enfileirar(), primeira);
}

// A mixed selection: customers sharing a document number, installments
// stored out of order, overdue and paid ones, a name that sorts before the
// customer's own, a document ticked twice, one with no titles, a customer on
// the do-not-charge list, an unticked row. The rows written, their order and
// the delays drawn, in the order drawn, are those of a press that read each
// ticked row's titles with a statement of its own, whatever indexes the ERP
// keeps on its titles.
TEST_F(QueuingTest, MixedSelectionWritesEachTickedRowsTitlesInListOrderThenByName)
{
    Delay(QStringLiteral("0"), QStringLiteral("1000"));
    // Inserts one title straight into np. The number and name go through QuotedStr, so O'9 and the
    // names with quotes are stored as written. Every title has 4 installments in total, and the
    // status defaults to open ('A').
    const auto titulo = [&](const char* ANumero, int ACodcli, const QString& ANome, int AVencimento, int AParcela,
                            int AValor, const char* AStatus = "A") {
        db.Executar(QStringLiteral("insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) "
                                   "values (%1, %2, %3, CURRENT_DATE + %4, %5, %6, 4, '%7')")
                        .arg(QuotedStr(QString::fromUtf8(ANumero)))
                        .arg(ACodcli)
                        .arg(QuotedStr(ANome))
                        .arg(AVencimento)
                        .arg(AValor)
                        .arg(AParcela)
                        .arg(QString::fromLatin1(AStatus)));
    };
    const QString maria = QStringLiteral("MARIA DA SILVA SANTOS");
    // Customer 1's document 7001, stored out of installment order. The paid installment 4 (status
    // P) must never be queued.
    titulo("7001", 1, maria, 20, 3, 20);
    titulo("7001", 1, maria, -2, 1, 40);
    titulo("7001", 1, maria, 30, 4, 10, "P");
    titulo("7001", 1, maria, 0, 2, 30);
    // A second customer with the same document number 7001; only the list row naming customer 2
    // takes this title.
    titulo("7001", 2, QStringLiteral("JOÃO D'ÁVILA CONCEIÇÃO"), 9, 1, 50);
    titulo("7002", 6, QStringLiteral("CARLOS O'NEIL"), 4, 1, 60);
    titulo("7003", 4, QStringLiteral("ANA PAULA DOS REIS"), 6, 1, 70);
    // A second installment under the name ANA P. REIS, which sorts before ANA PAULA DOS REIS
    // because '.' sorts before 'A'. That is why 7003's title due in 12 days is written before its
    // title due in 6.
    titulo("7003", 4, QStringLiteral("ANA P. REIS"), 12, 2, 70);
    titulo("O'9", 5, QStringLiteral("CLIENTE INATIVO LTDA"), 8, 1, 80);
    // Customer 6 goes on the do-not-charge list, so the ticked 7002 row writes nothing.
    db.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (6)"));

    // List rows in screen order. Every row's name cell is X, so nothing expected can come from
    // that cell.
    const struct {
        const char* codcli;
        const char* documento;
        bool marcada;
    } linhas[] = {
        {"2", "7001", true}, {"1", "1001", false}, {"1", "7001", true}, {"3", "3001", true}, {"6", "7002", true},
        {"2", "2001", true}, {"4", "7003", true},  {"3", "3001", true}, {"5", "O'9", true},  {"1", "9999", true},
    };
    // codcli, days to the due date, document, then tempo and
    // tempo_mensagem_base as the seeded generator drew them.
    const QList<std::tuple<int, int, const char*, const char*>> esperados = {
        {2, 9, "7001", "|96|96"},    {1, -2, "7001", "|0|0"},     {1, 0, "7001", "|249|249"},
        {1, 20, "7001", "|311|311"}, {3, 3, "3001", "|409|409"},  {2, 5, "2001", "|219|219"},
        {2, 35, "2001", "|306|306"}, {4, 12, "7003", "|393|393"}, {4, 6, "7003", "|386|386"},
        {3, 3, "3001", "|390|390"},  {5, 8, "O'9", "|430|430"},
    };
    QStringList esperadoZap;
    QStringList esperadoEmail;
    // Each expected title becomes one e-mail row and one WhatsApp row that adds its two tempos.
    // Customer 1's 7001 gives the titles due in -2, 0 and 20 days (installments 1 to 3), while
    // installment 4 is paid. The twice-ticked 3001 appears twice, with different draws: 409, then
    // 390.
    for (const auto& [codcli, vencimento, documento, tempos] : esperados) {
        const QString linha = QStringLiteral("%1|%2|%3|%4|uma_por_vez")
                                  .arg(codcli)
                                  .arg(Dia(vencimento),
                                       vencimento < 0 ? QStringLiteral("Data Invalida") : QStringLiteral("False"),
                                       QString::fromLatin1(documento));
        esperadoZap << linha + QString::fromLatin1(tempos);
        esperadoEmail << linha;
    }

    // The indexes an ERP may keep on its titles; each case adds to the last.
    const char* indices[] = {nullptr, "create index np_numero on np (numero)",
                             "create index np_codcli_numero on np (codcli, numero)"};
    // Indexes are never dropped, so the third pass runs with both indexes in place.
    for (const char* indice : indices) {
        SCOPED_TRACE(indice ? indice : "no index");
        if (indice)
            db.Executar(QString::fromLatin1(indice));
        // Both queues are emptied and the seed is reset on each pass, so every pass must give the
        // very same rows and delays.
        db.Executar(QStringLiteral("delete from mensagens_zap"));
        db.Executar(QStringLiteral("delete from mensagens_email"));
        // Each row is appended and then ticked as the last item, so the list keeps the table's
        // order.
        for (const auto& l : linhas) {
            tela.AdicionarLinha(
                {QString::fromLatin1(l.codcli), QStringLiteral("X"), QString::fromUtf8(l.documento), {}, {}, {}});
            if (l.marcada)
                Lista()->topLevelItem(Lista()->topLevelItemCount() - 1)->setCheckState(0, Qt::Checked);
        }
        SemearGeradorDeAtraso(1234);
        FazerCobranca();
        EXPECT_EQ(Zap(), esperadoZap);
        EXPECT_EQ(Email(), esperadoEmail);
        // A completed press empties the list, which is why each pass adds its rows again.
        EXPECT_EQ(Lista()->topLevelItemCount(), 0);
    }
}

// Many ticked documents, of three customers: every title of each, in list
// order, the documents listed from the last to the first.
TEST_F(QueuingTest, ManyTickedDocumentsAreAllQueuedInListOrder)
{
    Delay(QStringLiteral("10"), QStringLiteral("10"));
    // 450 documents, each with two open installments due in 1 and 2 days. Customers cycle 1, 2, 3
    // by d mod 3, so d = 4 belongs to customer 2. The Firebird execute block inserts all of them
    // in one statement.
    constexpr int documentos = 450;
    db.Executar(QStringLiteral("execute block as declare d integer = 0; begin while (d < %1) do begin "
                               "insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) "
                               "values ('M' || :d, 1 + mod(:d, 3), 'X', CURRENT_DATE + 1, 10, 1, 2, 'A'); "
                               "insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) "
                               "values ('M' || :d, 1 + mod(:d, 3), 'X', CURRENT_DATE + 2, 10, 2, 2, 'A'); "
                               "d = d + 1; end end")
                    .arg(documentos));
    QStringList esperados;
    // The documents are listed from M449 down to M0, so the expected order is the reverse of
    // insertion. Each document adds its day-1 row and then its day-2 row.
    for (int d = documentos - 1; d >= 0; --d) {
        const QString codcli = QString::number(1 + d % 3);
        tela.AdicionarLinha({codcli, QStringLiteral("X"), QStringLiteral("M%1").arg(d), {}, {}, {}});
        Lista()->topLevelItem(Lista()->topLevelItemCount() - 1)->setCheckState(0, Qt::Checked);
        for (int dias : {1, 2})
            esperados << QStringLiteral("%1|%2|False|M%3|uma_por_vez").arg(codcli, Dia(dias)).arg(d);
    }
    FazerCobranca();
    EXPECT_EQ(Email(), esperados);
    // The WhatsApp rows are only counted; their tempos all come from the 10 to 10 range.
    EXPECT_EQ(Zap().size(), esperados.size());
    EXPECT_TRUE(AvisoMostrado());
}

// The engine parses each INSERT once a press, whatever the number of titles
// and documents: every row of a queue is written by the one statement
// prepared for it, with its values as parameters.
TEST_F(QueuingTest, EachQueuesInsertIsPreparedOncePerPress)
{
    Delay(QStringLiteral("10"), QStringLiteral("10"));
    db.Executar(QStringLiteral("create table comandos_vistos (fila varchar(10), comando integer, texto varchar(300))"));
    // Before every insert into its queue, each trigger records the id and text of this
    // connection's running statement (mon$state = 1) that starts with that queue's insert. The
    // autonomous transaction commits each record on its own.
    for (const char* fila : {"zap", "email"})
        db.Executar(QStringLiteral("create trigger ver_%1 for mensagens_%1 before insert as begin "
                                   "in autonomous transaction do insert into comandos_vistos "
                                   "select '%1', s.mon$statement_id, substring(s.mon$sql_text from 1 for 300) "
                                   "from mon$statements s where s.mon$attachment_id = current_connection "
                                   "and s.mon$state = 1 and s.mon$sql_text starting with 'insert into mensagens_%1'; "
                                   "end")
                        .arg(QLatin1String(fila)));
    IncluirTodos(-30, 60);
    Marcar({QStringLiteral("1001"), QStringLiteral("2001"), QStringLiteral("4001")});
    FazerCobranca();
    // Three ticked documents give four titles, and so four rows per queue.
    ASSERT_EQ(Email().size(), 4);

    for (const char* fila : {"zap", "email"}) {
        SCOPED_TRACE(fila);
        const QList<QStringList> vistos = db.Conexao().GetQueryResults(
            QStringLiteral("select comando, texto from comandos_vistos where fila = '%1'").arg(QLatin1String(fila)));
        // One log record for each inserted row.
        ASSERT_EQ(vistos.size(), 4);
        QSet<QString> comandos;
        for (const QStringList& visto : vistos) {
            comandos.insert(visto[0]);
            // The logged text holds placeholders rather than literal values.
            EXPECT_TRUE(visto[1].contains(QStringLiteral("values(?, ?, ?"))) << visto[1].toStdString();
        }
        // One statement id for all four rows means the insert was prepared once and run four
        // times.
        EXPECT_EQ(comandos.size(), 1);
    }
}

TEST_F(QueuingTest, OnlyTickedRowsAreQueuedAndTheListEmpties)
{
    IncluirTodos(-30, 60);
    Marcar({QStringLiteral("6001"), QStringLiteral("3001")});
    FazerCobranca();
    QStringList documentos;
    for (const QString& linha : Email())
        documentos << linha.section(QLatin1Char('|'), 3, 3);
    EXPECT_EQ(documentos, (QStringList{"6001", "3001"})); // list order
    EXPECT_EQ(Zap().size(), 2);
    EXPECT_EQ(Lista()->topLevelItemCount(), 0);
    EXPECT_TRUE(AvisoMostrado());
}

TEST_F(QueuingTest, PaidInstallmentsAreNotQueued)
{
    // A paid third installment of 2001, due in 10 days, which is inside the 0 to 10 period.
    NovoTitulo(QStringLiteral("2001"), 2, QStringLiteral("JOÃO D''ÁVILA CONCEIÇÃO"), 10, 3, QStringLiteral("P"));
    IncluirTodos(0, 10);
    Marcar({QStringLiteral("2001")});
    FazerCobranca();
    // Both open installments go, the one outside the period too.
    EXPECT_EQ(Zap().size(), 2);
    EXPECT_EQ(Email().size(), 2);
    // No row carries the paid title's due date.
    EXPECT_EQ(db.Valor(QStringLiteral("select count(*) from mensagens_zap where cobranca = '%1'").arg(Dia(10))),
              QStringLiteral("0"));
}

TEST_F(QueuingTest, OnlyTheRowsOwnCustomerIsQueued)
{
    // Customer 4 also holds a document 1002. The listed row shows customer 4, and only that
    // customer's title is queued, not customer 1's.
    NovoTitulo(QStringLiteral("1002"), 4, QStringLiteral("ANA PAULA DOS REIS"), 1, 1);
    IncluirTodos(0, 1);
    ASSERT_EQ(Linha(QStringLiteral("1002"))->text(0), QStringLiteral("4"));
    Marcar({QStringLiteral("1002")});
    FazerCobranca();
    EXPECT_EQ(Email(), QStringList{QStringLiteral("4|%1|False|1002|uma_por_vez").arg(Dia(1))});
}

TEST_F(QueuingTest, CustomerPutOnDoNotChargeAfterListingIsNotQueued)
{
    IncluirTodos(-30, 60);
    // Added after the list was built, so the do-not-charge check happens when the button is
    // pressed.
    db.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (6)"));
    Marcar({QStringLiteral("6001"), QStringLiteral("3001")});
    FazerCobranca();
    EXPECT_EQ(Email(), QStringList{QStringLiteral("3|%1|False|3001|uma_por_vez").arg(Dia(3))});
    EXPECT_TRUE(AvisoMostrado());
}

TEST_F(QueuingTest, NothingTickedAsksForTicks)
{
    // The first press has an empty list and the second has six unticked rows; both stop at the
    // same guard.
    FazerCobranca();
    IncluirTodos(-30, 60);
    FazerCobranca();
    const QString guarda = QStringLiteral("Selecione com ☑ os Clientes antes de fazer a cobrança!");
    EXPECT_EQ(dialogos.Textos(), (QStringList{guarda, guarda}));
    EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Mensagem);
    EXPECT_TRUE(Zap().isEmpty());
    EXPECT_EQ(Lista()->topLevelItemCount(), 6);
    // Neither press refreshes the panels.
    EXPECT_EQ(atualizacoes, 0);
}

TEST_F(QueuingTest, QuotesInListTextsCannotChangeTheStatements)
{
    // A document number holding SQL text. It matches no title, so nothing is queued.
    tela.AdicionarLinha({QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("1002' or '1' = '1"), {}, {}, {}});
    Marcar({QStringLiteral("1002' or '1' = '1")});
    FazerCobranca();
    EXPECT_TRUE(Zap().isEmpty());
    EXPECT_TRUE(Email().isEmpty());
    EXPECT_TRUE(AvisoMostrado()); // a document without titles still ends normally

    // A quote in a stored document number goes into the rows unchanged.
    dialogos.Limpar();
    // The list row reads O'1 and so does the expected row, so the title stored here has a single
    // quote in its number.
    NovoTitulo(QStringLiteral("O''1"), 1, QStringLiteral("MARIA DA SILVA SANTOS"), 2, 1);
    tela.AdicionarLinha({QStringLiteral("1"), QStringLiteral("MARIA"), QStringLiteral("O'1"), {}, {}, {}});
    Marcar({QStringLiteral("O'1")});
    FazerCobranca();
    EXPECT_EQ(Email(), QStringList{QStringLiteral("1|%1|False|O'1|uma_por_vez").arg(Dia(2))});
}

TEST_F(QueuingTest, ErrorPartWayUnticksWhatWasQueuedAndASecondPressQueuesTheRest)
{
    // 1001 is overdue and needs no delay; 2001 has two titles, due in 5 and
    // in 35 days; 3001 is due in 3 days.
    const struct {
        const char* nome;
        // Breaks the database before the first press.
        std::function<void()> quebrar;
        // Mends the database before the second press.
        std::function<void()> consertar;
        // Text the error box must contain, compared without regard to case.
        QString erro;
    } casos[] = {
        {"no delay range for the second row", [&] { db.Executar(QStringLiteral("delete from delay_de_envio_zap")); },
         [&] { Delay(QStringLiteral("10"), QStringLiteral("10")); },
         QStringLiteral("'' não é um valor inteiro válido")},
        // The second title's e-mail row fails after its WhatsApp row and the
        // first title's rows were written.
        {"e-mail row of the second row's second title",
         [&] {
             // Fails only the e-mail insert of the title due in 35 days, which is 2001's second
             // installment.
             db.Executar(QStringLiteral("create trigger falhar for mensagens_email before insert as begin "
                                        "if (new.cobranca = '%1') then new.codcli = 1 / 0; end")
                             .arg(Dia(35)));
         },
         [&] { db.Executar(QStringLiteral("drop trigger falhar")); }, QStringLiteral("divide by zero")},
    };
    // Reduces rows to 'due date/document' and sorts them, so the second press is checked for
    // content and count, not order.
    const auto titulos = [](const QStringList& AFila) {
        QStringList t;
        for (const QString& linha : AFila)
            t << linha.section(QLatin1Char('|'), 1, 1) + QLatin1Char('/') + linha.section(QLatin1Char('|'), 3, 3);
        std::sort(t.begin(), t.end());
        return t;
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        db.Executar(QStringLiteral("delete from mensagens_zap"));
        db.Executar(QStringLiteral("delete from mensagens_email"));
        dialogos.Limpar();
        atualizacoes = 0;
        // Restores the range for each case, since the first case deletes it.
        Delay(QStringLiteral("10"), QStringLiteral("10"));
        caso.quebrar();
        for (const auto& [codcli, documento] : {std::pair{"1", "1001"}, std::pair{"2", "2001"}, std::pair{"3", "3001"}})
            tela.AdicionarLinha(
                {QString::fromLatin1(codcli), QStringLiteral("X"), QString::fromLatin1(documento), {}, {}, {}});
        Marcar({QStringLiteral("1001"), QStringLiteral("2001"), QStringLiteral("3001")});
        FazerCobranca();

        // Only the first row's title, both of its rows; the list keeps its
        // rows and the rows not queued keep their ticks.
        EXPECT_EQ(Zap(), QStringList{QStringLiteral("1|%1|Data Invalida|1001|uma_por_vez|0|0").arg(Dia(-10))});
        EXPECT_EQ(Email(), QStringList{QStringLiteral("1|%1|Data Invalida|1001|uma_por_vez").arg(Dia(-10))});
        ASSERT_EQ(dialogos.Caixas().size(), 1);
        EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
        const QString texto = dialogos.Caixas()[0].texto;
        EXPECT_TRUE(texto.contains(caso.erro, Qt::CaseInsensitive)) << texto.toStdString();
        // The message ends by counting the titles queued before the error.
        EXPECT_TRUE(
            texto.endsWith(QStringLiteral("\r\n\r\n1 título foi enfileirado antes do erro e desmarcado na lista.")))
            << texto.toStdString();
        EXPECT_EQ(Documentos(), (QStringList{"1001", "2001", "3001"}));
        // Only the row that was queued loses its tick, so the second press skips it.
        EXPECT_EQ(Linha(QStringLiteral("1001"))->checkState(0), Qt::Unchecked);
        EXPECT_EQ(Linha(QStringLiteral("2001"))->checkState(0), Qt::Checked);
        EXPECT_EQ(Linha(QStringLiteral("3001"))->checkState(0), Qt::Checked);
        // A failed press does not refresh the panels.
        EXPECT_EQ(atualizacoes, 0);

        // Pressed again once mended: each title once, with both its rows.
        caso.consertar();
        dialogos.Limpar();
        FazerCobranca();
        const QStringList esperados = titulos(
            {QStringLiteral("|%1||1001").arg(Dia(-10)), QStringLiteral("|%1||2001").arg(Dia(5)),
             QStringLiteral("|%1||2001").arg(Dia(35)), QStringLiteral("|%1||3001").arg(Dia(3))});
        // 1001 is not queued again because it was unticked; only 2001 and 3001 are added.
        EXPECT_EQ(titulos(Zap()), esperados);
        EXPECT_EQ(titulos(Email()), esperados);
        EXPECT_TRUE(AvisoMostrado());
        EXPECT_EQ(Lista()->topLevelItemCount(), 0);
        EXPECT_EQ(atualizacoes, 1);
    }
}

TEST_F(QueuingTest, ErrorBeforeAnyTitleSaysNoneWasQueued)
{
    // With no delay range, 1002, which is due today and needs a delay, fails as the first title.
    db.Executar(QStringLiteral("delete from delay_de_envio_zap"));
    IncluirTodos(0, 0);
    Marcar({QStringLiteral("1002")});
    FazerCobranca();
    EXPECT_EQ(dialogos.Textos(),
              QStringList{QStringLiteral("'' não é um valor inteiro válido\r\n\r\nNenhum título foi enfileirado.")});
    // Nothing was queued, so the row keeps its tick.
    EXPECT_EQ(Linha(QStringLiteral("1002"))->checkState(0), Qt::Checked);
    EXPECT_TRUE(Zap().isEmpty());
}

TEST_F(QueuingTest, OnlyTheFirstCellCanBeEditedAndTheQueuingReadsNoCell)
{
    IncluirTodos(0, 0);
    QTreeWidgetItem* item = Linha(QStringLiteral("1002"));
    ASSERT_NE(item, nullptr);
    // Double-clicks each cell and types over it, as an operator would.
    const auto editar = [&](int AColuna, const QString& ATexto) {
        Lista()->scrollToItem(item);
        const QRect celula = Lista()->visualRect(Lista()->model()->index(0, AColuna));
        // A quarter of the width right of centre, so in column 0 the click lands on the text and
        // not on the check box at the cell's left.
        const QPoint ponto = celula.center() + QPoint(celula.width() / 4, 0);
        QTest::mouseClick(Lista()->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(Lista()->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseRelease(Lista()->viewport(), Qt::LeftButton, {}, ponto);
        // The open editor is the visible line edit among the viewport's children; if none is
        // visible, the cell is not editable.
        const QList<QLineEdit*> editores = Lista()->viewport()->findChildren<QLineEdit*>();
        const auto aberto = std::find_if(editores.begin(), editores.end(),
                                         [](QLineEdit* AE) { return AE->isVisible(); });
        if (aberto == editores.end())
            return false;
        QLineEdit* editor = *aberto;
        editor->selectAll();
        QTest::keyClicks(editor, ATexto);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits on the next pass of the event loop.
        QCoreApplication::processEvents();
        return true;
    };
    // Columns 1 to 4 must refuse edits.
    for (int coluna = 1; coluna < 5; ++coluna)
        EXPECT_FALSE(editar(coluna, QStringLiteral("3001"))) << coluna;
    EXPECT_EQ(item->text(2), QStringLiteral("1002"));
    // Enter ends the edit and leaves the tick alone.
    EXPECT_TRUE(editar(0, QStringLiteral("3")));
    EXPECT_EQ(item->text(0), QStringLiteral("3"));
    EXPECT_EQ(item->checkState(0), Qt::Unchecked);

    // What was listed is queued: customer 1's document 1002.
    item->setCheckState(0, Qt::Checked);
    FazerCobranca();
    // The queued row still names customer 1, although column 0 now reads 3.
    EXPECT_EQ(Email(), QStringList{QStringLiteral("1|%1|False|1002|uma_por_vez").arg(Dia(0))});
    EXPECT_TRUE(AvisoMostrado());
}
