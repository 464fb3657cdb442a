/*
 * Tests the WhatsApp send operation against a fake HTTP gateway and a test database. Each case
 * runs TEnvioWhatsapp::EnviarMensagemWhatsapp on a background thread while the main thread keeps
 * serving events. It then inspects four things: the requests the gateway recorded, the
 * mensagens_zap row's columns, the panel's counters and the scripted dialog boxes. The fixture
 * inserts one account row and one pending row, and scripts the gateway to accept the number check,
 * texts and media. The cases cover delivery order, number-check failures, the order of column
 * writes, two phones per row, retries that repeat nothing, the send journal for steps the database
 * refused, interruption by the panel's check, and gateway loss midway.
 */
#include "channels/EnvioWhatsapp.h"
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/Tarefas.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/Esperar.h"
#include "support/GatewayDeTeste.h"
#include "support/ImpressaoQt.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

namespace {

const QString Fone1 = "556299998888";
const QString Fone2 = "556233334444";
// The text as the operation is given it, with CRLF breaks, quotes and backslashes.
// MensagemRecebida is what the gateway must receive: each \r\n becomes \n and everything else
// arrives unchanged.
const QString Mensagem = "Olá Maria, tudo bem?\r\nSeu boleto vence \"hoje\" (C:\\boletos).";
const QString MensagemRecebida = "Olá Maria, tudo bem?\nSeu boleto vence \"hoje\" (C:\\boletos).";
// The survey expected as the last request of a delivery. SurveyWithoutRowGoesEmpty deletes
// mensagem_pesquisa and then expects an empty text, so this value comes from that table.
const QString Pesquisa = "Responda NÃO se não deseja mais receber nossas cobranças por aqui.";
// Holds a newline and bytes outside ASCII, so the Base64 round-trip through the media field is
// checked on more than plain text.
const QByteArray ConteudoDoPdf = "%PDF-1.4\n\x01\x02\xff boleto de teste\n%%EOF\n";

// Panel stub. It counts ContarEnvio calls, lets a test throw from AntesDaRequisicao to stop a
// send, and asserts that the client name is requested on the main thread.
class TPainelDeTeste : public IPainelDeEnvio {
public:
    // ContarEnvio may run on the std::async thread that Enviar starts, hence the atomic counter.
    void ContarEnvio() override { ++envios; }
    void AntesDaRequisicao() override
    {
        if (antesDaRequisicao)
            antesDaRequisicao();
    }
    QString NomeDoCliente(const QString& AId) override
    {
        // The operation runs off the main thread, so this asserts it marshals the name lookup
        // back. The returned name appears in the number-check warning boxes.
        EXPECT_TRUE(NaThreadPrincipalAgora());
        return "Cliente da linha " + AId;
    }
    std::atomic<int> envios{0};
    // What the send loop checks before each request.
    std::function<void()> antesDaRequisicao;
};

// Each test gets a fresh database, gateway, dialogs and panel. Members that must outlive a send
// (painel, mutex, pdfsPedidos) are plain fields so the background thread can reach them through
// this.
class EnvioWhatsappTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The code under test reaches utilities through the global dtmUtils. TearDown resets it so
        // no later test holds a pointer to this destroyed member.
        dtmUtils = &utils;
        // Account row for the instance name. Phone 62999990000 with password 1234 becomes
        // Instancia "556299990000-1234": 55 is prefixed and the 9 after the area code is dropped.
        db.Executar("insert into numero_zap values ('62999990000', '1234')");
        NovaLinhaComGatewayRespondendo();
    }
    void TearDown() override { dtmUtils = nullptr; }

    // A fresh pending row, and a gateway that accepts everything.
    void NovaLinhaComGatewayRespondendo()
    {
        // One pending row for document 1001. Tests that loop call this again, so each case works
        // on a new row whose status columns start empty.
        db.Executar("insert into mensagens_zap (codcli, cobranca, tempo, tempo_mensagem_base, enviado, "
                    "tipo_da_cobranca, n_documento) values (1, '01/01/2030', 0, 0, 'False', 'uma_por_vez', '1001')");
        // max(id) picks the row just inserted, so Coluna and Enviar target the newest row.
        id = db.Valor("select max(id) from mensagens_zap");
        GatewayRespondendo();
    }
    void GatewayRespondendo()
    {
        // fetchProfile answers 200 with a wuid, and sendText and sendMedia answer 201. A later
        // Responder for the same path replaces these scripts, which is how tests inject failures.
        gateway.Responder("POST", "/chat/fetchProfile/" + Instancia, TFakeGateway::Json(200, R"({"wuid":"x"})"));
        gateway.Responder("POST", "/message/sendText/" + Instancia, TFakeGateway::Json(201, R"({"key":{}})"));
        gateway.Responder("POST", "/message/sendMedia/" + Instancia, TFakeGateway::Json(201, R"({"key":{}})"));
    }

    // The PDF maker the panel supplies: the boleto the operation sends.
    TBoletoEmPdf GerarPdf(const QString& ANumeroDoDocumento, const QString& AId)
    {
        // The maker is asserted to run on the main thread, but the lock still guards pdfsPedidos.
        // Each call records "document|row id", for example "1001|7".
        std::lock_guard trava(mutex);
        pdfsPedidos.append(ANumeroDoDocumento + "|" + AId);
        EXPECT_TRUE(NaThreadPrincipalAgora());
        return {"MARIA DA SILVA SANTOS.pdf", ConteudoDoPdf};
    }

    // Runs the operation on a background thread, as the send loop does, while
    // the main thread serves its synchronous calls and posted boxes.
    void Enviar(int AIndexTelcel, const QString& AFone, bool AGerarPdf = true)
    {
        TEnvioWhatsapp envio(painel, [this](const QString& AD, const QString& AI) { return GerarPdf(AD, AI); });
        // std::launch::async forces a separate thread. Polling with wait_for(0) lets EsperarAte
        // keep the main thread serving the calls and boxes the operation hands to it; blocking on
        // get() here would stall those.
        auto tarefa = std::async(std::launch::async, [&] {
            envio.EnviarMensagemWhatsapp(Mensagem, "1001", id, AGerarPdf, AIndexTelcel, AFone);
        });
        EsperarAte([&] { return tarefa.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                   "the send operation to end");
        // Delivers boxes posted just before the operation ended, so dialogos is complete when the
        // test inspects it.
        QCoreApplication::processEvents();
        // Rethrows any exception from the operation on the test thread. This is how
        // EXPECT_THROW(Enviar(...), ...) sees TErroGatewayInacessivel and TErroEnvioInterrompido.
        tarefa.get();
    }

    QString Coluna(const QString& AColuna)
    {
        // Returns the column as text. Tests expect a NULL column to read as "", for example a
        // status never written.
        return db.Valor("select " + AColuna + " from mensagens_zap where id = " + id);
    }

    // The sendText requests whose text is `ATexto`.
    QList<TFakeGateway::TRequisicao> Textos(const QString& ATexto)
    {
        QList<TFakeGateway::TRequisicao> r;
        // The gateway keeps every request across cases, so callers compare counts taken before and
        // after a send rather than absolute sizes.
        for (const auto& req : gateway.Requisicoes("POST", "/message/sendText/.*"))
            if (req.Json["text"].toString() == ATexto)
                r.append(req);
        return r;
    }
    qsizetype Verificacoes() { return gateway.Requisicoes("POST", "/chat/fetchProfile/.*").size(); }
    qsizetype Documentos() { return gateway.Requisicoes("POST", "/message/sendMedia/.*").size(); }

    const QString Instancia = "556299990000-1234";
    TBancoDeTeste db;
    // The typeable line expected for document 1001, sent as its own text after the message.
    const QString Linha = LinhaDigitavelDaAmostra("1001");
    TdtmUtils utils;
    TDialogosRoteirizados dialogos;
    TGatewayDeTeste gateway;
    TPainelDeTeste painel;
    QString id;
    // Guards pdfsPedidos, which GerarPdf appends to and the tests clear and read.
    std::mutex mutex;
    QStringList pdfsPedidos;
};

} // namespace

