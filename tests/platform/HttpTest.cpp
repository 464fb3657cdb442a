#include "platform/Http.h"
#include "fakes/FakeGateway.h"
#include "support/ImpressaoQt.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

RequisicaoRest Requisicao(MetodoHttp metodo, const QString& url,
                          std::optional<QByteArray> corpo = std::nullopt)
{
    RequisicaoRest r;
    r.Metodo = metodo;
    r.Url = url;
    r.Cabecalhos = {{"apikey", "chave123"}};
    r.CorpoJson = std::move(corpo);
    return r;
}

// Restores the system's certificate store whatever the test did.
struct CertificadosDoSistema {
    ~CertificadosDoSistema() { DefinirArquivoDeCertificados(QString()); }
};

} // namespace

TEST(Http, SendsMethodPathHeaderAndBodyAsGiven)
{
    struct Caso {
        MetodoHttp metodo;
        QString nomeDoMetodo;
        QString caminho;
        std::optional<QByteArray> corpo;
    };
    const QList<Caso> casos = {
        {MetodoHttp::Get, "GET", "/instance/connectionState/5562-abc", std::nullopt},
        {MetodoHttp::Post, "POST", "/message/sendText/-", QByteArray(R"({"number":"556299998888","text":"Olá"})")},
        {MetodoHttp::Delete, "DELETE", "/instance/logout/x", std::nullopt},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nomeDoMetodo.toStdString());
        FakeGateway gateway;
        gateway.Responder(caso.nomeDoMetodo, ".*", FakeGateway::Json(200, "{}"));

        ExecutarRequisicao(Requisicao(caso.metodo, gateway.Url() + caso.caminho, caso.corpo));

        const auto recebidas = gateway.Requisicoes();
        ASSERT_EQ(recebidas.size(), 1);
        const auto& r = recebidas.first();
        EXPECT_EQ(r.Metodo, caso.nomeDoMetodo);
        EXPECT_EQ(r.Caminho, caso.caminho);
        EXPECT_EQ(r.Cabecalhos.values("apikey"), QStringList{"chave123"});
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
    FakeGateway gateway;
    for (int status : {200, 201, 400, 404, 500, 503}) {
        SCOPED_TRACE(status);
        const QByteArray corpo = "{\"status\":" + QByteArray::number(status) + "}";
        gateway.Responder("POST", "/x", FakeGateway::Json(status, corpo));

        const RespostaRest resposta =
            ExecutarRequisicao(Requisicao(MetodoHttp::Post, gateway.Url() + "/x", QByteArray("{}")));

        EXPECT_EQ(resposta.StatusCode, status);
        EXPECT_EQ(resposta.Conteudo, corpo);
    }
}

TEST(Http, LargeBodyArrivesWhole)
{
    FakeGateway gateway;
    gateway.Responder("POST", "/m", FakeGateway::Json(201, "{}"));
    const QByteArray corpo = "{\"media\":\"" + QByteArray(3 * 1024 * 1024, 'A') + "\"}";

    const RespostaRest resposta =
        ExecutarRequisicao(Requisicao(MetodoHttp::Post, gateway.Url() + "/m", corpo));

    EXPECT_EQ(resposta.StatusCode, 201);
    ASSERT_EQ(gateway.Requisicoes().size(), 1);
    EXPECT_EQ(gateway.Requisicoes().first().Corpo, corpo);
}

TEST(Http, NoAnswerRaisesWithTheClientsText)
{
    QString semServidor;
    {
        FakeGateway fechado;
        semServidor = fechado.Url();
    }
    FakeGateway cortaConexao;
    cortaConexao.Responder("POST", ".*", FakeGateway::FecharConexao());

    for (const QString& url : {semServidor + "/x", cortaConexao.Url() + "/x"}) {
        SCOPED_TRACE(url.toStdString());
        try {
            ExecutarRequisicao(Requisicao(MetodoHttp::Post, url, QByteArray("{}")));
            ADD_FAILURE() << "no error raised";
        } catch (const ErroHttp& e) {
            EXPECT_FALSE(e.Texto().trimmed().isEmpty());
        }
    }
    EXPECT_EQ(cortaConexao.Requisicoes().size(), 1);
}

TEST(Http, HttpsTrustsOnlyTheGivenCertificates)
{
    CertificadosDoSistema restaurar;
    FakeGateway gateway(FakeGateway::Protocolo::Https);
    gateway.Responder("GET", "/s", FakeGateway::Json(200, R"({"ok":true})"));
    ASSERT_TRUE(gateway.Url().startsWith("https://"));

    // The test certificate is in no system store: the peer must be refused.
    DefinirArquivoDeCertificados(QString());
    EXPECT_THROW(ExecutarRequisicao(Requisicao(MetodoHttp::Get, gateway.Url() + "/s")), ErroHttp);
    EXPECT_TRUE(gateway.Requisicoes().isEmpty());

    DefinirArquivoDeCertificados(gateway.ArquivoDoCertificado());
    const RespostaRest resposta = ExecutarRequisicao(Requisicao(MetodoHttp::Get, gateway.Url() + "/s"));
    EXPECT_EQ(resposta.StatusCode, 200);
    EXPECT_EQ(resposta.Texto(), R"({"ok":true})");
}

TEST(Http, AnInterruptionEndsARequestTheServerIsSlowToAnswer)
{
    FakeGateway lento;
    lento.Responder("GET", "/lento", [](const FakeGateway::Requisicao&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        return FakeGateway::Json(200, "{}");
    });
    std::atomic<bool> interromper{false};
    std::thread interruptor([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        interromper = true;
    });
    QElapsedTimer relogio;
    relogio.start();
    {
        InterrupcaoDeRequisicoes interrupcao([&] { return interromper.load(); });
        EXPECT_THROW(ExecutarRequisicao(Requisicao(MetodoHttp::Get, lento.Url() + "/lento")), ErroHttp);
    }
    // Well before the server would have answered.
    EXPECT_LT(relogio.elapsed(), 2000) << relogio.elapsed();
    interruptor.join();

    // Outside its scope the same thread's requests run to their answer.
    lento.Responder("GET", "/rapido", FakeGateway::Json(200, R"({"ok":true})"));
    interromper = true;
    EXPECT_EQ(ExecutarRequisicao(Requisicao(MetodoHttp::Get, lento.Url() + "/rapido")).StatusCode, 200);
}
