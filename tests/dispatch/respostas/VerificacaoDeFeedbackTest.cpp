/*
 * Drives the WhatsApp feedback-check screen end to end against a scripted fake gateway, a fixture
 * database and recorded dialog boxes. Each test inserts sent rows, sets the chat the gateway
 * returns for each phone, types a date and presses the check button, then reads back the stored
 * outcome per row, the memo, the log file, the label and the boxes. The gateway handler runs off
 * the test thread, so the per-phone answers and gates sit behind a mutex, and a gate can hold one
 * phone's answer to catch the run mid-way. Helpers build gateway records newest first, as the
 * gateway lists them.
 */
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "dispatch/respostas/TelaFeedbackCobrancasWhatsapp.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/Esperar.h"
#include "support/FilhosDaJanela.h"
#include "support/GatewayDeTeste.h"
#include "support/ImpressaoQt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <source_location>
#include <thread>

namespace {

// The check date as the operator types it (dd/MM/yyyy); DiaNoBanco is the same day as the send
// timestamps are stored.
const QString Dia = "10/05/2024";
const QString DiaNoBanco = "2024-05-10";
// Every findMessages request path is expected to end with this segment (checked in the row-order
// test).
const QString Instancia = "556299990000-1234";
const QString TodosVerificados = "Todos os Feedbacks já foram verificados!";
const QString Pausada = "Verificação Pausada...";

// The closing line of a run that left phones without an outcome; AQuantos counts phones, not rows
// (two rows over three phones give 3).
QString NaoVerificados(int AQuantos)
{
    return QString("%1 cliente(s) não puderam ser verificados; verifique novamente mais tarde.").arg(AQuantos);
}

// The phones of the fixture's customers, in gateway form.
const QString TelJoao = "556299998888";   // customer 2, one phone
// Customer 3 has no usable phone, so it is never asked for.
const QString TelCarlos = "556295554444"; // customer 6, one phone
const QString TelAna1 = "556288887777";   // customer 4, two phones
const QString TelAna2 = "556277776666";

// A plain text record as the gateway lists it; a null or missing text still reaches the
// classifier.
QJsonObject Texto(const QString& ATexto)
{
    return {{"messageType", "conversation"}, {"message", QJsonObject{{"conversation", ATexto}}}};
}

// A non-text record with an empty body, used for images, stickers and audio, which count as
// invalid replies.
QJsonObject DoTipo(const QString& ATipo)
{
    return {{"messageType", ATipo}, {"message", QJsonObject{}}};
}

// The boleto record; a chat without one ends as SemResposta1, and one that is the newest record
// gets no outcome.
QJsonObject Documento()
{
    return {{"messageType", "documentMessage"},
            {"message", QJsonObject{{"documentMessage", QJsonObject{{"fileName", "CLIENTE.pdf"}}}}}};
}

// A collection as it is sent (text, typeable line, boleto, survey), listed
// newest first as the gateway does, under what the customer wrote after it.
QJsonArray Cobranca(QJsonArray ADepois = {})
{
    // Appends the four sent records after ADepois, so the customer's replies stay at the front:
    // Cobranca({Texto("0")}) gives five records with "0" first and the greeting last.
    for (const QJsonObject& r :
         {Texto("Responda 0 para não receber mais."), Documento(),
          Texto("75691.00000 00000.000000 00000.000000 1 00000000000000"), Texto("Olá, sua parcela vence em breve.")})
        ADepois.append(r);
    return ADepois;
}

// An earlier chat below a later one.
QJsonArray Juntar(QJsonArray ANovos, const QJsonArray& AAntigos)
{
    // Keeps ANovos at the front so the later chat is read first; in "the newest boleto counts" a 0
    // after the newer boleto wins over a 1 after the older one.
    for (const QJsonValue& r : AAntigos)
        ANovos.append(r);
    return ANovos;
}

// Wraps the records as {"messages":{"total":n,"records":[...]}} with total equal to the record
// count, the only body shape the cases treat as well formed.
QByteArray Registros(const QJsonArray& ARegistros)
{
    return QJsonDocument(QJsonObject{{"messages", QJsonObject{{"total", ARegistros.size()}, {"records", ARegistros}}}})
        .toJson(QJsonDocument::Compact);
}

// Holds a gateway answer until the test lets it go.
class TPortao {
public:
    // Blocks the gateway thread until Liberar, or at most 20 seconds so a test that never releases
    // cannot hang the suite; the predicate also covers a Liberar that came before the wait.
    void Esperar()
    {
        std::unique_lock trava(m_mutex);
        m_aberto.wait_for(trava, std::chrono::seconds(20), [this] { return m_liberado; });
    }
    // Sets the flag under the lock before notifying so a waiter cannot miss it; the flag is never
    // reset, so each gate opens once and stays open.
    void Liberar()
    {
        std::lock_guard trava(m_mutex);
        m_liberado = true;
        m_aberto.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_aberto;
    bool m_liberado = false;
};

// One feedback screen per test, opened in SetUp over the fixture database with a WhatsApp instance
// row in place.
class FeedbackCheckTest : public ::testing::Test {
protected:
    // dtmUtils must point at the fixture's utils before the screen opens; the findMessages handler
    // is registered before the first run so every phone gets the answer the test set, or an empty
    // chat.
    void SetUp() override
    {
        dtmUtils = &utils;
        db.Executar("insert into numero_zap values ('62999990000', '1234')");
        gateway.Responder("POST", "/chat/findMessages/.*",
                          [this](const TFakeGateway::TRequisicao& AR) { return Conversa(AR); });
        AbrirTela();
    }
    // Deleting the screen first lets its destructor stop a run, EsperarTarefas then drains what is
    // left, and only after that is dtmUtils cleared, since the run may still use it; delete is a
    // no-op when a test already closed the screen and the global is null.
    void TearDown() override
    {
        delete frmTelaFeedbackCobrancasWhatsapp;
        EsperarTarefas();
        dtmUtils = nullptr;
    }