TEST_F(EnvioWhatsappTest, DeliversTextLinePdfAndSurveyInOrder)
{
    Enviar(1, Fone1);

    const auto r = gateway.Requisicoes();
    // Exactly five requests in this order: number check, message, typeable line, PDF document,
    // survey.
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[0].Caminho, "/chat/fetchProfile/" + Instancia);
    EXPECT_EQ(r[0].Json.object(), (QJsonObject{{"number", Fone1}}));
    EXPECT_EQ(r[1].Caminho, "/message/sendText/" + Instancia);
    EXPECT_EQ(r[1].Json.object(), (QJsonObject{{"number", Fone1}, {"text", MensagemRecebida}}));
    EXPECT_EQ(r[2].Caminho, "/message/sendText/" + Instancia);
    EXPECT_EQ(r[2].Json.object(), (QJsonObject{{"number", Fone1}, {"text", Linha}}));
    EXPECT_EQ(r[3].Caminho, "/message/sendMedia/" + Instancia);
    EXPECT_EQ(r[3].Json["fileName"].toString(), "MARIA DA SILVA SANTOS.pdf");
    EXPECT_EQ(r[3].Json["number"].toString(), Fone1);
    // The media body must be a single line, so the Base64 is not wrapped.
    EXPECT_FALSE(r[3].Corpo.contains('\n'));
    EXPECT_EQ(QByteArray::fromBase64(r[3].Json["media"].toString().toLatin1()), ConteudoDoPdf);
    EXPECT_EQ(r[4].Caminho, "/message/sendText/" + Instancia);
    // Only the survey carries delay 1000; the other texts carry only number and text.
    EXPECT_EQ(r[4].Json.object(), (QJsonObject{{"number", Fone1}, {"text", Pesquisa}, {"delay", 1000}}));
    for (const auto& req : r)
        EXPECT_TRUE(req.JsonValido);

    EXPECT_EQ(pdfsPedidos, QStringList{"1001|" + id});
    // The send records only status_telcel1. The row's enviado changes when
    // RegistrarResultadoDaLinha combines the phones; with one phone, this Sucesso makes it True.
    EXPECT_EQ(Coluna("enviado"), "False") << "the row's status waits for all its phones";
    EXPECT_EQ(Coluna("status_telcel1"), "Sucesso");
    EXPECT_EQ(Coluna("status_telcel2"), "");
    EXPECT_EQ(Coluna("log_erro"), "");
    EXPECT_EQ(painel.envios, 1);
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
    RegistrarResultadoDaLinha(id, 1);
    EXPECT_EQ(Coluna("enviado"), "True");
}

