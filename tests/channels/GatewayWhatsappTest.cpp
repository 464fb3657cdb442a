/*
 * Tests the WhatsApp gateway client's free functions against a fake gateway that the client's URL
 * and key point at while the fake is alive. The checks cover each call's HTTP method, path,
 * percent-encoded target, apikey header and JSON body, and the exact encoding of texts and Base64
 * documents. They also cover how the instance name is built from the numero_zap row and the
 * parsing helpers for text members, message records and QR-code images. The last tests pin down
 * which statuses count as answers and how environment variables override the built-in URL, key and
 * certificate file.
 */
#include "channels/GatewayWhatsapp.h"
#include "support/BancoDeTeste.h"
#include "support/GatewayDeTeste.h"
#include "support/ImpressaoQt.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

namespace {

using TChamada = std::function<TRespostaRest()>;

// One client call and what it must send. corpo nullopt means no body and no content-type header
// are expected.
struct TCasoDeRequisicao {
    const char* nome;
    TChamada chamada;
    QString metodo;
    QString caminho;
    std::optional<QJsonObject> corpo;
};

// Checks that the body parsed as a JSON object and returns it. On a bad body the object is empty,
// so the caller's comparison fails instead of crashing.
QJsonObject CorpoRecebido(const TFakeGateway::TRequisicao& AR)
{
    EXPECT_TRUE(AR.JsonValido) << AR.Corpo.toStdString();
    EXPECT_TRUE(AR.Json.isObject()) << AR.Corpo.toStdString();
    return AR.Json.object();
}

} // namespace

TEST(GatewayWhatsapp, EachRequestHasItsMethodPathHeaderAndBody)
{
    TGatewayDeTeste gateway;
    // Any path answers by method, so every call in the list gets a reply.
    gateway.Responder("GET", ".*", TFakeGateway::Json(200, "{}"));
    gateway.Responder("POST", ".*", TFakeGateway::Json(201, "{}"));
    gateway.Responder("DELETE", ".*", TFakeGateway::Json(200, "{}"));
    struct TInstancia {
        QString nome;
        // How the name travels in a path.
        QString naUrl;
    };
    // A password as stored may hold what a path gives a meaning to.
    for (const TInstancia& instancia :
         {TInstancia{"556299998888-1234", "556299998888-1234"},
          TInstancia{"556299998888-a/b?c#d%e f+ç", "556299998888-a%2Fb%3Fc%23d%25e%20f%2B%C3%A7"}}) {
        SCOPED_TRACE(instancia.nome.toStdString());
        const QString& inst = instancia.nome;
        const QList<TCasoDeRequisicao> casos = {
            {"connection state", [&] { return GetEstadoDaConexao(inst); }, "GET", "/instance/connectionState/",
             std::nullopt},
            {"profile picture", [&] { return GetFotoDePerfil(inst, "556299998888"); }, "POST",
             "/chat/fetchProfilePictureUrl/", QJsonObject{{"number", "556299998888"}}},
            {"create instance", [&] { return CriarInstancia(inst); }, "POST", "/instance/create",
             QJsonObject{{"instanceName", inst}, {"qrcode", true}, {"integration", "WHATSAPP-BAILEYS"}}},
            {"connect", [&] { return ConectarInstancia(inst); }, "GET", "/instance/connect/", std::nullopt},
            {"logout", [&] { return DesconectarInstancia(inst); }, "DELETE", "/instance/logout/", std::nullopt},
            {"number check", [&] { return VerificarNumero(inst, "556287654321"); }, "POST", "/chat/fetchProfile/",
             QJsonObject{{"number", "556287654321"}}},
            {"number check, empty number", [&] { return VerificarNumero(inst, ""); }, "POST", "/chat/fetchProfile/",
             QJsonObject{{"number", ""}}},
            {"send text", [&] { return EnviarTexto(inst, "556287654321", "Olá"); }, "POST", "/message/sendText/",
             QJsonObject{{"number", "556287654321"}, {"text", "Olá"}}},
            {"send text with delay", [&] { return EnviarTextoComAtraso(inst, "556287654321", "Pesquisa"); }, "POST",
             "/message/sendText/", QJsonObject{{"number", "556287654321"}, {"text", "Pesquisa"}, {"delay", 1000}}},
            {"send document", [&] { return EnviarDocumentoPdf(inst, "556287654321", "%PDF-1.4", "MARIA.pdf"); }, "POST",
             "/message/sendMedia/",
             QJsonObject{{"number", "556287654321"},
                         {"mediatype", "document"},
                         {"mimetype", "application/pdf"},
                         {"media", QString::fromLatin1(QByteArray("%PDF-1.4").toBase64())},
                         {"fileName", "MARIA.pdf"}}},
            {"find messages", [&] { return BuscarMensagens(inst, "556287654321"); }, "POST", "/chat/findMessages/",
             QJsonObject{{"offset", 100},
                         {"where", QJsonObject{{"key", QJsonObject{{"remoteJid", "556287654321@s.whatsapp.net"}}}}}}},
        };

        const qsizetype antes = gateway.Requisicoes().size();
        // Index of the next expected request. Each call must add exactly one.
        qsizetype vistas = antes;
        for (const TCasoDeRequisicao& caso : casos) {
            SCOPED_TRACE(caso.nome);
            caso.chamada();
            const auto recebidas = gateway.Requisicoes();
            ASSERT_EQ(recebidas.size(), vistas + 1);
            const auto& r = recebidas[vistas++];
            EXPECT_EQ(r.Metodo, caso.metodo);
            // Every path but the create's ends with the instance's name.
            const bool comInstancia = caso.caminho.endsWith('/');
            EXPECT_EQ(r.Caminho, comInstancia ? caso.caminho + inst : caso.caminho);
            EXPECT_EQ(r.Alvo, comInstancia ? caso.caminho + instancia.naUrl : caso.caminho);
            // Exactly one apikey header, carrying the test key.
            EXPECT_EQ(r.Cabecalhos.values("apikey"), QStringList{TGatewayDeTeste::Chave});
            if (caso.corpo) {
                EXPECT_EQ(r.Cabecalho("content-type"), "application/json");
                EXPECT_EQ(CorpoRecebido(r), *caso.corpo);
            } else {
                EXPECT_FALSE(r.Cabecalhos.contains("content-type"));
                EXPECT_TRUE(r.Corpo.isEmpty());
            }
        }
        // The JSON literals stay literals, not texts.
        const auto recebidas = gateway.Requisicoes();
        // Offsets into casos: 2 is create instance, 8 is send text with delay and 10 is find
        // messages. qrcode must be a JSON bool and the numbers must be JSON numbers.
        EXPECT_TRUE(recebidas[antes + 2].Json["qrcode"].isBool());
        EXPECT_TRUE(recebidas[antes + 8].Json["delay"].isDouble());
        EXPECT_TRUE(recebidas[antes + 10].Json["offset"].isDouble());
    }
}

