/*
 * Drives the WhatsApp send loop of the messages panel end to end against a fake gateway, a test
 * window and a stepped clock. It checks the queue table, the panel's widgets and the requests the
 * gateway received. The fixture plugs the WhatsApp panel into the shared loop harness through
 * three hooks: the queue table, reload and start. Each test seeds rows with fila.Zap, reloads the
 * panel, may hook relogio.aCada to act on a chosen second, then calls EnviarTudo. The expected
 * seconds show each row counting down tempo_mensagem_base first and tempo after it.
 */
#include "data/TelaConexao.h"
#include "dispatch/envio/JanelaDoEnvio.h"
#include "dispatch/envio/LacoDeEnvioDeTeste.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "support/FilhosDaJanela.h"
#include "support/GatewayDeTeste.h"
#include "support/ImpressaoQt.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLockFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Dialog text expected at the end of a run that gets through the whole queue.
const QString Fim = "Envio das Mensagens via Whatsapp finalizado!";
// Dialog text expected whenever the gateway cannot be reached, whether before the first row or in
// the middle of one.
const QString SemInternet = "Verifique sua conexão com a Internet!";
const QString Instancia = "556299990000-1234";

// Fixture binding the generic loop harness to the WhatsApp panel type and its global pointer.
class LacoDeEnvioWhatsappTest
    : public TLacoDeEnvioDeTeste<TfrmTelaPainelDeMensagensWhatsapp, frmTelaPainelDeMensagensWhatsapp> {
protected:
    void SetUp() override
    {
        // The send window is installed before the base SetUp, so the panel the base prepares
        // already reports to janela. TearDown reverses the order and removes the window only after
        // the base has run.
        InstalarJanelaDoEnvio(&janela);
        PrepararContaWhatsapp(db, gateway);
        TLacoDeEnvioDeTeste::SetUp();
    }
    void TearDown() override
    {
        TLacoDeEnvioDeTeste::TearDown();
        InstalarJanelaDoEnvio(nullptr);
    }
    // Hooks the base harness calls: the name of the queue table, how to reload the panel and how
    // to start a send.
    QString TabelaDaFila() const override { return "mensagens_zap"; }
    void Recarregar() override { Zap().updateTelaMensagensWhatsapp(); }
    void Iniciar() override { Zap().IniciarContadores(); }

    // Valid only while a panel is open, that is after SetUp or AbrirPainel and before
    // EncerrarPaineis.
    TfrmTelaPainelDeMensagensWhatsapp& Zap() { return *frmTelaPainelDeMensagensWhatsapp; }

    // "tempo,tempo_mensagem_base" of a row.
    QString Segundos(int AId) { return Coluna(AId, "tempo") + "," + Coluna(AId, "tempo_mensagem_base"); }
    // The phones that received a boleto, in order.
    QStringList Entregas() { return NumerosComBoleto(gateway); }

    // Fake gateway whose answers tests replace per method and path with Responder or
    // ResponderEmSequencia. The requests it records feed Entregas and the request counts below.
    TGatewayDeTeste gateway;
    // Scripted send window: primeiroEnvio and respostas drive the first-message question,
    // perguntas records the questions asked, and encerramentos counts application ends.
    TJanelaDeTeste janela;
};

} // namespace