TEST_F(EnvioWhatsappTest, NoPdfAskedForNoDocument)
{
    // Phone 2 with AGerarPdf false: the survey still goes, but there is no maker call and no
    // sendMedia.
    Enviar(2, Fone2, false);
    EXPECT_TRUE(pdfsPedidos.isEmpty()) << "the maker is not called";
    EXPECT_EQ(Documentos(), 0);
    EXPECT_EQ(Textos(Pesquisa).size(), 1);
    EXPECT_EQ(Coluna("status_telcel2"), "Sucesso");
    EXPECT_EQ(painel.envios, 1);
}

TEST_F(EnvioWhatsappTest, SurveyWithoutRowGoesEmpty)
{
    db.Executar("delete from mensagem_pesquisa");
    Enviar(1, Fone1);
    // With no survey row, an empty text is still sent, with its delay, and the phone counts as
    // reached.
    EXPECT_EQ(Textos("").size(), 1);
    EXPECT_EQ(Textos("").first().Json["delay"].toInt(), 1000);
    EXPECT_EQ(Coluna("status_telcel1"), "Sucesso");
}

TEST_F(EnvioWhatsappTest, NumberCheckFailuresEndInNumeroInvalido)
{
    // 300 characters, used to show the stored log is cut to 100 characters after its "Erro
    // Desconhecido: " prefix.
    const QString longa = QString(300, 'x');
    struct TCaso {
        const char* nome;
        TFakeGateway::TResposta resposta;
        QString fone;
        QString log; // empty: only the prefix is known (the HTTP client's text)
    };
    const QList<TCaso> casos = {
        {"400", TFakeGateway::Json(400, R"({"exists":false})"), Fone1,
         "Erro Desconhecido: Status Code: 400|Número não existe."},
        {"400 with an empty number", TFakeGateway::Json(400, "{}"), "",
         "Erro Desconhecido: Status Code: 400|Número não existe."},
        {"500", TFakeGateway::Json(500, "{}"), Fone1,
         "Erro Desconhecido: StatusCode: 500|Houve um erro interno com a API ao verificar se o número existia"},
        {"404", TFakeGateway::Json(404, "Cannot POST /chat/fetchProfile"), Fone1,
         "Erro Desconhecido: StatusCode Desconhecido: 404|Cannot POST /chat/fetchProfile"},
        {"404 with a long answer", TFakeGateway::Json(404, longa.toUtf8()), Fone1,
         "Erro Desconhecido: " + ("StatusCode Desconhecido: 404|" + longa).left(100)},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Resets the same row for each case, so every case starts pending with no log and no
        // status.
        db.Executar("update mensagens_zap set enviado = 'False', log_erro = null, status_telcel1 = null");
        // Baseline for this case, since requests from earlier cases stay in the gateway's list.
        const qsizetype antes = gateway.Requisicoes().size();
        dialogos.Limpar();
        gateway.Responder("POST", "/chat/fetchProfile/.*", caso.resposta);

        Enviar(1, caso.fone);
        // Turns the phone's Falha into the row's Numero Invalido.
        RegistrarResultadoDaLinha(id, 1);

        // Three number checks per send, one per attempt, and no message requests after a failed
        // check.
        EXPECT_EQ(Verificacoes(), antes + 3) << "one number check per attempt, nothing else";
        EXPECT_EQ(gateway.Requisicoes().size(), antes + 3);
        EXPECT_EQ(Coluna("enviado"), "Numero Invalido");
        EXPECT_EQ(Coluna("status_telcel1"), "Falha");
        if (caso.log.isEmpty()) {
            EXPECT_TRUE(Coluna("log_erro").startsWith("Erro Desconhecido: "));
            EXPECT_GT(Coluna("log_erro").size(), QString("Erro Desconhecido: ").size());
        } else {
            EXPECT_EQ(Coluna("log_erro"), caso.log);
        }
        const auto caixas = dialogos.Caixas();
        // Only a 400 that got an answer raises boxes: three warnings, one per attempt. The number
        // in the text drops its first two digits, so Fone1 shows as 6299998888 and an empty number
        // shows as nothing. 500 and 404 raise no box.
        if (caso.resposta.Status == 400 && !caso.resposta.FecharConexao) {
            ASSERT_EQ(caixas.size(), 3);
            for (const auto& c : caixas) {
                EXPECT_EQ(c.tipo, TDialogosRoteirizados::TTipo::Aviso);
                EXPECT_EQ(c.icone, TTipoDialogo::Aviso);
                EXPECT_EQ(c.titulo, "Número Inexistente!");
                EXPECT_EQ(c.texto, "A cobrança para o cliente |Cliente da linha " + id +
                                       "| não foi realizada pois o número de telefone |" + caso.fone.mid(2) +
                                       "| não existe!\r\nStatus Code: 400");
            }
        } else {
            EXPECT_TRUE(caixas.isEmpty());
        }
    }
    // Across all cases nothing counted as sent and no PDF was made.
    EXPECT_EQ(painel.envios, 0);
    EXPECT_TRUE(pdfsPedidos.isEmpty());
}

