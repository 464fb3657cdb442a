/*
 * Runs ExecutarRequisicao against a local TFakeGateway that records every request it receives and
 * serves the answers set with Responder. The tests check that method, path, headers and body go
 * out unchanged, whatever the payload size. They check that any HTTP status comes back as a
 * response. No server, a dropped connection or an untrusted certificate raises TErroHttp instead.
 * HTTPS trust follows DefinirArquivoDeCertificados, and a TInterrupcaoDeRequisicoes scope can end
 * a request that is still waiting.
 */
#include "fakes/FakeGateway.h"
#include "platform/Http.h"
#include "support/ImpressaoQt.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Every request carries the same apikey header. The body defaults to none, so GET and DELETE go
// out without one.
TRequisicaoRest Requisicao(TMetodoHttp AMetodo, const QString& AUrl, std::optional<QByteArray> ACorpo = std::nullopt)
{
    TRequisicaoRest r;
    r.Metodo = AMetodo;
    r.Url = AUrl;
    r.Cabecalhos = {{"apikey", "chave123"}};
    r.CorpoJson = std::move(ACorpo);
    return r;
}

// Restores the system's certificate store whatever the test did.
struct TCertificadosDoSistema {
    // Because this is a local object, its destructor runs even when an ASSERT ends the test early.
    ~TCertificadosDoSistema() { DefinirArquivoDeCertificados(QString()); }
};

} // namespace

TEST(Http, SendsMethodPathHeaderAndBodyAsGiven)
{
    struct TCaso {
        TMetodoHttp metodo;
        QString nomeDoMetodo;
        QString caminho;
        std::optional<QByteArray> corpo;
    };
    const QList<TCaso> casos = {
        {TMetodoHttp::Get, "GET", "/instance/connectionState/5562-abc", std::nullopt},
        {TMetodoHttp::Post, "POST", "/message/sendText/-", QByteArray(R"({"number":"556299998888","text":"Olá"})")},
        {TMetodoHttp::Delete, "DELETE", "/instance/logout/x", std::nullopt},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nomeDoMetodo.toStdString());
        TFakeGateway gateway;
        // The ".*" pattern answers that method on any path, so one rule serves each case's own
        // path.
        gateway.Responder(caso.nomeDoMetodo, ".*", TFakeGateway::Json(200, "{}"));

        ExecutarRequisicao(Requisicao(caso.metodo, gateway.Url() + caso.caminho, caso.corpo));

        const auto recebidas = gateway.Requisicoes();
        ASSERT_EQ(recebidas.size(), 1);
        const auto& r = recebidas.first();
        EXPECT_EQ(r.Metodo, caso.nomeDoMetodo);
        EXPECT_EQ(r.Caminho, caso.caminho);
        EXPECT_EQ(r.Cabecalhos.values("apikey"), QStringList{"chave123"});
        // A request with a body must declare it as JSON and carry its exact bytes. A request
        // without one must have neither a content-type header nor a body.
        if (caso.corpo) {
            EXPECT_EQ(r.Cabecalho("content-type"), "application/json");
            EXPECT_EQ(r.Corpo, *caso.corpo);
        } else {
            EXPECT_FALSE(r.Cabecalhos.contains("content-type"));
            EXPECT_TRUE(r.Corpo.isEmpty());
        }
    }
}

TEST(Http, EveryStatusIsAnAnswer)
{
    TFakeGateway gateway;
    // One gateway serves every status. Each iteration's Responder for POST /x must be the one
    // served, because the body it expects names that iteration's status. Statuses of 400 and above
    // still come back as a TRespostaRest, not as an exception.
    for (int status : {200, 201, 400, 404, 500, 503}) {
        SCOPED_TRACE(status);
        const QByteArray corpo = "{\"status\":" + QByteArray::number(status) + "}";
        gateway.Responder("POST", "/x", TFakeGateway::Json(status, corpo));

        const TRespostaRest resposta = ExecutarRequisicao(Requisicao(TMetodoHttp::Post, gateway.Url() + "/x",
                                                                     QByteArray("{}")));

        EXPECT_EQ(resposta.StatusCode, status);
        EXPECT_EQ(resposta.Conteudo, corpo);
    }
}