TEST_F(LacoDeEnvioWhatsappTest, SendsPendingRowsInIdOrderWritingTheSecondsBackEachSecond)
{
    // Row 2 is inserted before row 1 to show the loop goes by id; row 3 is already sent and must
    // be skipped. Row 1 holds 2+1 seconds and row 2 holds 1+1, so the run lasts 5 seconds.
    fila.Zap(2, 6, "False", 1, 1);
    fila.Zap(1, 2, "False", 2, 1);
    fila.Zap(3, 2, "True");
    Zap().updateTelaMensagensWhatsapp();
    QStringList visto;
    // On each tick, reads the head of the pending list, its remaining time in column 4, both rows'
    // seconds and the total label.
    relogio.aCada = [&](int) {
        NaJanela([&] {
            const QString id = Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp").topLevelItem(0)->text(0);
            visto << QString("%1|%2|%3 %4|%5")
                         .arg(id, Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp").topLevelItem(0)->text(4),
                              Segundos(1), Segundos(2), Filho<QLabel>(Zap(), "TempoTotal").text());
        });
    };
    EnviarTudo();

    // At each tick the table already holds the decremented seconds, while the list and the total
    // still show the value from before that second. Example: on the first tick the total reads
    // 00:05 (3+2) while row 1 already reads "2,0".
    EXPECT_EQ(visto, (QStringList{
                         "1|00:03 segundos|2,0 1,1|00:05 segundos",
                         "1|00:02 segundos|1,0 1,1|00:04 segundos",
                         "1|00:01 segundos|0,0 1,1|00:03 segundos",
                         "2|00:02 segundos|0,0 1,0|00:02 segundos",
                         "2|00:01 segundos|0,0 0,0|00:01 segundos",
                     }));
    // Row 1's phone comes before row 2's, although row 2 was inserted first.
    EXPECT_EQ(Entregas(), (QStringList{"556299998888", "556295554444"}));
    for (int id : {1, 2}) {
        EXPECT_EQ(Coluna(id, "enviado"), "True");
        EXPECT_EQ(Coluna(id, "status_telcel1"), "Sucesso");
        // The stamp is stored as local time in this format; the 60-second bound only checks that
        // it was written during this run.
        const QDateTime quando = QDateTime::fromString(Coluna(id, "tentativa_de_envio"), "yyyy-MM-dd HH:mm:ss");
        EXPECT_TRUE(quando.isValid());
        EXPECT_LE(qAbs(quando.secsTo(QDateTime::currentDateTime())), 60);
    }
    // The already-sent row is never attempted, so its stamp stays empty.
    EXPECT_EQ(Coluna(3, "tentativa_de_envio"), "");
    // The end: the box, then the application's end; the panel at rest.
    EXPECT_EQ(dialogos.Textos(), QStringList{Fim});
    EXPECT_EQ(janela.encerramentos, 1);
    EXPECT_FALSE(GEnviandoWhatsapp);
    EXPECT_FALSE(Zap().GClicouNoBotao);
    // A cleared WA_SetCursor shows the start button's cursor override was reset when the run
    // ended.
    EXPECT_FALSE(Filho<QPushButton>(Zap(), "BotaoIniciarEnvio").testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(Filho<QLabel>(Zap(), "TempoTotal").text(), "");
    EXPECT_EQ(Filho<QProgressBar>(Zap(), "ProgressBar").value(), 0);
    EXPECT_EQ(Zap().GMensagensEnviadas, 2);
    EXPECT_EQ(Filho<QLabel>(Zap(), "TextEnviosPendentes").text(), "Envios Concluídos!");
    EXPECT_TRUE(Zap().GEnviouFirstMessage);
}

TEST_F(LacoDeEnvioWhatsappTest, StoppedOrKilledRunResumesWithTheSecondsLeft)
{
    // A fresh program run: the first message's question is still due.
    EncerrarPaineis();
    // Makes the first-message question due and answers Cancel both times it is asked, once per
    // run, so both runs wait out the full countdown.
    janela.primeiroEnvio = true;
    janela.respostas = {false, false};
    AbrirPainel();
    // The row holds tempo 4 and base 6; stopping at second 3 leaves "4,3", because the base
    // seconds go first.
    fila.Zap(1, 2, "False", 4, 6);
    Zap().updateTelaMensagensWhatsapp();
    // Presses the panel's cancel button on the third tick.
    relogio.aCada = [&](int AS) {
        if (AS == 3)
            NaJanela([&] { Zap().BotaoCancelarEnvioClick(); });
    };
    EnviarTudo();
    EXPECT_EQ(relogio.segundos, 3);
    EXPECT_EQ(Segundos(1), "4,3");
    EXPECT_EQ(Coluna(1, "enviado"), "False");
    EXPECT_EQ(Coluna(1, "tentativa_de_envio"), "");
    EXPECT_TRUE(Entregas().isEmpty());
    EXPECT_FALSE(GEnviandoWhatsapp);
    EXPECT_EQ(janela.encerramentos, 0);
    EXPECT_TRUE(janela.primeiroEnvio) << "stopped before any message: the question comes back";

    // The program ends here; the next run starts from what the table holds.
    EncerrarPaineis();
    AbrirPainel();
    // Resets and unhooks the clock. The resumed run then needs the 4 + 3 = 7 seconds the table
    // kept.
    relogio.segundos = 0;
    relogio.aCada = nullptr;
    EnviarTudo();
    EXPECT_EQ(janela.perguntas.size(), 2);
    EXPECT_EQ(relogio.segundos, 7);
    EXPECT_EQ(Segundos(1), "0,0");
    EXPECT_EQ(Entregas(), QStringList{"556299998888"});
    EXPECT_EQ(janela.encerramentos, 1);
}

TEST_F(LacoDeEnvioWhatsappTest, FirstMessageQuestion)
{
    // Runs once answering OK and once answering Cancel, clearing the queue table in between.
    // Gateway requests are kept across passes, so the Cancel pass expects 4 deliveries: its own 2
    // on top of the OK pass's 2.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        db.Executar("delete from mensagens_zap");
        // Row 1 holds 3+2 seconds and row 2 holds 1+0. With OK, row 1 goes at once and keeps
        // "3,2", leaving only row 2's 1 second. With Cancel, both rows wait: 3+2+1 = 6.
        fila.Zap(1, 2, "False", 3, 2);
        fila.Zap(2, 6, "False", 1, 0);
        Zap().updateTelaMensagensWhatsapp();
        janela.primeiroEnvio = true;
        janela.respostas = {ok};
        janela.perguntas.clear();
        relogio.segundos = 0;
        QList<int> maximoDaBarra;
        // Records the bar's maximum on each tick; the last value should be 1, the single row still
        // pending once row 1 has gone.
        relogio.aCada = [&](int) {
            NaJanela([&] { maximoDaBarra << Filho<QProgressBar>(Zap(), "ProgressBar").maximum(); });
        };
        EnviarTudo();

        EXPECT_EQ(janela.perguntas,
                  QStringList{"Confirme o Envio|Deseja enviar a Primeira mensagem sem esperar o tempo necessário?"});
        EXPECT_FALSE(janela.primeiroEnvio);
        EXPECT_EQ(Entregas().size(), ok ? 2 : 4);
        EXPECT_EQ(relogio.segundos, ok ? 1 : 6);
        EXPECT_EQ(Segundos(1), ok ? "3,2" : "0,0") << "a message sent at once keeps its seconds";
        // After the first send the bar measures what is still pending.
        EXPECT_EQ(maximoDaBarra.last(), 1);
        gateway.Requisicoes();
    }
}