TEST(GatewayWhatsapp, TextsWithBreaksQuotesBackslashesAndAccentsArriveIntact)
{
    TGatewayDeTeste gateway;
    gateway.Responder("POST", ".*", TFakeGateway::Json(201, "{}"));
    struct TCaso {
        QString enviado;
        QString recebido;
    };
    const QList<TCaso> casos = {
        {"Olá Maria,\r\nseu boleto vence hoje.", "Olá Maria,\nseu boleto vence hoje."},
        {"Linha 1\r\n\r\nLinha 3\r\n", "Linha 1\n\nLinha 3\n"},
        {R"(Diga "SIM" ou "NÃO")", R"(Diga "SIM" ou "NÃO")"},
        {R"(C:\boletos\n1001 \u0041)", R"(C:\boletos\n1001 \u0041)"},
        {"tab\there, bell\x07, ç€ü", "tab\there, bell\x07, ç€ü"},
        {"", ""},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.enviado.toStdString());
        // Both text calls must convert \r\n to \n and leave backslash sequences, quotes, control
        // characters and accents literal. An empty text is still sent as "".
        EnviarTexto("-", "556299998888", caso.enviado);
        EnviarTextoComAtraso("-", "556299998888", caso.enviado);
        const auto recebidas = gateway.Requisicoes();
        ASSERT_GE(recebidas.size(), 2);
        for (const auto& r : {recebidas[recebidas.size() - 2], recebidas.last()}) {
            EXPECT_EQ(CorpoRecebido(r).value("text").toString(), caso.recebido);
            EXPECT_EQ(CorpoRecebido(r).value("number").toString(), "556299998888");
        }
    }
}