TEST_F(EnvioWhatsappTest, GatewayWithoutAnyAnswerWritesNothing)
{
    // Every number check gets its connection closed without an answer.
    gateway.Responder("POST", "/chat/fetchProfile/.*", TFakeGateway::FecharConexao());
    // After three unanswered checks the operation raises TErroGatewayInacessivel and writes
    // nothing: the status, log and enviado stay as they were.
    EXPECT_THROW(Enviar(1, Fone1), TErroGatewayInacessivel);
    EXPECT_EQ(Verificacoes(), 3);
    EXPECT_EQ(Coluna("enviado"), "False");
    EXPECT_EQ(Coluna("status_telcel1"), "");
    EXPECT_EQ(Coluna("log_erro"), "");
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
    EXPECT_EQ(painel.envios, 0);
}

TEST_F(EnvioWhatsappTest, ThirdFailureWritesLogAndFalhaThenTheRowItsStatus)
{
    // Journal table filled by the trigger below, with n giving the order in which columns changed.
    db.Executar("create table ordem_de_escrita (n integer generated by default as identity, coluna varchar(40))");
    // "is distinct from" also fires on NULL-to-value changes, which the first write of log_erro
    // and status_telcel1 is.
    db.Executar("create trigger registrar_escrita for mensagens_zap after update as begin "
                "if (new.enviado is distinct from old.enviado) then "
                "  insert into ordem_de_escrita (coluna) values ('enviado=' || new.enviado); "
                "if (new.log_erro is distinct from old.log_erro) then "
                "  insert into ordem_de_escrita (coluna) values ('log_erro'); "
                "if (new.status_telcel1 is distinct from old.status_telcel1) then "
                "  insert into ordem_de_escrita (coluna) values ('status_telcel1=' || new.status_telcel1); "
                "end");
    gateway.Responder("POST", "/chat/fetchProfile/.*", TFakeGateway::Json(500, "{}"));

    Enviar(1, Fone1);
    RegistrarResultadoDaLinha(id, 1);

    QStringList ordem;
    for (const QStringList& linha : db.Conexao().GetQueryResults("select coluna from ordem_de_escrita order by n"))
        ordem.append(linha.value(0));
    // The log is written before the Falha status, and enviado changes only later, through
    // RegistrarResultadoDaLinha.
    EXPECT_EQ(ordem, (QStringList{"log_erro", "status_telcel1=Falha", "enviado=Numero Invalido"}));
}

TEST_F(EnvioWhatsappTest, FailingLastStatementReachesTheCaller)
{
    // The "Falha" statement is refused: the log is written, then the failing
    // statement is raised and the row stays pending.
    db.Executar("create exception falha_recusada 'falha recusada'");
    // Refuses any update that sets status_telcel2 to Falha. The earlier update of log_erro2 is
    // untouched by it.
    db.Executar("create trigger recusar_falha for mensagens_zap before update as begin "
                "if (new.status_telcel2 = 'Falha') then exception falha_recusada; end");
    gateway.Responder("POST", "/chat/fetchProfile/.*", TFakeGateway::Json(500, "{}"));
    // The database exception propagates through the operation and Enviar to the test.
    EXPECT_ANY_THROW(Enviar(2, Fone1));
    EXPECT_EQ(Coluna("enviado"), "False");
    // Phone 2's error goes to log_erro2, not log_erro, which stays empty.
    EXPECT_TRUE(Coluna("log_erro2").startsWith("Erro Desconhecido: StatusCode: 500|"));
    EXPECT_EQ(Coluna("status_telcel2"), "");
    EXPECT_EQ(Coluna("log_erro"), "");
}