TEST_F(LacoDeEnvioWhatsappTest, EditorClosedDuringTheWaitLeavesTheSendStopped)
{
    // The row holds 4 seconds of tempo and no base seconds, so at second 2 it reads "2,0".
    fila.Zap(1, 2, "False", 4, 0);
    Zap().updateTelaMensagensWhatsapp();
    // Kept to prove the saved text differs from what the table held before.
    const QString antes = db.Valor("select uma_por_vez from mensagem_base_zap");
    TGravacaoDaMensagemBase g;
    // At second 2, saves the base message through the WhatsApp panel's options while
    // GEnviandoWhatsapp is set. The test expects the save to finish within 900 ms and the send to
    // end up stopped rather than restarted.
    relogio.aCada = [&](int AS) {
        if (AS == 2)
            NaJanela([&] {
                g = GravarMensagemBase(Zap().OptionsMensagemBase, "OpcBoleto", "Olá {nome_do_cliente}",
                                       GEnviandoWhatsapp, true);
            });
    };
    EnviarTudo();
    // Gives the event loop 1.3 seconds, so a send still running, or started late, would show in
    // the checks below.
    QTest::qWait(1300);

    EXPECT_FALSE(g.EnviandoAposSalvar);
    EXPECT_LT(g.Milissegundos, 900);
    EXPECT_NE(antes, "Olá {nome_do_cliente}\r\n");
    // The saved text is stored with a trailing CRLF.
    EXPECT_EQ(db.Valor("select uma_por_vez from mensagem_base_zap"), "Olá {nome_do_cliente}\r\n");
    EXPECT_EQ(Zap().TarefasAtivas(), 0);
    EXPECT_FALSE(GEnviandoWhatsapp);
    EXPECT_FALSE(Zap().GClicouNoBotao);
    EXPECT_EQ(Coluna(1, "enviado"), "False");
    EXPECT_EQ(Segundos(1), "2,0");
    EXPECT_TRUE(Entregas().isEmpty());
}