TEST(GatewayWhatsapp, DocumentIsOneLineOfStandardBase64)
{
    TGatewayDeTeste gateway;
    gateway.Responder("POST", ".*", TFakeGateway::Json(201, "{}"));
    // Every byte value, and a size whose Base64 needs padding and would be
    // wrapped by an encoder that breaks lines.
    QByteArray pdf;
    // 200002 bytes leaves a remainder of 1 when divided by 3, so the Base64 must end in padding,
    // which the endsWith('=') check relies on.
    for (int i = 0; i < 200002; ++i)
        pdf.append(char(QRandomGenerator::global()->bounded(256)));

    EnviarDocumentoPdf("-", "556299998888", pdf, "JOÃO D'ÁVILA.pdf");

    ASSERT_EQ(gateway.Requisicoes().size(), 1);
    const auto r = gateway.Requisicoes().first();
    EXPECT_FALSE(r.Corpo.contains('\n'));
    EXPECT_FALSE(r.Corpo.contains('\r'));
    const QString media = CorpoRecebido(r).value("media").toString();
    EXPECT_TRUE(media.endsWith('='));
    // AbortOnBase64DecodingErrors yields an empty result on any bad character, so a stray break or
    // symbol fails the comparison.
    EXPECT_EQ(QByteArray::fromBase64(media.toLatin1(), QByteArray::AbortOnBase64DecodingErrors), pdf);
    EXPECT_EQ(CorpoRecebido(r).value("fileName").toString(), "JOÃO D'ÁVILA.pdf");
}

TEST(GatewayWhatsapp, InstanceNameComesFromTheAccountRow)
{
    TBancoDeTeste db;
    TGatewayDeTeste gateway;
    gateway.Responder("GET", ".*", TFakeGateway::Json(200, R"({"instance":{"state":"open"}})"));

    // No row: both fields empty and the name is the hyphen alone.
    const QueryTelefoneSenha vazia = GetTelefoneESenha(ConsultaTelefoneESenha);
    EXPECT_EQ(vazia.NumeroDeTelefone, "");
    EXPECT_EQ(vazia.Senha, "");
    EXPECT_EQ(GetInstancia(), "-");
    GetEstadoDaConexao(GetInstancia());
    ASSERT_EQ(gateway.Requisicoes().size(), 1);
    EXPECT_EQ(gateway.Requisicoes().first().Caminho, "/instance/connectionState/-");

    struct TCaso {
        QString telefone;
        QString instancia;
    };
    // Observed names: an 11-digit phone with 9 after the area code drops that 9 and gets 55
    // prepended. A 10-digit phone just gets 55. The other two shapes give an empty phone part,
    // leaving only "-" and the password.
    const QList<TCaso> casos = {
        {"62999998888", "556299998888-4321"},
        {"6233334444", "556233334444-4321"},
        {"62899998888", "-4321"},
        {"999998888", "-4321"},
    };
    // A single row whose phone each case overwrites, with password 4321.
    db.Executar("insert into numero_zap values ('', '4321')");
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.telefone.toStdString());
        db.Executar("update numero_zap set numero_de_telefone = '" + caso.telefone + "'");
        const QueryTelefoneSenha conta = GetTelefoneESenha(ConsultaTelefoneESenha);
        EXPECT_EQ(conta.NumeroDeTelefone, caso.telefone);
        EXPECT_EQ(conta.Senha, "4321");
        EXPECT_EQ(GetInstancia(), caso.instancia);
    }
}

TEST(GatewayWhatsapp, ReadsTextMembersByPath)
{
    struct TCaso {
        const char* resposta;
        const char* caminho;
        QString texto;
    };
    const QList<TCaso> casos = {
        {R"({"instance":{"instanceName":"x","state":"open"}})", "instance.state", "open"},
        {R"({"instance":{"state":"connecting"}})", "instance.state", "connecting"},
        {R"({"profilePictureUrl":"https://pps.whatsapp.net/v/x.jpg"})", "profilePictureUrl",
         "https://pps.whatsapp.net/v/x.jpg"},
        {R"({"profilePictureUrl":null})", "profilePictureUrl", ""},
        {R"({"qrcode":{"base64":"data:image/png;base64,iVBOR"}})", "qrcode.base64", "data:image/png;base64,iVBOR"},
        {R"({"base64":"iVBOR"})", "base64", "iVBOR"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.resposta);
        // Members are addressed by dot-separated paths, and a JSON null reads as "".
        EXPECT_EQ(LerTexto({200, caso.resposta}, caso.caminho), caso.texto);
    }

    // Each of these throws TErro: a missing member, a non-object on the path, a non-object root, a
    // body that is not JSON, an empty body, or a leaf that is not a string.
    const QList<TCaso> erros = {
        {R"({"wuid":"x"})", "profilePictureUrl", ""},
        {R"({"instance":"open"})", "instance.state", ""},
        {R"({"instance":{}})", "instance.state", ""},
        {R"(["open"])", "instance.state", ""},
        {"Bad Gateway", "instance.state", ""},
        {"", "base64", ""},
        {R"({"instance":{"state":{"a":1}}})", "instance.state", ""},
    };
    for (const TCaso& caso : erros) {
        SCOPED_TRACE(caso.resposta);
        EXPECT_THROW(LerTexto({200, caso.resposta}, caso.caminho), TErro);
    }
}