    // Opening the screen starts LOG_FEEDBACK.txt afresh (the row-order test reads it empty after
    // reopening) and reports a log file that cannot be written.
    void AbrirTela()
    {
        frmTelaFeedbackCobrancasWhatsapp = new TfrmTelaFeedbackCobrancasWhatsapp();
        Tela().resize(1008, 646);
        Tela().show();
    }
    TfrmTelaFeedbackCobrancasWhatsapp& Tela() { return *frmTelaFeedbackCobrancasWhatsapp; }

    // A WhatsApp row as the send loop leaves it.
    void Enviada(int AId, int ACodcli, const QString& AQuando = DiaNoBanco + " 14:05:09",
                 const QString& AEnviado = "True", const QString& AAceita = "null")
    {
        // tentativa_de_envio holds AQuando, the send time the run filters on by day; AAceita goes
        // into the SQL unquoted, so "null" stores NULL and a text outcome must bring its own
        // quotes, as "'SemResposta1'". The document number is codcli*1000+1, e.g. 2001 for
        // customer 2.
        db.Executar(QString("insert into mensagens_zap (id, codcli, cobranca, tempo, tempo_mensagem_base, enviado, "
                            "tipo_da_cobranca, n_documento, tentativa_de_envio, aceita_receber_cobrancas) values "
                            "(%1, %2, '20/05/2024', 0, 0, '%3', 'uma_por_vez', '%4', '%5', %6)")
                        .arg(AId)
                        .arg(ACodcli)
                        .arg(AEnviado)
                        .arg(ACodcli * 1000 + 1)
                        .arg(AQuando, AAceita));
    }
    QString Resultado(int AId)
    {
        // The tests compare a row without an outcome with "".
        return db.Valor(QString("select aceita_receber_cobrancas from mensagens_zap where id = %1").arg(AId));
    }

    // The chat the gateway gives for a phone (its find-messages answer).
    void Conversa(const QString& ATelefone, const QJsonArray& ARegistros)
    {
        // Wraps the records in a 200 answer.
        Conversa(ATelefone, TFakeGateway::Json(200, Registros(ARegistros)));
    }
    void Conversa(const QString& ATelefone, TFakeGateway::TResposta AResposta)
    {
        // The hash is read on the gateway's thread, hence the lock; a later call for the same
        // phone replaces its answer, which the case loop relies on.
        std::lock_guard trava(m_mutex);
        m_conversas.insert(ATelefone, AResposta);
    }
    // The answer for that phone waits for the gate.
    void Segurar(const QString& ATelefone, TPortao& APortao)
    {
        std::lock_guard trava(m_mutex);
        // The gate is not owned: it must stay alive while the screen may still ask for that phone.
        m_portoes.insert(ATelefone, &APortao);
    }
    static QString TelefoneDoCorpo(const TFakeGateway::TRequisicao& AR)
    {
        // Takes the phone from where.key.remoteJid, cutting at '@', so a jid like 556299998888@x
        // gives 556299998888.
        return AR.Json["where"]["key"]["remoteJid"].toString().section('@', 0, 0);
    }
    TFakeGateway::TResposta Conversa(const TFakeGateway::TRequisicao& AR)
    {
        const QString telefone = TelefoneDoCorpo(AR);
        TPortao* portao = nullptr;
        // A phone with no answer set gets a 200 with no records, which classifies as SemResposta1.
        TFakeGateway::TResposta resposta = TFakeGateway::Json(200, Registros({}));
        {
            std::lock_guard trava(m_mutex);
            portao = m_portoes.value(telefone);
            resposta = m_conversas.value(telefone, resposta);
        }
        // The wait happens after the lock is dropped, so the test thread can still set answers
        // while this phone is held.
        if (portao)
            portao->Esperar();
        return resposta;
    }
    // The phones asked for, in order.
    QStringList Consultados()
    {
        // In the order the gateway recorded them, across every run of the test, which is how the
        // later runs show what was asked again.
        QStringList t;
        for (const auto& r : gateway.Requisicoes("POST", "/chat/findMessages/.*"))
            t << TelefoneDoCorpo(r);
        return t;
    }