TEST_F(LacoDeEnvioWhatsappTest, EmailTextSavedDuringTheWhatsappSendLeavesItRunning)
{
    // Creates an e-mail panel so its options editor can be saved while the WhatsApp loop runs.
    frmTelaPainelDeMensagensEmail = new TfrmTelaPainelDeMensagensEmail();
    fila.Zap(1, 2, "False", 4, 0);
    Zap().updateTelaMensagensWhatsapp();
    TGravacaoDaMensagemBase g;
    int tarefas = -1;
    // At second 2, saves the e-mail base message and samples the WhatsApp panel's active tasks in
    // the same window call.
    relogio.aCada = [&](int AS) {
        if (AS == 2)
            NaJanela([&] {
                g = GravarMensagemBase(frmTelaPainelDeMensagensEmail->OptionsMensagemBase, "OpcBoleto", "MSG1=novo",
                                       GEnviandoEmail);
                tarefas = Zap().TarefasAtivas();
            });
    };
    EnviarTudo();

    EXPECT_FALSE(g.AbertoAposSalvar) << "the editor closes at once";
    EXPECT_EQ(tarefas, 1) << "the WhatsApp send goes on, neither stopped nor restarted";
    EXPECT_EQ(db.Valor("select uma_por_vez from mensagem_base_email"), "MSG1=novo\r\n");
    // All 4 of the row's seconds elapse, so the e-mail save neither shortened nor restarted the
    // countdown.
    EXPECT_EQ(relogio.segundos, 4);
    EXPECT_EQ(Entregas(), QStringList{"556299998888"});
    EXPECT_EQ(frmTelaPainelDeMensagensEmail->TarefasAtivas(), 0);
}

TEST_F(LacoDeEnvioWhatsappTest, GatewayOutOfReachDoesNotBurnTheQueue)
{
    // Down from the start: nothing is counted or written.
    fila.Zap(1, 2, "False", 3, 2);
    fila.Zap(2, 6, "False", 1, 0);
    Zap().updateTelaMensagensWhatsapp();
    const QString url = GUrlDaApi;
    // Port 1 on the loopback address refuses connections, so the gateway is unreachable before the
    // first row; the URL is restored right after.
    GUrlDaApi = "http://127.0.0.1:1";
    EnviarTudo();
    GUrlDaApi = url;
    EXPECT_EQ(dialogos.Textos(), QStringList{SemInternet});
    // No second ticks, because the failure comes before any countdown starts.
    EXPECT_EQ(relogio.segundos, 0);
    EXPECT_EQ(Coluna(1, "enviado"), "False");
    EXPECT_EQ(Segundos(1), "3,2");
    EXPECT_EQ(Coluna(1, "tentativa_de_envio"), "");
    EXPECT_EQ(janela.encerramentos, 0);
    EXPECT_FALSE(GEnviandoWhatsapp);
    EXPECT_FALSE(Zap().GClicouNoBotao);

    // Gone during the send: the attempts' failure is not the number's.
    dialogos.Limpar();
    // The state check succeeds once and then the connection is closed; fetchProfile also closes
    // it, so the run fails inside row 1.
    gateway.ResponderEmSequencia("GET", "/instance/connectionState/.*",
                                 {TFakeGateway::Json(200, R"({"instance":{"state":"open"}})"),
                                  TFakeGateway::FecharConexao()});
    gateway.Responder("POST", "/chat/fetchProfile/.*", TFakeGateway::FecharConexao());
    EnviarTudo();
    EXPECT_EQ(dialogos.Textos(), QStringList{SemInternet});
    EXPECT_EQ(Coluna(1, "enviado"), "False");
    // A lost connection leaves no error log and no failure status on the row, unlike an invalid
    // number.
    EXPECT_EQ(Coluna(1, "log_erro"), "");
    EXPECT_EQ(Coluna(1, "status_telcel1"), "");
    EXPECT_EQ(Coluna(1, "tentativa_de_envio"), "");
    EXPECT_EQ(Segundos(2), "1,0") << "the next row is not touched";
    EXPECT_EQ(janela.encerramentos, 0);
    EXPECT_FALSE(GEnviandoWhatsapp);
}