TEST_F(EnvioWhatsappTest, TwoPhonesEachWithItsOwnOutcome)
{
    struct TCaso {
        const char* nome;
        int status1;
        int status2;
        QString enviado;
        QString telcel1, telcel2;
        int envios;
    };
    const QList<TCaso> casos = {
        {"phone 1 reached, phone 2 not", 200, 400, "Numero Invalido", "Sucesso", "Falha", 1},
        {"phone 1 not, phone 2 reached", 400, 200, "True", "Falha", "Sucesso", 1},
        {"both reached", 200, 200, "True", "Sucesso", "Sucesso", 2},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Resets every per-phone column, since the same row is reused across cases.
        db.Executar("update mensagens_zap set enviado = 'False', log_erro = null, log_erro2 = null, "
                    "status_telcel1 = null, status_telcel2 = null");
        painel.envios = 0;
        dialogos.Limpar();
        // The answer is chosen by the number in the body, so each phone gets its own status
        // through one script.
        gateway.Responder("POST", "/chat/fetchProfile/.*", [&](const TFakeGateway::TRequisicao& AR) {
            const int status = AR.Json["number"].toString() == Fone1 ? caso.status1 : caso.status2;
            return TFakeGateway::Json(status, "{}");
        });

        Enviar(1, Fone1);
        Enviar(2, Fone2);
        // 2 is the number of phones whose outcomes are combined into enviado.
        RegistrarResultadoDaLinha(id, 2);

        EXPECT_EQ(Coluna("enviado"), caso.enviado);
        EXPECT_EQ(Coluna("status_telcel1"), caso.telcel1);
        EXPECT_EQ(Coluna("status_telcel2"), caso.telcel2);
        EXPECT_EQ(Coluna("log_erro").isEmpty(), caso.status1 == 200);
        EXPECT_EQ(Coluna("log_erro2").isEmpty(), caso.status2 == 200);
        EXPECT_EQ(painel.envios, caso.envios);
        // Each phone whose check got a 400 adds three warning boxes, one per attempt.
        EXPECT_EQ(dialogos.Caixas().size(), caso.status1 == 400 || caso.status2 == 400 ? 3 : 0);
    }
}

TEST_F(EnvioWhatsappTest, RetryDoesNotRepeatWhatWasDelivered)
{
    struct TCaso {
        const char* nome;
        std::function<void()> roteiro;
        // Expected increases per request kind during one Enviar, including retried ones.
        int verificacoes, textos, linhas, pdfs, documentos, pesquisas;
    };
    // Makes only the first request with the given text fail. The counter is shared through
    // shared_ptr because the lambda is copied into the gateway and outlives this call.
    auto primeiraVezFalha = [this](const QString& ATexto, TFakeGateway::TResposta AFalha) {
        auto vezes = std::make_shared<std::atomic<int>>(0);
        gateway.Responder("POST", "/message/sendText/.*", [ATexto, AFalha, vezes](const TFakeGateway::TRequisicao& AR) {
            if (AR.Json["text"].toString() == ATexto && (*vezes)++ == 0)
                return AFalha;
            return TFakeGateway::Json(201, "{}");
        });
    };
    const QList<TCaso> casos = {
        {"survey without an answer", [&] { primeiraVezFalha(Pesquisa, TFakeGateway::FecharConexao()); }, 2, 1, 1, 1, 1,
         2},
        {"survey refused", [&] { primeiraVezFalha(Pesquisa, TFakeGateway::Json(500, "{}")); }, 2, 1, 1, 1, 1, 2},
        {"text refused", [&] { primeiraVezFalha(MensagemRecebida, TFakeGateway::Json(400, "{}")); }, 2, 2, 1, 1, 1, 1},
        {"text without an answer", [&] { primeiraVezFalha(MensagemRecebida, TFakeGateway::FecharConexao()); }, 2, 2, 1,
         1, 1, 1},
        {"document refused",
         [&] {
             gateway.ResponderEmSequencia("POST", "/message/sendMedia/.*",
                                          {TFakeGateway::Json(500, "{}"), TFakeGateway::Json(201, "{}")});
         },
         2, 1, 1, 2, 2, 1},
        {"document without an answer",
         [&] {
             gateway.ResponderEmSequencia("POST", "/message/sendMedia/.*",
                                          {TFakeGateway::FecharConexao(), TFakeGateway::Json(201, "{}")});
         },
         2, 1, 1, 2, 2, 1},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        NovaLinhaComGatewayRespondendo();
        caso.roteiro();
        // Counts taken after the script is set and before the send, since earlier cases' requests
        // remain.
        const qsizetype verificacoes = Verificacoes(), textos = Textos(MensagemRecebida).size(),
                        linhas = Textos(Linha).size(), documentos = Documentos(), pesquisas = Textos(Pesquisa).size();
        pdfsPedidos.clear();
        painel.envios = 0;

        Enviar(1, Fone1);

        EXPECT_EQ(Verificacoes() - verificacoes, caso.verificacoes);
        EXPECT_EQ(Textos(MensagemRecebida).size() - textos, caso.textos);
        EXPECT_EQ(Textos(Linha).size() - linhas, caso.linhas);
        EXPECT_EQ(pdfsPedidos.size(), caso.pdfs);
        EXPECT_EQ(Documentos() - documentos, caso.documentos);
        EXPECT_EQ(Textos(Pesquisa).size() - pesquisas, caso.pesquisas);
        // Every case ends with the phone reached and one send counted, despite the failed first
        // attempt.
        EXPECT_EQ(Coluna("status_telcel1"), "Sucesso");
        EXPECT_EQ(painel.envios, 1);
    }
}

