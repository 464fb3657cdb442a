/*
 * Tests the account link functions directly, without a window. CheckInstance turns the gateway's
 * state answer and, for an open account, the photo lookup into one string: a photo address, "Sem
 * Foto de Perfil", "show_qr_code", "criar_sessao" or an empty string. ConsultarInstancia gives the
 * same check as a TEstadoDaInstancia without raising boxes. GenerateQrCode takes one of those
 * action strings and returns the QR code's base64 text. BaixarFotoDePerfil downloads a profile
 * image over HTTPS, checked against the certificate file set by DefinirArquivoDeCertificados.
 */
#include "channels/VinculoWhatsapp.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/GatewayDeTeste.h"
#include "support/ImpressaoQt.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

const QString Instancia = "556299990000-1234";
const QString Estado = "/instance/connectionState/" + Instancia;

QByteArray EstadoJson(const char* AEstado)
{
    // Carries an extra instanceName member, so the state has to be picked out among other members.
    return QByteArray(R"({"instance":{"instanceName":"x","state":")") + AEstado + "\"}}";
}

// An 8x6 image in the given format filled with one color; the download tests check its size and
// the color of a central pixel.
QByteArray Imagem(const char* AFormato, QColor ACor = Qt::red)
{
    QImage imagem(8, 6, QImage::Format_RGB32);
    imagem.fill(ACor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, AFormato);
    return bytes;
}

class VinculoWhatsappTest : public ::testing::Test {
protected:
    void SetUp() override { db.Executar("insert into numero_zap values ('62999990000', '1234')"); }

    TBancoDeTeste db;
    TDialogosRoteirizados dialogos;
    TGatewayDeTeste gateway;
};

} // namespace