// The account was logged out, here or on another computer, or never linked:
// the state check before a row stops the run there, the rows pending, and
// the operator is told to link it again.
TEST_F(LacoDeEnvioWhatsappTest, AccountNotLinkedStopsTheRunBeforeTheRow)
{
    // Text expected once the state check finds the account not connected.
    const QString desconectado =
        "O envio parou porque o Whatsapp não está conectado; as mensagens que faltam continuam na fila.\r\n"
        "Conecte-o em \"Configurar Whatsapp\" > \"Gerar QR Code\" e inicie o envio novamente.";
    // Builds a 200 answer whose instance.state is the given string.
    const auto estado = [](const char* AEstado) {
        return TFakeGateway::Json(200, QByteArray(R"({"instance":{"state":")") + AEstado + "\"}}");
    };
    struct TCaso {
        const char* nome;
        TFakeGateway::TResposta resposta;
    };
    // Four ways the account can be unusable: closed, still connecting, an instance the gateway
    // does not know (404), and a 200 answer with no state. Each must stop the run in the same way.
    for (const TCaso& caso : {TCaso{"close", estado("close")}, TCaso{"connecting", estado("connecting")},
                              TCaso{"unknown instance", TFakeGateway::Json(404, R"({"error":"Not Found"})")},
                              TCaso{"no state", TFakeGateway::Json(200, "{}")}}) {
        SCOPED_TRACE(caso.nome);
        db.Executar("delete from mensagens_zap");
        fila.Zap(1, 2, "False", 1, 0);
        fila.Zap(2, 6, "False", 1, 0);
        Zap().updateTelaMensagensWhatsapp();
        dialogos.Limpar();
        relogio.segundos = 0;
        // Logged out once the first row has gone.
        gateway.ResponderEmSequencia("GET", "/instance/connectionState/.*", {estado("open"), caso.resposta});
        const qsizetype antes = gateway.Requisicoes("POST", ".*").size();
        EnviarTudo();

        EXPECT_EQ(dialogos.Textos(), QStringList{desconectado});
        // Counts only this pass's POSTs; row 1 accounts for all five.
        EXPECT_EQ(gateway.Requisicoes("POST", ".*").size() - antes, 5) << "row 1's requests only";
        EXPECT_EQ(Coluna(1, "enviado"), "True");
        EXPECT_EQ(Coluna(2, "enviado"), "False");
        EXPECT_EQ(Coluna(2, "status_telcel1"), "");
        EXPECT_EQ(Segundos(2), "1,0") << "row 2 keeps its seconds";
        // Only row 1's one second was counted; row 2's countdown never started, since the state
        // check comes before it.
        EXPECT_EQ(relogio.segundos, 1);
        EXPECT_EQ(janela.encerramentos, 0);
        EXPECT_FALSE(GEnviandoWhatsapp);
        EXPECT_FALSE(Zap().GClicouNoBotao);
    }
}

TEST_F(LacoDeEnvioWhatsappTest, NumberThatDoesNotExistStillFails)
{
    // Every profile lookup reports that the number does not exist.
    gateway.Responder("POST", "/chat/fetchProfile/.*", TFakeGateway::Json(400, R"({"exists":false})"));
    fila.Zap(1, 2, "False");
    fila.Zap(2, 6, "False");
    Zap().updateTelaMensagensWhatsapp();
    EnviarTudo();
    for (int id : {1, 2}) {
        // A missing number marks the row "Numero Invalido" with a Falha status and a stamp, and
        // the run still reaches its end once.
        EXPECT_EQ(Coluna(id, "enviado"), "Numero Invalido");
        EXPECT_EQ(Coluna(id, "status_telcel1"), "Falha");
        EXPECT_NE(Coluna(id, "tentativa_de_envio"), "");
    }
    EXPECT_EQ(janela.encerramentos, 1);
    // The failure list shows the newest row first.
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadasComFalha")), (QStringList{"2", "1"}));
}