    // Types the date and presses the button, as the operator does.
    void Clicar(const QString& AData = Dia)
    {
        // While a run is going the same button pauses it; the date is still checked first.
        Filho<QLineEdit>(Tela(), "DataLog").setText(AData);
        Filho<QPushButton>(Tela(), "BotaoVerificarFeedback").click();
    }
    // Serves the run's main-thread steps until it has ended, then lets the
    // posted work (boxes shown without waiting) run.
    void AguardarFim(std::source_location ALocal = std::source_location::current())
    {
        // Returns once no task of the screen is active; the extra event passes let boxes posted
        // without waiting appear before the checks.
        ASSERT_TRUE(EsperarAte([this] { return Tela().TarefasAtivas() == 0; }, "the run to end", PrazoDeEspera,
                               ALocal));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    void Verificar(const QString& AData = Dia)
    {
        // A whole run: click, then wait for its end.
        Clicar(AData);
        AguardarFim();
    }
    void ProcessarPor(int AMs)
    {
        QElapsedTimer t;
        t.start();
        // Keeps the event loop turning for AMs so timers such as the label animation get to fire.
        while (t.elapsed() < AMs)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QByteArray Log()
    {
        // Reads the raw bytes, so the Windows-1252 encoding and CRLF endings are compared as
        // written; a file that cannot be opened fails the check and reads as empty.
        QFile f(QDir(db.Pasta()).filePath("LOG_FEEDBACK.txt"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QString Memo() { return Filho<QPlainTextEdit>(Tela(), "MemoLogs").toPlainText(); }

    TBancoDeTeste db;
    TdtmUtils utils;
    // Answers the screen's boxes and records their type and text.
    TDialogosRoteirizados dialogos;
    TGatewayDeTeste gateway;

    // Guards m_conversas and m_portoes, shared between the test thread and the gateway handler.
    std::mutex m_mutex;
    QHash<QString, TFakeGateway::TResposta> m_conversas;
    QHash<QString, TPortao*> m_portoes;
};

QString LinhaSemResposta(const QString& ACodcli, const QString& ATel)
{
    // The expected memo lines must match character for character, including the differing cases of
    // Telcel, TelCel and TELCEL and the bars round the phone in the invalid-reply line.
    return QString("O cliente nº: |%1|  Telcel: %2 não respondeu a mensagem.").arg(ACodcli, ATel);
}
QString LinhaInvalida(const QString& ACodcli, const QString& ATel)
{
    return QString("O CLIENTE Nº: |%1|  TELCEL: |%2| DIGITOU UMA RESPOSTA INVÁLIDA, VERIFIQUE MANUALMENTE!")
        .arg(ACodcli, ATel);
}
QString LinhaRecusou(const QString& ACodcli, const QString& ATel)
{
    return QString("O cliente nº: |%1|  TelCel: %2 NÃO deseja mais receber as mensagens de cobrança.")
        .arg(ACodcli, ATel);
}

// --- classification ----------------------------------------------------------

struct TCasoDeConversa {
    // Shown by SCOPED_TRACE for the case that failed.
    const char* nome;
    TFakeGateway::TResposta resposta;
    // Stored for the phone; empty: the phone stays without an outcome.
    QString resultado;
};

// ok wraps records in a 200 answer and bruto sends a raw body with 200. As the cases show, the
// first record above the survey decides: "0" with blanks trimmed refuses (False), anything else is
// invalid, nothing is SemResposta; the HTTP status is ignored, and a body or record of the wrong
// shape leaves the phone without an outcome.
QList<TCasoDeConversa> CasosDeConversa()
{
    const auto ok = [](const QJsonArray& ARegistros) { return TFakeGateway::Json(200, Registros(ARegistros)); };
    const auto bruto = [](const QByteArray& ACorpo) { return TFakeGateway::Json(200, ACorpo); };
    return {
        {"empty chat", ok({}), "SemResposta1"},
        {"no boleto in the chat", ok({Texto("0"), Texto("Bom dia")}), "SemResposta1"},
        {"only the survey after the boleto", ok(Cobranca()), "SemResposta1"},
        {"boleto is the newest record", ok({Documento(), Texto("linha"), Texto("cobrança")}), ""},
        {"reply 0", ok(Cobranca({Texto("0")})), "False1"},
        {"reply 0 among blanks", ok(Cobranca({Texto("   0  ")})), "False1"},
        {"later messages do not count", ok(Cobranca({Texto("obrigado"), Texto(" 0")})), "False1"},
        {"the newest boleto counts", ok(Juntar(Cobranca({Texto("0")}), Cobranca({Texto("1")}))), "False1"},
        {"status is not looked at", TFakeGateway::Json(500, Registros(Cobranca({Texto("0")}))), "False1"},
        {"letter O", ok(Cobranca({Texto("O")})), "RespostaInvalida1"},
        {"upper case word", ok(Cobranca({Texto("NÃO")})), "RespostaInvalida1"},
        {"two zeros", ok(Cobranca({Texto("00")})), "RespostaInvalida1"},
        {"0 and a line break", ok(Cobranca({Texto("0\n")})), "RespostaInvalida1"},
        {"a null text",
         ok(Cobranca({QJsonObject{{"messageType", "conversation"},
                                  {"message", QJsonObject{{"conversation", QJsonValue()}}}}})),
         "RespostaInvalida1"},
        {"an image", ok(Cobranca({DoTipo("imageMessage")})), "RespostaInvalida1"},
        {"a sticker", ok(Cobranca({DoTipo("stickerMessage")})), "RespostaInvalida1"},
        {"not JSON", bruto("<html>Bad Gateway</html>"), ""},
        {"a JSON array", bruto("[]"), ""},
        {"no messages", TFakeGateway::Json(404, R"({"error":"Not Found"})"), ""},
        {"no records", bruto(R"({"messages":{"total":0}})"), ""},
        {"records not a list", bruto(R"({"messages":{"records":{}}})"), ""},
        {"a record that is not an object", ok({QJsonValue("0"), Documento()}), ""},
        {"a record without its type", ok(Cobranca({QJsonObject{{"message", QJsonObject{}}}})), ""},
        {"a reply without its text", ok(Cobranca({QJsonObject{{"messageType", "conversation"}}})), ""},
    };
}

} // namespace

// A phone left without an outcome is counted: the run ends with that count
// instead of saying that everything was checked.
TEST_F(FeedbackCheckTest, ClassifiesEachChatAndGoesOnWhateverTheGatewayAnswered)
{
    // The memo line for customer 2 under each outcome code; the trailing 1 is the phone's position
    // within the customer.
    const QHash<QString, QString> linhas = {{"SemResposta1", LinhaSemResposta("2", TelJoao)},
                                            {"RespostaInvalida1", LinhaInvalida("2", TelJoao)},
                                            {"False1", LinhaRecusou("2", TelJoao)}};
    // Customer 6 always refuses, showing the run goes on after whatever customer 2's chat was.
    Conversa(TelCarlos, Cobranca({Texto("0")}));
    int id = 0;
    for (const TCasoDeConversa& caso : CasosDeConversa()) {
        SCOPED_TRACE(caso.nome);
        // Each case on rows of a day of its own.
        const QDate dia = QDate(2024, 5, 1).addDays(id / 2);
        // With id read before the increments, case k uses day May 1 + k (rows 1 and 2 on the 1st,
        // 3 and 4 on the 2nd), so earlier rows are outside the day checked; the one-second gap
        // puts customer 2's row first.
        Enviada(++id, 2, dia.toString("yyyy-MM-dd") + " 09:00:00");
        Enviada(++id, 6, dia.toString("yyyy-MM-dd") + " 09:00:01");
        Conversa(TelJoao, caso.resposta);
        Verificar(dia.toString("dd/MM/yyyy"));

        // id - 1 is customer 2's row, id customer 6's.
        EXPECT_EQ(Resultado(id - 1), caso.resultado);
        EXPECT_EQ(Resultado(id), "False1") << "the next row is checked all the same";
        // A phone left without an outcome adds a blank line and the count at the end of memo, log
        // and label, yet raises no box, unlike a run where no phone could be checked.
        if (caso.resultado.isEmpty()) {
            EXPECT_EQ(Memo(), LinhaRecusou("6", TelCarlos) + "\n\n" + NaoVerificados(1));
            EXPECT_TRUE(Log().endsWith(("\r\n" + NaoVerificados(1) + "\r\n").toLatin1()));
            EXPECT_EQ(Filho<QLabel>(Tela(), "TextAnimado").text(), NaoVerificados(1));
        } else {
            // Each row's lines end with a blank line, so customer 2's line is followed by "\n\n"
            // before customer 6's.
            EXPECT_EQ(Memo(), linhas.value(caso.resultado) + "\n\n" + LinhaRecusou("6", TelCarlos) + "\n");
            EXPECT_EQ(Filho<QLabel>(Tela(), "TextAnimado").text(), TodosVerificados);
        }
        EXPECT_EQ(Filho<QPushButton>(Tela(), "BotaoVerificarFeedback").text(), "Verificar Feedback");
        EXPECT_EQ(dialogos.Caixas().size(), 0) << dialogos.Textos().join(" | ").toStdString();
    }
}

TEST_F(FeedbackCheckTest, ChecksEachPhoneInRowOrderAndLogsInWin1252WithCrLf)
{
    // Row 1 is customer 4 with two phones; each phone's outcome is appended in phone order, giving
    // SemResposta1False2.
    Enviada(1, 4);
    Enviada(2, 2);
    // With no usable phone the row is not asked for and keeps no outcome.
    Enviada(3, 3); // no usable phone
    Conversa(TelAna1, Cobranca());
    Conversa(TelAna2, Cobranca({Texto("0")}));
    Conversa(TelJoao, Cobranca({Texto("Não quero")}));
    Verificar();

    EXPECT_EQ(Consultados(), (QStringList{TelAna1, TelAna2, TelJoao}));
    for (const auto& r : gateway.Requisicoes())
        EXPECT_EQ(r.Caminho, "/chat/findMessages/" + Instancia);
    EXPECT_EQ(Resultado(1), "SemResposta1False2");
    EXPECT_EQ(Resultado(2), "RespostaInvalida1");
    EXPECT_EQ(Resultado(3), "");
    EXPECT_EQ(Memo(), LinhaSemResposta("4", TelAna1) + "\n" + LinhaRecusou("4", TelAna2) + "\n\n" +
                          LinhaInvalida("2", TelJoao) + "\n\n");
    // The log holds the memo's lines re-encoded with CRLF, plus one more line ending at the end of
    // the run.
    EXPECT_EQ(Log(), QByteArray("O cliente n\xBA: |4|  Telcel: 556288887777 n\xE3o respondeu a mensagem.\r\n"
                                "O cliente n\xBA: |4|  TelCel: 556277776666 N\xC3O deseja mais receber as "
                                "mensagens de cobran\xE7"
                                "a.\r\n"
                                "\r\n"
                                "O CLIENTE N\xBA: |2|  TELCEL: |556299998888| DIGITOU UMA RESPOSTA INV\xC1LIDA, "
                                "VERIFIQUE MANUALMENTE!\r\n"
                                "\r\n"
                                "\r\n"));

    // A later run appends; a new screen starts the file again.
    const QByteArray antes = Log();
    // Carlos has no chat set, so the default empty answer logs a no-reply line appended to the
    // same file.
    Enviada(4, 6, "2024-05-11 08:00:00");
    Verificar("11/05/2024");
    EXPECT_EQ(Log(), antes + "O cliente n\xBA: |6|  Telcel: 556295554444 n\xE3o respondeu a mensagem.\r\n\r\n");
    // Reopening the screen starts the log file empty.
    delete frmTelaFeedbackCobrancasWhatsapp;
    AbrirTela();
    EXPECT_EQ(Log(), QByteArray());
}

TEST_F(FeedbackCheckTest, TakesOnlyMessagesSentThatDayWithoutAnOutcome)
{
    // Only rows 1 and 5 qualify: row 2 is another day, row 3 is not True, row 4 already has an
    // outcome, row 6 is TrueDeletado; row 5 shows that an empty outcome still counts as none and
    // that 23:59:59 is inside the day.
    Enviada(1, 2);
    Enviada(2, 6, "2024-05-11 14:05:09");
    Enviada(3, 6, DiaNoBanco + " 10:00:00", "Numero Invalido");
    Enviada(4, 6, DiaNoBanco + " 10:00:00", "True", "'SemResposta1'");
    Enviada(5, 6, DiaNoBanco + " 23:59:59", "True", "''");
    Enviada(6, 6, DiaNoBanco + " 10:00:00", "TrueDeletado");
    Conversa(TelJoao, Cobranca({Texto("0")}));
    Conversa(TelCarlos, Cobranca({Texto("sim")}));
    Verificar();

    EXPECT_EQ(Consultados(), (QStringList{TelJoao, TelCarlos}));
    const QStringList esperados = {"False1", "", "", "SemResposta1", "RespostaInvalida1", ""};
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ(Resultado(id), esperados[id - 1]) << "row " << id;
}

TEST_F(FeedbackCheckTest, ADayWithNothingToCheckSaysSoAndLeavesMemoAndLogAlone)
{
    // The only row already has an outcome, so there is nothing to ask for.
    Enviada(1, 2, DiaNoBanco + " 10:00:00", "True", "'False1'");
    Filho<QPlainTextEdit>(Tela(), "MemoLogs").setPlainText("linha de antes");
    {
        QFile f(QDir(db.Pasta()).filePath("LOG_FEEDBACK.txt"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("antes\r\n");
    }
    Verificar();

    EXPECT_EQ(dialogos.Textos(), QStringList{TodosVerificados});
    EXPECT_EQ(Filho<QLabel>(Tela(), "TextAnimado").text(), TodosVerificados);
    EXPECT_EQ(Memo(), "linha de antes");
    EXPECT_EQ(Log(), "antes\r\n");
    EXPECT_TRUE(Consultados().isEmpty());
    // The click flag is cleared again once the run ends.
    EXPECT_FALSE(Tela().GClicouNoBotao);
}

TEST_F(FeedbackCheckTest, APauseTakesEffectBeforeTheNextPhoneAndANewRunTakesUpTheRest)
{
    Enviada(1, 4);
    Enviada(2, 2);
    Conversa(TelAna1, Cobranca());
    Conversa(TelAna2, Cobranca({Texto("0")}));
    Conversa(TelJoao, Cobranca({Texto("0")}));
    // Holding Ana's first phone keeps the run inside row 1 while the test clicks.
    TPortao portao;
    Segurar(TelAna1, portao);
    Clicar();
    ASSERT_TRUE(EsperarAte([&] { return Consultados().size() == 1; }, "the first chat asked for"));
    EXPECT_EQ(Filho<QPushButton>(Tela(), "BotaoVerificarFeedback").text(), "Pausar Verificação");

    // With the date emptied a click only asks for it.
    Clicar("");
    EXPECT_FALSE(Tela().GPausarFeedback);
    Clicar();
    EXPECT_TRUE(Tela().GPausarFeedback);
    EXPECT_EQ(Filho<QPushButton>(Tela(), "BotaoVerificarFeedback").text(), "Pausando...");
    EXPECT_EQ(dialogos.Textos(),
              (QStringList{"Insira a data para buscar pelos logs!", "Verificação de feedback será pausada em breve!"}));
    // The held phone finishes, then the pause stops the run before Ana's second phone.
    portao.Liberar();
    AguardarFim();

    EXPECT_EQ(Consultados(), QStringList{TelAna1}) << "one run, and it stopped before phone 2";
    EXPECT_EQ(Resultado(1), "SemResposta1");
    EXPECT_EQ(Resultado(2), "");
    EXPECT_EQ(Memo(), LinhaSemResposta("4", TelAna1));
    EXPECT_EQ(Filho<QPushButton>(Tela(), "BotaoVerificarFeedback").text(), "Verificar Feedback");
    EXPECT_EQ(Filho<QLabel>(Tela(), "TextAnimado").text(), Pausada);
    EXPECT_FALSE(Tela().GPausarFeedback);
    ProcessarPor(700);
    EXPECT_EQ(Filho<QLabel>(Tela(), "TextAnimado").text(), Pausada) << "the animation stopped with the run";

    // The row cut off between its phones is not taken again.
    Verificar();
    EXPECT_EQ(Consultados(), (QStringList{TelAna1, TelJoao}));
    EXPECT_EQ(Resultado(1), "SemResposta1");
    EXPECT_EQ(Resultado(2), "False1");
    EXPECT_EQ(Memo(), LinhaRecusou("2", TelJoao) + "\n");
    EXPECT_EQ(Filho<QLabel>(Tela(), "TextAnimado").text(), TodosVerificados);
}

TEST_F(FeedbackCheckTest, TheGatewayGoingAwayEndsTheRunAsAFailureAndTheNextRunTakesUpTheRest)
{
    Enviada(1, 2);
    Enviada(2, 6);
    Enviada(3, 4);
    Conversa(TelJoao, Cobranca({Texto("0")}));
    // A dropped connection is a failure of the run, not a phone without an outcome: rows after it
    // are not asked for.
    Conversa(TelCarlos, TFakeGateway::FecharConexao());
    Conversa(TelAna1, Cobranca({Texto("0")}));
    Conversa(TelAna2, Cobranca({DoTipo("audioMessage")}));
    Verificar();

    EXPECT_EQ(Consultados(), (QStringList{TelJoao, TelCarlos}));
    EXPECT_EQ(Resultado(1), "False1");
    EXPECT_EQ(Resultado(2), "");
    EXPECT_EQ(Resultado(3), "");
    EXPECT_EQ(Memo(), LinhaRecusou("2", TelJoao) + "\n");
    EXPECT_EQ(Filho<QLabel>(Tela(), "TextAnimado").text(), "Verificação interrompida por uma falha!");
    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_TRUE(dialogos.Caixas()[0].texto.startsWith("A verificação de feedback foi interrompida por uma falha:\r\n"));
    EXPECT_GT(dialogos.Caixas()[0].texto.size(),
              QString("A verificação de feedback foi interrompida por uma falha:\r\n").size())
        << "the error is said";
    EXPECT_EQ(Filho<QPushButton>(Tela(), "BotaoVerificarFeedback").text(), "Verificar Feedback");

    Conversa(TelCarlos, Cobranca());
    // Carlos's row had no outcome, so it is asked again, followed by both of Ana's phones; Ana's
    // audio reply gives RespostaInvalida2.
    Verificar();
    EXPECT_EQ(Consultados(), (QStringList{TelJoao, TelCarlos, TelCarlos, TelAna1, TelAna2}));
    EXPECT_EQ(Resultado(2), "SemResposta1");
    EXPECT_EQ(Resultado(3), "False1RespostaInvalida2");
    EXPECT_EQ(Filho<QLabel>(Tela(), "TextAnimado").text(), TodosVerificados);
}

TEST_F(FeedbackCheckTest, WhenNoPhoneCanBeCheckedTheRunEndsAsAFailureWithTheCount)
{
    Enviada(1, 2);
    Enviada(2, 4);
    // A non-JSON error page leaves each of the three phones without an outcome, so the run fails
    // with count 3.
    const TFakeGateway::TResposta paginaDeErro = TFakeGateway::Json(502, "<html><body>502 Bad Gateway</body></html>");
    for (const QString& telefone : {TelJoao, TelAna1, TelAna2})
        Conversa(telefone, paginaDeErro);
    Verificar();

    EXPECT_EQ(Consultados(), (QStringList{TelJoao, TelAna1, TelAna2}));
    EXPECT_EQ(Resultado(1), "");
    EXPECT_EQ(Resultado(2), "");
    EXPECT_EQ(Memo(), NaoVerificados(3));
    // Nothing was classified, so the log gets only the blank row endings and the count.
    EXPECT_EQ(Log(), ("\r\n\r\n" + NaoVerificados(3) + "\r\n").toLatin1());
    EXPECT_EQ(Filho<QLabel>(Tela(), "TextAnimado").text(), NaoVerificados(3));
    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
    const QString caixa = dialogos.Caixas()[0].texto;
    EXPECT_TRUE(caixa.startsWith("A verificação de feedback falhou: nenhum cliente pôde ser verificado.\n" +
                                 NaoVerificados(3) + "\nDetalhe: A resposta da API não é um objeto JSON: <html>"))
        << caixa.toStdString();
    EXPECT_EQ(Filho<QPushButton>(Tela(), "BotaoVerificarFeedback").text(), "Verificar Feedback");
    EXPECT_FALSE(Tela().GClicouNoBotao);

    // Once the gateway answers, the next run checks them all.
    for (const QString& telefone : {TelJoao, TelAna1, TelAna2})
        Conversa(telefone, Cobranca({Texto("0")}));
    dialogos.Limpar();
    Verificar();
    EXPECT_EQ(Resultado(1), "False1");
    EXPECT_EQ(Resultado(2), "False1False2");
    EXPECT_EQ(Filho<QLabel>(Tela(), "TextAnimado").text(), TodosVerificados);
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
}

TEST_F(FeedbackCheckTest, ASelectThatFailsIsReportedWithItsError)
{
    Enviada(1, 2);
    // Dropping the outcome column makes the run's select fail before any phone is asked for.
    db.Executar("alter table mensagens_zap drop aceita_receber_cobrancas");
    Verificar();

    EXPECT_TRUE(Consultados().isEmpty());
    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_TRUE(dialogos.Caixas()[0].texto.contains("ACEITA_RECEBER_COBRANCAS", Qt::CaseInsensitive))
        << dialogos.Caixas()[0].texto.toStdString();
    EXPECT_EQ(Filho<QLabel>(Tela(), "TextAnimado").text(), "Verificação interrompida por uma falha!");
    EXPECT_FALSE(Tela().GClicouNoBotao);
}

TEST_F(FeedbackCheckTest, AnEmptyOrPartlyTypedDateStartsNothing)
{
    Enviada(1, 2);
    Verificar("");
    EXPECT_EQ(dialogos.Textos(), QStringList{"Insira a data para buscar pelos logs!"});
    dialogos.Limpar();

    // A date not fully typed is ignored without any box or label.
    Verificar("10/05/20");
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
    EXPECT_EQ(Filho<QLabel>(Tela(), "TextAnimado").text(), "");
    EXPECT_TRUE(Consultados().isEmpty());
    EXPECT_FALSE(Tela().GClicouNoBotao);

    // Enter in the date field starts a run and leaves the focus on the button.
    Filho<QLineEdit>(Tela(), "DataLog").setText(Dia);
    // Return in the date field starts a run as the button does.
    QTest::keyClick(&Filho<QLineEdit>(Tela(), "DataLog"), Qt::Key_Return);
    AguardarFim();
    EXPECT_EQ(Consultados(), QStringList{TelJoao});
    EXPECT_EQ(Tela().focusWidget(), &Filho<QPushButton>(Tela(), "BotaoVerificarFeedback"));
}

TEST_F(FeedbackCheckTest, ShowsTheWaitingAnimationWhileRunning)
{
    Enviada(1, 2);
    TPortao portao;
    Segurar(TelJoao, portao);
    Clicar();
    QStringList vistos;
    QElapsedTimer t;
    t.start();
    // Samples the label for 1.3 s while the answer is held, keeping only changes, so the animation
    // frames appear in order.
    while (t.elapsed() < 1300) {
        const QString texto = Filho<QLabel>(Tela(), "TextAnimado").text();
        if (vistos.isEmpty() || vistos.last() != texto)
            vistos << texto;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    portao.Liberar();
    AguardarFim();

    EXPECT_EQ(vistos.mid(vistos.indexOf("Obtendo Feedbacks..."), 3),
              (QStringList{"Obtendo Feedbacks...", "Obtendo Feedbacks..", "Obtendo Feedbacks."}));
    const QLabel* texto = &Filho<QLabel>(Tela(), "TextAnimado");
    EXPECT_EQ(texto->text(), TodosVerificados);
    // The final text is centred within the screen, to one pixel.
    EXPECT_NEAR(texto->x() + texto->width() / 2.0, Tela().width() / 2.0, 1.0) << "centred";
    ProcessarPor(700);
    EXPECT_EQ(texto->text(), TodosVerificados);
}

TEST_F(FeedbackCheckTest, ALogFileThatCannotBeWrittenIsReportedOnceAndTheOutcomesAreKept)
{
    delete frmTelaFeedbackCobrancasWhatsapp;
    QFile::remove(QDir(db.Pasta()).filePath("LOG_FEEDBACK.txt"));
    // A directory with the log file's name makes the file unwritable; opening the screen reports
    // it once.
    ASSERT_TRUE(QDir(db.Pasta()).mkdir("LOG_FEEDBACK.txt"));
    AbrirTela();
    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_TRUE(dialogos.Caixas()[0].texto.contains("LOG_FEEDBACK.txt"));
    dialogos.Limpar();

    Enviada(1, 4);
    Enviada(2, 2);
    Conversa(TelJoao, Cobranca({Texto("0")}));
    // Ana's phones have no chat set and get the default empty answer; the outcomes are stored and
    // memo filled despite the log, with one box for the run.
    Verificar();

    EXPECT_EQ(Resultado(1), "SemResposta1SemResposta2");
    EXPECT_EQ(Resultado(2), "False1");
    EXPECT_EQ(Memo(), LinhaSemResposta("4", TelAna1) + "\n" + LinhaSemResposta("4", TelAna2) + "\n\n" +
                          LinhaRecusou("2", TelJoao) + "\n");
    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_TRUE(dialogos.Caixas()[0].texto.contains("LOG_FEEDBACK.txt"));
    EXPECT_EQ(Filho<QLabel>(Tela(), "TextAnimado").text(), TodosVerificados);
}

TEST_F(FeedbackCheckTest, ClosingTheScreenDuringARunPausesItAndWaitsForIt)
{
    Enviada(1, 2);
    Enviada(2, 6);
    TPortao portao;
    Segurar(TelJoao, portao);
    Conversa(TelJoao, Cobranca({Texto("0")}));
    Clicar();
    ASSERT_TRUE(EsperarAte([&] { return Consultados().size() == 1; }, "the first chat asked for"));

    // The test thread is held inside delete while the destructor waits for the run, so the gate
    // must be opened from another thread after the first request.
    std::thread liberar([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        portao.Liberar();
    });
    delete frmTelaFeedbackCobrancasWhatsapp;
    liberar.join();
    EXPECT_EQ(frmTelaFeedbackCobrancasWhatsapp, nullptr);
    // The phone in hand was finished; nothing went on after the screen.
    EXPECT_EQ(Resultado(1), "False1");
    // Carlos's row is never asked for, even with the event loop turning.
    ProcessarPor(300);
    EXPECT_EQ(Consultados(), QStringList{TelJoao});
    EXPECT_EQ(Resultado(2), "");
}