// The database does not take the record of a step that has reached the
// phone: the send stops there, the record waits in the journal, and once it
// is written (as the send loop does before its next row) the next send goes
// on from it: nothing reaches the phone twice.
TEST_F(EnvioWhatsappTest, AStepTheDatabaseDoesNotRecordIsKeptAndNeverSentAgain)
{
    // The trigger raises whenever the new status_telcel1 is listed in recusar, so each loop pass
    // refuses exactly one step's record.
    db.Executar("create exception registro_recusado 'registro recusado'");
    db.Executar("create table recusar (status varchar(20))");
    db.Executar("create trigger recusar_registro for mensagens_zap before update as begin "
                "if (exists (select 1 from recusar where status = new.status_telcel1)) then "
                "exception registro_recusado; end");
    const QString arquivo = TDiarioDeEnvio::Arquivo("whatsapp");
    // Step names as status_telcel1 records them, in delivery order: Texto, Linha, Boleto, Sucesso.
    for (const QString etapa : {"Texto", "Linha", "Boleto", "Sucesso"}) {
        SCOPED_TRACE(etapa.toStdString());
        NovaLinhaComGatewayRespondendo();
        const qsizetype antes = gateway.Requisicoes().size();
        painel.envios = 0;
        db.Executar("insert into recusar values ('" + etapa + "')");

        // The refused write stops the send with TErroEnvioInterrompido, after that step already
        // reached the phone.
        EXPECT_THROW(Enviar(1, Fone1), TErroEnvioInterrompido);
        EXPECT_NE(Coluna("status_telcel1"), etapa);
        // A refused record is not a number failure, so no log is written.
        EXPECT_EQ(Coluna("log_erro"), "") << "not the number's failure";
        // The step's record waits in the journal file named for the whatsapp channel.
        EXPECT_TRUE(QFile::exists(arquivo));
        // While the database still refuses it, the record stays.
        EXPECT_THROW(TDiarioDeEnvio("whatsapp").Aplicar(), TErroEnvioInterrompido);
        EXPECT_TRUE(QFile::exists(arquivo));

        // With the refusal lifted, Aplicar writes the recorded step and removes the file.
        db.Executar("delete from recusar");
        TDiarioDeEnvio("whatsapp").Aplicar();
        EXPECT_EQ(Coluna("status_telcel1"), etapa);
        EXPECT_FALSE(QFile::exists(arquivo));
        // The next send resumes after the recorded step, so each piece is sent only once overall.
        Enviar(1, Fone1);
        EXPECT_EQ(Coluna("status_telcel1"), "Sucesso");

        QStringList pedidos;
        // Number checks are skipped: only deliveries are listed, with the document shown as
        // "documento".
        for (const auto& r : gateway.Requisicoes().mid(antes))
            if (!r.Caminho.startsWith("/chat/"))
                pedidos << (r.Caminho.startsWith("/message/sendMedia") ? "documento" : r.Json["text"].toString());
        EXPECT_EQ(pedidos, (QStringList{MensagemRecebida, Linha, "documento", Pesquisa})) << "each once, in order";
        EXPECT_EQ(painel.envios, 1);
    }
}