TEST_F(LacoDeEnvioWhatsappTest, CustomerWithTwoPhonesGetsOneSendEach)
{
    // Gives customer 2 a second mobile with no contact name, so row 1 becomes two deliveries.
    db.Executar("update clientes set telcel2 = '62977776666', telcel2_contato = NULL where id = 2");
    fila.Zap(1, 2, "False");
    Zap().updateTelaMensagensWhatsapp();
    EnviarTudo();
    EXPECT_EQ(Entregas(), (QStringList{"556299998888", "556277776666"}));
    EXPECT_EQ(Coluna(1, "status_telcel1"), "Sucesso");
    EXPECT_EQ(Coluna(1, "status_telcel2"), "Sucesso");
    EXPECT_EQ(Zap().GMensagensEnviadas, 2);
    QStringList saudacoes;
    // Keeps, for each greeting sent, the number and the text before the first comma. The expected
    // names differ between the two phones.
    for (const auto& req : gateway.Requisicoes("POST", "/message/sendText/.*"))
        if (req.Json["text"].toString().startsWith("Olá"))
            saudacoes << req.Json["number"].toString() + ":" + req.Json["text"].toString().section(',', 0, 0);
    EXPECT_EQ(saudacoes, (QStringList{"556299998888:Olá João", "556277776666:Olá JOÃO D'ÁVILA"}));
}

TEST_F(LacoDeEnvioWhatsappTest, AnotherCopySendingOnTheChannelRefusesTheStart)
{
    fila.Zap(1, 2, "False");
    QLockFile outraCopia(TPosseDoCanal::ArquivoDeTrava("whatsapp"));
    // tryLock(0) takes the channel's lock at once or fails, which makes it look as if another copy
    // is running.
    ASSERT_TRUE(outraCopia.tryLock(0));
    // Calls the start directly rather than EnviarTudo, so the refusal can be checked with no task
    // started.
    Zap().IniciarContadores();
    EXPECT_EQ(Zap().TarefasAtivas(), 0);
    EXPECT_FALSE(Zap().GClicouNoBotao);
    ASSERT_EQ(dialogos.Textos().size(), 1);
    EXPECT_TRUE(dialogos.Textos().first().startsWith("Outra cópia do programa já está enviando"));

    outraCopia.unlock();
    dialogos.Limpar();
    EnviarTudo();
    EXPECT_EQ(Entregas(), QStringList{"556299998888"});
    EXPECT_FALSE(QFile::exists(TPosseDoCanal::ArquivoDeTrava("whatsapp"))) << "given back when the loop ends";
}

TEST_F(LacoDeEnvioWhatsappTest, RowIsTakenByItsIdWhenTheListIsOlderThanTheTable)
{
    // Row 1 has 2 seconds, so the change below lands during its countdown.
    fila.Zap(1, 2, "False", 2, 0);
    fila.Zap(2, 6, "False");
    Zap().updateTelaMensagensWhatsapp();
    // During row 1's countdown it leaves the queue and row 3 arrives, while
    // the list still shows rows 1 and 2.
    relogio.aCada = [&](int AS) {
        if (AS == 1) {
            // Writes to the table outside the panel; marking row 1 'Deletado' takes it out of the
            // queue.
            ExecutarComando("update mensagens_zap set enviado = 'Deletado' where id = 1");
            fila.Zap(3, 1, "False");
        }
    };
    EnviarTudo();
    // Row 1 is never sent, although the list still showed it. Row 3, inserted mid-run with a later
    // id, is still sent after row 2.
    EXPECT_EQ(Entregas(), (QStringList{"556295554444", "551187654321"}));
    EXPECT_EQ(Coluna(1, "tentativa_de_envio"), "");
    EXPECT_EQ(Coluna(2, "enviado"), "True");
    EXPECT_EQ(Coluna(3, "enviado"), "True");
    EXPECT_EQ(janela.encerramentos, 1);
}