TEST(GatewayWhatsapp, ReadsTheRecordsOfFoundMessages)
{
    const QJsonArray registros = LerRegistrosDeMensagens(
        {200, R"({"messages":{"total":2,"records":[{"messageType":"conversation","message":{"conversation":"NÃO"}},)"
              R"({"messageType":"documentMessage"}]}})"});
    ASSERT_EQ(registros.size(), 2);
    EXPECT_EQ(registros[0]["message"]["conversation"].toString(), "NÃO");
    EXPECT_EQ(registros[1]["messageType"].toString(), "documentMessage");

    // Records are read from messages.records, and their absence or a non-array value throws.
    EXPECT_THROW(LerRegistrosDeMensagens({200, R"({"messages":{}})"}), TErro);
    EXPECT_THROW(LerRegistrosDeMensagens({200, R"({"messages":{"records":"x"}})"}), TErro);
}

TEST(GatewayWhatsapp, QrImageTextIsCutAfterTheFirstCommaOnly)
{
    EXPECT_EQ(ParteBase64DoQrCode("iVBORw0KGgo="), "iVBORw0KGgo=");
    EXPECT_EQ(ParteBase64DoQrCode("data:image/png;base64,iVBORw0KGgo="), "iVBORw0KGgo=");
    // Only the first comma splits. Without a comma the whole text is returned, and nothing after
    // the comma gives "".
    EXPECT_EQ(ParteBase64DoQrCode("a,b,c"), "b,c");
    EXPECT_EQ(ParteBase64DoQrCode("abc,"), "");
    EXPECT_EQ(ParteBase64DoQrCode(""), "");
}

TEST(GatewayWhatsapp, AnyStatusIsAnAnswerAndNoAnswerIsAnError)
{
    TGatewayDeTeste gateway;
    gateway.Responder("POST", "/chat/fetchProfile/.*", TFakeGateway::Json(404, "Cannot POST"));
    const TRespostaRest resposta = VerificarNumero("-", "556299998888");
    // A 404 is returned as an answer with its status and body, not raised.
    EXPECT_EQ(resposta.StatusCode, 404);
    EXPECT_EQ(resposta.Texto(), "Cannot POST");

    gateway.Responder("POST", "/chat/fetchProfile/.*", TFakeGateway::FecharConexao());
    // A connection closed without an answer raises TErroHttp.
    EXPECT_THROW(VerificarNumero("-", "556299998888"), TErroHttp);
}

TEST(GatewayWhatsapp, EnvironmentOverridesTheBuiltInValues)
{
    // With all three variables unset, the built-in values apply: an https URL without trailing
    // slash, a 75-character alphanumeric key and no CA file.
    qunsetenv("MOLVARIN_GATEWAY_URL");
    qunsetenv("MOLVARIN_GATEWAY_KEY");
    qunsetenv("MOLVARIN_CA_FILE");
    IniciarValoresDoGateway();
    EXPECT_TRUE(GUrlDaApi.startsWith("https://"));
    EXPECT_FALSE(GUrlDaApi.endsWith('/'));
    EXPECT_EQ(GChaveDaApi.size(), 75);
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]+$").match(GChaveDaApi).hasMatch());
    EXPECT_EQ(ArquivoDeCertificados(), "");

    // HTTPS fake, so the override of the certificate file is needed for the request to succeed.
    TGatewayDeTeste gateway(TFakeGateway::TProtocolo::Https);
    gateway.Responder("GET", ".*", TFakeGateway::Json(200, "{}"));
    qputenv("MOLVARIN_GATEWAY_URL", gateway.Url().toUtf8());
    qputenv("MOLVARIN_GATEWAY_KEY", "OutraChave");
    qputenv("MOLVARIN_CA_FILE", gateway.ArquivoDoCertificado().toUtf8());
    IniciarValoresDoGateway();
    // Unset right after reading, so later tests start from the built-in values. The values already
    // read stay in effect for this test.
    qunsetenv("MOLVARIN_GATEWAY_URL");
    qunsetenv("MOLVARIN_GATEWAY_KEY");
    qunsetenv("MOLVARIN_CA_FILE");

    EXPECT_EQ(GetEstadoDaConexao("-").StatusCode, 200);
    // Clears the CA file set from the environment so it does not carry into other tests.
    DefinirArquivoDeCertificados(QString());
    ASSERT_EQ(gateway.Requisicoes().size(), 1);
    EXPECT_EQ(gateway.Requisicoes().first().Cabecalho("apikey"), "OutraChave");
}