// The send loop's check before each request: once it forbids one, that
// request and every one after it stay unmade, what already went stays
// recorded, and no attempt follows.
TEST_F(EnvioWhatsappTest, TheCheckBeforeEachRequestStopsTheSendThere)
{
    struct TCaso {
        const char* nome;
        int permitidas;
        QString registrado;
    };
    // permitidas is how many checks pass before the panel throws, and registrado is the last step
    // recorded by then. For example, with 3, the check, text and line go, the status is Linha, and
    // the document is never requested.
    const QList<TCaso> casos = {
        {"the number check", 0, ""},  {"the text", 1, ""},         {"the typeable line", 2, "Texto"},
        {"the document", 3, "Linha"}, {"the survey", 4, "Boleto"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        NovaLinhaComGatewayRespondendo();
        const qsizetype antes = gateway.Requisicoes().size();
        pdfsPedidos.clear();
        int checagens = 0;
        // Throws on check number permitidas + 1, so with 2 the third request never leaves.
        painel.antesDaRequisicao = [&] {
            if (++checagens > caso.permitidas)
                throw TErroEnvioInterrompido("o canal foi perdido");
        };

        EXPECT_THROW(Enviar(1, Fone1), TErroEnvioInterrompido);
        // The lambda captures checagens and caso by reference. Clearing it keeps the panel from
        // calling it once they are gone.
        painel.antesDaRequisicao = nullptr;
        EXPECT_EQ(gateway.Requisicoes().size() - antes, caso.permitidas);
        EXPECT_EQ(checagens, caso.permitidas + 1) << "one check per request, and no other attempt";
        EXPECT_EQ(Coluna("status_telcel1"), caso.registrado);
        EXPECT_EQ(Coluna("log_erro"), "");
        EXPECT_EQ(Coluna("enviado"), "False");
        // The PDF is made only after the document request's check passes, that is when permitidas
        // is 4.
        EXPECT_EQ(pdfsPedidos.size(), caso.permitidas > 3 ? 1 : 0) << "no boleto made for nothing";
    }
    EXPECT_EQ(painel.envios, 0);
}

TEST_F(EnvioWhatsappTest, TypeableLineRefusedOnEveryAttemptStillDeliversTheRest)
{
    // Only the typeable line is refused, on every attempt; every other text is accepted.
    gateway.Responder("POST", "/message/sendText/.*", [&](const TFakeGateway::TRequisicao& AR) {
        return AR.Json["text"].toString() == Linha ? TFakeGateway::Json(500, R"({"error":"boom"})")
                                                   : TFakeGateway::Json(201, "{}");
    });

    Enviar(1, Fone1);
    RegistrarResultadoDaLinha(id, 1);

    // Log and box text: the step's error, then "\r\nStatus Code: 500" appended.
    const QString falha = R"(Erro ao enviar linha digitável: StatusCode: 500|{"error":"boom"})"
                          "\r\nStatus Code: 500";
    ASSERT_EQ(dialogos.Caixas().size(), 3) << "one box per attempt at the line";
    for (const auto& c : dialogos.Caixas()) {
        EXPECT_EQ(c.tipo, TDialogosRoteirizados::TTipo::Mensagem);
        EXPECT_EQ(c.texto, falha);
    }
    EXPECT_EQ(Verificacoes(), 3);
    EXPECT_EQ(Textos(MensagemRecebida).size(), 1);
    // The line is tried three times, and each other piece goes once. The operation moves on to the
    // document and survey after the third refusal.
    EXPECT_EQ(Textos(Linha).size(), 3);
    EXPECT_EQ(Documentos(), 1);
    EXPECT_EQ(Textos(Pesquisa).size(), 1);
    // The number is good: the phone counts as reached, and the line's
    // failure stays in its log column.
    EXPECT_EQ(Coluna("status_telcel1"), "Sucesso");
    EXPECT_EQ(Coluna("enviado"), "True");
    EXPECT_EQ(Coluna("log_erro"), falha);
    EXPECT_EQ(painel.envios, 1);
}

TEST_F(EnvioWhatsappTest, GatewayGoneMidwayLeavesThePhonePendingAndTheNextRunSendsOnlyTheRest)
{
    struct TCaso {
        const char* nome;
        // The first request left without an answer, and every one after it.
        std::function<bool(const TFakeGateway::TRequisicao&)> queda;
        QString registrado;
    };
    const auto texto = [](const QString& AT) {
        return [AT](const TFakeGateway::TRequisicao& AR) { return AR.Json["text"].toString() == AT; };
    };
    const QList<TCaso> casos = {
        {"at the text", texto(MensagemRecebida), ""},
        {"at the typeable line", texto(Linha), "Texto"},
        {"at the document",
         [](const TFakeGateway::TRequisicao& AR) { return AR.Caminho.startsWith("/message/sendMedia"); }, "Linha"},
        {"at the survey", texto(Pesquisa), "Boleto"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        NovaLinhaComGatewayRespondendo();
        const qsizetype antes = gateway.Requisicoes().size();
        painel.envios = 0;
        dialogos.Limpar();
        // Shared flag so that once one script drops a connection, the scripts for the other two
        // paths drop theirs as well.
        auto fora = std::make_shared<std::atomic<bool>>(false);
        // One script for all three paths, so the drop covers every request kind after the first
        // match.
        for (const char* caminho : {"/chat/fetchProfile/.*", "/message/sendText/.*", "/message/sendMedia/.*"})
            gateway.Responder("POST", caminho, [fora, queda = caso.queda](const TFakeGateway::TRequisicao& AR) {
                if (*fora || queda(AR)) {
                    *fora = true;
                    return TFakeGateway::FecharConexao();
                }
                // Checks answer 200 and message requests answer 201.
                return TFakeGateway::Json(AR.Caminho.startsWith("/chat/") ? 200 : 201, "{}");
            });

        EXPECT_THROW(Enviar(1, Fone1), TErroGatewayInacessivel);
        // registrado is the last step that got an answer before the drop; "" means nothing was
        // recorded.
        EXPECT_EQ(Coluna("status_telcel1"), caso.registrado) << "what reached the phone, and no outcome";
        EXPECT_EQ(Coluna("log_erro"), "");
        EXPECT_EQ(Coluna("enviado"), "False");
        EXPECT_EQ(painel.envios, 0);

        // The gateway is back: the next run sends only what never got an
        // answer, the request cut off and what follows it, once each.
        GatewayRespondendo();
        Enviar(1, Fone1);
        EXPECT_EQ(Coluna("status_telcel1"), "Sucesso");
        EXPECT_EQ(painel.envios, 1);
        QStringList pedidos;
        for (const auto& r : gateway.Requisicoes().mid(antes))
            if (!r.Caminho.startsWith("/chat/"))
                pedidos << (r.Caminho.startsWith("/message/sendMedia") ? "documento" : r.Json["text"].toString());
        // The request cut off is counted twice (first run and rerun) and everything else once. For
        // example, at the document: registrado is Linha and "documento" appears twice.
        EXPECT_EQ(pedidos.count(MensagemRecebida), caso.registrado.isEmpty() ? 2 : 1);
        EXPECT_EQ(pedidos.count(Linha), caso.registrado == "Texto" ? 2 : 1);
        EXPECT_EQ(pedidos.count("documento"), caso.registrado == "Linha" ? 2 : 1);
        EXPECT_EQ(pedidos.count(Pesquisa), caso.registrado == "Boleto" ? 2 : 1);
    }

    // A phone that already has its outcome is never tried again.
    const qsizetype antes = gateway.Requisicoes().size();
    // Both phones already have outcomes, so neither send may issue any request.
    db.Executar("update mensagens_zap set status_telcel1 = 'Sucesso', status_telcel2 = 'Falha' where id = " + id);
    Enviar(1, Fone1);
    Enviar(2, Fone2);
    EXPECT_EQ(gateway.Requisicoes().size(), antes);
}

TEST_F(EnvioWhatsappTest, ErrorTextsAreStoredAsTheyAreWithinTheColumn)
{
    // An answer quoted in the error, with quotes and characters the column's
    // code page has and has not.
    const QByteArray resposta = R"({"message":"it's \"gone\" – número ✓"})";
    // 418 is outside the statuses the check knows, so the log reads "StatusCode Desconhecido:
    // 418|" followed by the answer as received.
    gateway.Responder("POST", "/chat/fetchProfile/.*", TFakeGateway::Json(418, resposta));
    Enviar(1, Fone1);
    // "✓" is not in the column's code page and is stored as "?".
    EXPECT_EQ(Coluna("log_erro"),
              "Erro Desconhecido: StatusCode Desconhecido: 418|" + QString::fromUtf8(resposta).replace("✓", "?"));
    EXPECT_EQ(Coluna("status_telcel1"), "Falha");

    // An account that cannot be read fails with its own, longer text.
    const QString motivo = "conta 'bloqueada' " + QString(700, 'y');
    // Replaces the account table with a procedure that raises, so reading the account fails before
    // any request.
    db.Executar("drop table numero_zap");
    // Single quotes are doubled to keep the message inside the SQL literal.
    db.Executar("create exception conta_ilegivel '" + QString(motivo).replace("'", "''") + "'");
    db.Executar("create procedure numero_zap returns (numero_de_telefone varchar(20), senha varchar(60)) as "
                "begin exception conta_ilegivel; suspend; end");
    Enviar(2, Fone1);
    const QString log = Coluna("log_erro2");
    // The 700+ character reason arrives cut to 500 characters in log_erro2, without the "Erro
    // Desconhecido" prefix.
    EXPECT_EQ(log.size(), 500);
    EXPECT_TRUE(log.contains("conta 'bloqueada' yyy")) << log.toStdString();
    EXPECT_FALSE(log.startsWith("Erro Desconhecido")) << log.toStdString();
    EXPECT_EQ(Coluna("status_telcel2"), "Falha");
    // All three checks come from the first send. The second made none because the account could
    // not be read.
    EXPECT_EQ(Verificacoes(), 3);
}