TEST(Http, LargeBodyArrivesWhole)
{
    TFakeGateway gateway;
    gateway.Responder("POST", "/m", TFakeGateway::Json(201, "{}"));
    // The body is 3 × 1024 × 1024 = 3145728 'A' bytes inside the 12 bytes of JSON around them,
    // 3145740 bytes in all.
    const QByteArray corpo = "{\"media\":\"" + QByteArray(3 * 1024 * 1024, 'A') + "\"}";

    const TRespostaRest resposta = ExecutarRequisicao(Requisicao(TMetodoHttp::Post, gateway.Url() + "/m", corpo));

    EXPECT_EQ(resposta.StatusCode, 201);
    ASSERT_EQ(gateway.Requisicoes().size(), 1);
    EXPECT_EQ(gateway.Requisicoes().first().Corpo, corpo);
}

TEST(Http, NoAnswerRaisesWithTheClientsText)
{
    QString semServidor;
    {
        // The gateway is destroyed when this block ends, so its URL then points at a port nothing
        // listens on.
        TFakeGateway fechado;
        semServidor = fechado.Url();
    }
    TFakeGateway cortaConexao;
    cortaConexao.Responder("POST", ".*", TFakeGateway::FecharConexao());

    for (const QString& url : {semServidor + "/x", cortaConexao.Url() + "/x"}) {
        SCOPED_TRACE(url.toStdString());
        try {
            ExecutarRequisicao(Requisicao(TMetodoHttp::Post, url, QByteArray("{}")));
            ADD_FAILURE() << "no error raised";
        } catch (const TErroHttp& e) {
            EXPECT_FALSE(e.Texto().trimmed().isEmpty());
        }
    }
    // The dropping gateway did receive the request before closing the connection.
    EXPECT_EQ(cortaConexao.Requisicoes().size(), 1);
}

TEST(Http, HttpsTrustsOnlyTheGivenCertificates)
{
    TCertificadosDoSistema restaurar;
    TFakeGateway gateway(TFakeGateway::TProtocolo::Https);
    gateway.Responder("GET", "/s", TFakeGateway::Json(200, R"({"ok":true})"));
    ASSERT_TRUE(gateway.Url().startsWith("https://"));

    // The test certificate is in no system store: the peer must be refused.
    DefinirArquivoDeCertificados(QString());
    // The handshake fails before any request is sent, so the gateway records nothing.
    EXPECT_THROW(ExecutarRequisicao(Requisicao(TMetodoHttp::Get, gateway.Url() + "/s")), TErroHttp);
    EXPECT_TRUE(gateway.Requisicoes().isEmpty());

    // Trusting the gateway's own certificate file lets the same request through.
    DefinirArquivoDeCertificados(gateway.ArquivoDoCertificado());
    const TRespostaRest resposta = ExecutarRequisicao(Requisicao(TMetodoHttp::Get, gateway.Url() + "/s"));
    EXPECT_EQ(resposta.StatusCode, 200);
    EXPECT_EQ(resposta.Texto(), R"({"ok":true})");
}

TEST(Http, AnInterruptionEndsARequestTheServerIsSlowToAnswer)
{
    TFakeGateway lento;
    lento.Responder("GET", "/lento", [](const TFakeGateway::TRequisicao&) {
        // The answer comes after 2.5 s, longer than the 2 s the elapsed-time check allows.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        return TFakeGateway::Json(200, "{}");
    });
    std::atomic<bool> interromper{false};
    std::thread interruptor([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        interromper = true;
    });
    QElapsedTimer relogio;
    relogio.start();
    {
        // Inside this scope, the callback is consulted while a request on this thread waits. Once
        // the flag turns true after about 300 ms, the request raises TErroHttp.
        TInterrupcaoDeRequisicoes interrupcao([&] { return interromper.load(); });
        EXPECT_THROW(ExecutarRequisicao(Requisicao(TMetodoHttp::Get, lento.Url() + "/lento")), TErroHttp);
    }
    // Well before the server would have answered.
    EXPECT_LT(relogio.elapsed(), 2000) << relogio.elapsed();
    // The helper thread is joined before the flag is touched again.
    interruptor.join();

    // Outside its scope the same thread's requests run to their answer.
    lento.Responder("GET", "/rapido", TFakeGateway::Json(200, R"({"ok":true})"));
    // The flag is already true. Setting it again shows that, once the scope has ended, the
    // callback no longer applies.
    interromper = true;
    EXPECT_EQ(ExecutarRequisicao(Requisicao(TMetodoHttp::Get, lento.Url() + "/rapido")).StatusCode, 200);
}