TEST_F(LacoDeEnvioWhatsappTest, GatewayGoneBetweenPhonesLeavesTheSecondPhoneToTheNextRun)
{
    db.Executar("update clientes set telcel2 = '62977776666', telcel2_contato = NULL where id = 2");
    fila.Zap(1, 2, "False");
    fila.Zap(2, 6, "False");
    Zap().updateTelaMensagensWhatsapp();
    // The gateway answers for phone 1 and stops answering before phone 2.
    auto fora = std::make_shared<std::atomic<bool>>(false);
    for (const char* caminho :
         {"/instance/connectionState/.*", "/chat/fetchProfile/.*", "/message/sendText/.*", "/message/sendMedia/.*"})
        gateway.Responder(caminho == QString("/instance/connectionState/.*") ? "GET" : "POST", caminho,
                          [fora](const TFakeGateway::TRequisicao& AR) {
                              // The first request naming phone 2 trips the flag, and from then on
                              // every path closes the connection. Until then, message paths get
                              // 201 and the others get 200 with an open state.
                              if (*fora || AR.Json["number"].toString() == "556277776666") {
                                  *fora = true;
                                  return TFakeGateway::FecharConexao();
                              }
                              return TFakeGateway::Json(AR.Caminho.startsWith("/message/") ? 201 : 200,
                                                        R"({"instance":{"state":"open"}})");
                          });
    EnviarTudo();

    EXPECT_EQ(dialogos.Textos(), QStringList{SemInternet});
    EXPECT_EQ(Entregas(), QStringList{"556299998888"});
    EXPECT_EQ(Coluna(1, "status_telcel1"), "Sucesso");
    EXPECT_EQ(Coluna(1, "status_telcel2"), "");
    EXPECT_EQ(Coluna(1, "enviado"), "False") << "phone 2 is still to be sent";
    EXPECT_EQ(Coluna(1, "tentativa_de_envio"), "");
    EXPECT_EQ(Coluna(2, "enviado"), "False");
    EXPECT_EQ(janela.encerramentos, 0);
    // The panel shows the row where it stands: still pending, phone 1 counted.
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp")), (QStringList{"1", "2"}));
    EXPECT_TRUE(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas")).isEmpty());
    // Three deliveries in all, two phones for row 1 and one for row 2, of which only phone 1 is
    // done.
    EXPECT_EQ(Filho<QLabel>(Zap(), "TextEnviosPendentes").text(), "1 de 3 envios concluídos");

    // The gateway is back: the next run sends to phone 2 only, then goes on.
    *fora = false;
    gateway.Responder("POST", "/message/sendText/.*", TFakeGateway::Json(201, R"({"key":{}})"));
    gateway.Responder("POST", "/message/sendMedia/.*", TFakeGateway::Json(201, R"({"key":{}})"));
    gateway.Responder("POST", "/chat/fetchProfile/.*", TFakeGateway::Json(200, R"({"wuid":"x"})"));
    gateway.Responder("GET", "/instance/connectionState/.*",
                      TFakeGateway::Json(200, R"({"instance":{"state":"open"}})"));
    // Marks where this run's sendText requests start, so only those are searched for phone 1.
    const qsizetype antes = gateway.Requisicoes("POST", "/message/sendText/.*").size();
    EnviarTudo();

    EXPECT_EQ(Entregas(), (QStringList{"556299998888", "556277776666", "556295554444"}));
    QStringList textosDaFone1;
    for (const auto& req : gateway.Requisicoes("POST", "/message/sendText/.*").mid(antes))
        if (req.Json["number"].toString() == "556299998888")
            textosDaFone1 << req.Json["text"].toString();
    EXPECT_TRUE(textosDaFone1.isEmpty()) << "phone 1 gets nothing twice";
    EXPECT_EQ(Coluna(1, "enviado"), "True");
    EXPECT_EQ(Coluna(1, "status_telcel2"), "Sucesso");
    EXPECT_NE(Coluna(1, "tentativa_de_envio"), "");
    // Row 1 appears twice in the finished list, after row 2.
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas")), (QStringList{"2", "1", "1"}));
}