TEST_F(VinculoWhatsappTest, CheckInstanceNamesTheStateOfTheAccount)
{
    struct TCaso {
        const char* nome;
        TFakeGateway::TResposta estado;
        std::optional<TFakeGateway::TResposta> foto;
        QString resultado;
    };
    // A state answered 404 or 500 both give "criar_sessao"; an unknown state, a non-JSON answer or
    // a missing member give "". An empty photo answered 404 still counts as "Sem Foto de Perfil".
    const QList<TCaso> casos = {
        {"open with a photo", TFakeGateway::Json(200, EstadoJson("open")),
         TFakeGateway::Json(200, R"({"wuid":"x","profilePictureUrl":"https://pps.example/foto.jpg"})"),
         "https://pps.example/foto.jpg"},
        {"open, photo null", TFakeGateway::Json(200, EstadoJson("open")),
         TFakeGateway::Json(200, R"({"profilePictureUrl":null})"), "Sem Foto de Perfil"},
        {"open, photo empty, answered 404", TFakeGateway::Json(200, EstadoJson("open")),
         TFakeGateway::Json(404, R"({"profilePictureUrl":""})"), "Sem Foto de Perfil"},
        {"open, photo member missing", TFakeGateway::Json(200, EstadoJson("open")),
         TFakeGateway::Json(200, R"({"wuid":"x"})"), ""},
        {"open, photo request unanswered", TFakeGateway::Json(200, EstadoJson("open")), TFakeGateway::FecharConexao(),
         ""},
        {"close", TFakeGateway::Json(200, EstadoJson("close")), std::nullopt, "show_qr_code"},
        {"connecting", TFakeGateway::Json(200, EstadoJson("connecting")), std::nullopt, "show_qr_code"},
        {"unknown state", TFakeGateway::Json(200, EstadoJson("refused")), std::nullopt, ""},
        {"instance unknown to the gateway", TFakeGateway::Json(404, R"({"error":"Not Found"})"), std::nullopt,
         "criar_sessao"},
        {"state answered 500", TFakeGateway::Json(500, "oops"), std::nullopt, "criar_sessao"},
        {"answer not JSON", TFakeGateway::Json(200, "<html>"), std::nullopt, ""},
        {"state member missing", TFakeGateway::Json(200, R"({"instance":{}})"), std::nullopt, ""},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        gateway.Responder("GET", Estado, caso.estado);
        if (caso.foto)
            gateway.Responder("POST", "/chat/fetchProfilePictureUrl/" + Instancia, *caso.foto);
        const qsizetype antes = gateway.Requisicoes().size();

        EXPECT_EQ(CheckInstance(), caso.resultado);

        const auto feitas = gateway.Requisicoes().mid(antes);
        // The photo lookup is made only for an open account, as the second request.
        ASSERT_EQ(feitas.size(), caso.foto ? 2 : 1);
        if (caso.foto) {
            // The lookup body carries the instance name's number without its suffix.
            EXPECT_EQ(feitas[1].Json.object().value("number").toString(), "556299990000") << "the own number";
        }
        EXPECT_TRUE(dialogos.Caixas().isEmpty()) << "an answer that arrived is never reported";
    }
}

TEST_F(VinculoWhatsappTest, CheckInstanceReportsAFailureAsWhatItIs)
{
    // No answer at all.
    QString semServidor;
    {
        // The gateway is destroyed at the end of this block, so its address has nothing listening
        // when the check runs.
        TFakeGateway fechado;
        semServidor = fechado.Url();
    }
    // GUrlDaApi is the base address all these functions send requests to.
    GUrlDaApi = semServidor;
    EXPECT_EQ(CheckInstance(), "");
    EXPECT_EQ(dialogos.Textos(), QStringList{"Verifique sua conexão com a Internet!"});

    // The account cannot be read: the database's own error, and no request.
    GUrlDaApi = gateway.Url();
    dialogos.Limpar();
    db.ContaIlegivel("numero_zap esta bloqueada");
    EXPECT_EQ(CheckInstance(), "");
    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_TRUE(dialogos.Caixas()[0].texto.contains("numero_zap esta bloqueada"))
        << dialogos.Caixas()[0].texto.toStdString();
    EXPECT_TRUE(gateway.Requisicoes().isEmpty());

    // The same failure without a box, for callers that report it their own way.
    dialogos.Limpar();
    // The account is still unreadable here, so the same failure is reported as TFalha::Conta
    // instead of a box.
    const TEstadoDaInstancia estado = ConsultarInstancia();
    EXPECT_EQ(estado.Falhou, TEstadoDaInstancia::TFalha::Conta);
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
}

TEST_F(VinculoWhatsappTest, WithoutAnAccountTheInstanceIsAHyphen)
{
    db.Executar("delete from numero_zap");
    // With no account row the instance name is "-", and the state path ends in that hyphen.
    gateway.Responder("GET", "/instance/connectionState/-", TFakeGateway::Json(404, "{}"));
    EXPECT_EQ(CheckInstance(), "criar_sessao");
    ASSERT_EQ(gateway.Requisicoes().size(), 1);
    EXPECT_EQ(gateway.Requisicoes()[0].Caminho, "/instance/connectionState/-");
}

TEST_F(VinculoWhatsappTest, GenerateQrCodeCreatesOrConnectsTheInstance)
{
    struct TCaso {
        const char* nome;
        QString acao;
        std::optional<TFakeGateway::TResposta> criar;
        std::optional<TFakeGateway::TResposta> conectar;
        QString qrCode;
        QStringList caminhos;
    };
    const QString criar = "/instance/create";
    const QString conectar = "/instance/connect/" + Instancia;
    // The code is the text after the first comma only, e.g. "a,QUJD,RUY=" gives "QUJD,RUY=", and
    // the whole text when there is no comma. A create answered 200 without a QR code goes on to
    // connect; a refused request gives "" even when its body carries a code, and any other action
    // sends nothing.
    const QList<TCaso> casos = {
        {"created",
         "criar_sessao",
         TFakeGateway::Json(201, R"({"qrcode":{"base64":"data:image/png;base64,QUJD"}})"),
         std::nullopt,
         "QUJD",
         {criar}},
        {"created, no comma",
         "criar_sessao",
         TFakeGateway::Json(201, R"({"qrcode":{"base64":"QUJD"}})"),
         std::nullopt,
         "QUJD",
         {criar}},
        {"created, cut at the first comma only",
         "criar_sessao",
         TFakeGateway::Json(201, R"({"qrcode":{"base64":"a,QUJD,RUY="}})"),
         std::nullopt,
         "QUJD,RUY=",
         {criar}},
        {"exists already: the connect request's code",
         "criar_sessao",
         TFakeGateway::Json(200, "{}"),
         TFakeGateway::Json(200, R"({"base64":"data:image/png;base64,WFla"})"),
         "WFla",
         {criar, conectar}},
        {"create refused",
         "criar_sessao",
         TFakeGateway::Json(403, R"({"qrcode":{"base64":"x,QUJD"}})"),
         std::nullopt,
         "",
         {criar}},
        {"create unanswered", "criar_sessao", TFakeGateway::FecharConexao(), std::nullopt, "", {criar}},
        {"connect",
         "show_qr_code",
         std::nullopt,
         TFakeGateway::Json(200, R"({"base64":"x,WFla"})"),
         "WFla",
         {conectar}},
        {"connect refused",
         "show_qr_code",
         std::nullopt,
         TFakeGateway::Json(404, R"({"base64":"x,WFla"})"),
         "",
         {conectar}},
        {"connect without the member",
         "show_qr_code",
         std::nullopt,
         TFakeGateway::Json(200, R"({"code":"x"})"),
         "",
         {conectar}},
        {"any other action", "open", std::nullopt, std::nullopt, "", {}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.criar)
            gateway.Responder("POST", criar, *caso.criar);
        if (caso.conectar)
            gateway.Responder("GET", conectar, *caso.conectar);
        const qsizetype antes = gateway.Requisicoes().size();

        EXPECT_EQ(GenerateQrCode(caso.acao), caso.qrCode);

        QStringList caminhos;
        for (const auto& r : gateway.Requisicoes().mid(antes))
            caminhos << r.Caminho;
        EXPECT_EQ(caminhos, caso.caminhos);
    }
    // The create body names the instance as the paths do.
    const auto criacao = gateway.Requisicoes("POST", criar).first();
    EXPECT_EQ(criacao.Json.object().value("instanceName").toString(), Instancia);
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
}

TEST_F(VinculoWhatsappTest, GenerateQrCodeRaisesWhenTheAccountCannotBeRead)
{
    db.ContaIlegivel("numero_zap esta bloqueada");
    // An unreadable account raises TErroBanco before any request is sent.
    EXPECT_THROW(GenerateQrCode("show_qr_code"), TErroBanco);
    EXPECT_TRUE(gateway.Requisicoes().isEmpty());
}

TEST(BaixarFotoDePerfil, AnyImageFormatQtReadsIsDownloadedOverVerifiedHttps)
{
    TGatewayDeTeste cdn(TFakeGateway::TProtocolo::Https);
    // The gateway's own certificate is installed so the HTTPS download can be verified.
    DefinirArquivoDeCertificados(cdn.ArquivoDoCertificado());
    for (const char* formato : {"JPG", "PNG", "BMP"}) {
        SCOPED_TRACE(formato);
        cdn.Responder("GET", "/foto", TFakeGateway::Json(200, Imagem(formato, Qt::blue)));
        const QImage foto = BaixarFotoDePerfil(cdn.Url() + "/foto");
        EXPECT_EQ(foto.size(), QSize(8, 6));
        // Above 200 rather than exact, because JPG compression may shift the color slightly.
        EXPECT_GT(QColor(foto.pixel(4, 3)).blue(), 200);
    }
    // The photo download carries no apikey header.
    EXPECT_TRUE(cdn.Requisicoes().last().Cabecalho("apikey").isEmpty()) << "the API key stays with the gateway";
    // The certificate setting is global, so it is reset to keep later tests unaffected.
    DefinirArquivoDeCertificados(QString());
}

TEST(BaixarFotoDePerfil, AFailedDownloadRaisesItsReason)
{
    TGatewayDeTeste cdn(TFakeGateway::TProtocolo::Https);
    cdn.Responder("GET", "/foto", TFakeGateway::Json(200, Imagem("PNG")));
    cdn.Responder("GET", "/sumiu", TFakeGateway::Json(404, Imagem("PNG")));
    cdn.Responder("GET", "/texto", TFakeGateway::Json(200, "<html>not a picture</html>"));

    // A certificate nobody vouches for is refused.
    DefinirArquivoDeCertificados(QString());
    EXPECT_THROW(BaixarFotoDePerfil(cdn.Url() + "/foto"), TErroHttp);

    DefinirArquivoDeCertificados(cdn.ArquivoDoCertificado());
    struct TCaso {
        QString endereco;
        QString motivo;
    };
    // Each reason must appear in the error text; for the file address the expected reason is
    // empty, so only a non-empty error text is checked.
    for (const TCaso& caso : {TCaso{cdn.Url() + "/sumiu", "HTTP 404"}, TCaso{cdn.Url() + "/texto", "não é uma imagem"},
                              TCaso{"file:///etc/passwd", ""}}) {
        SCOPED_TRACE(caso.endereco.toStdString());
        try {
            BaixarFotoDePerfil(caso.endereco);
            ADD_FAILURE() << "no error raised";
        } catch (const TErro& e) {
            EXPECT_FALSE(e.Texto().isEmpty());
            EXPECT_TRUE(e.Texto().contains(caso.motivo)) << e.Texto().toStdString();
        }
    }
    DefinirArquivoDeCertificados(QString());
}
