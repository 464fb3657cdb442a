/*
 * Exercises the QR code window against a scripted HTTP gateway, a test database and a recorder of
 * message boxes. Each test scripts answers by method and path, opens the window, then lets the Qt
 * event loop run with QTest::qWaitFor until a widget state is reached. It then checks the widgets,
 * the ordered list of requests the gateway received and the boxes raised. The gateway paths all
 * embed one instance name, which matches the account row the fixture seeds before each test. The
 * window polls the connection state about once a second, so waits of 1300 ms or more are long
 * enough for one more check to show up.
 */
#include "channels/PosseDoCanal.h"
#include "channels/TelaQrCode.h"
#include "data/TelaConexao.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"
#include "support/GatewayDeTeste.h"
#include "support/ImpressaoQt.h"
#include "support/ReservaLivre.h"
#include "support/ServidorFirebird.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLockFile>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The window's widgets, found by their object names.
struct TCampos {
    // Each widget is looked up through Filho by its object name; tests rebuild TCampos for every
    // check rather than keeping one.
    explicit TCampos(const QObject& AJanela)
        : QrCodeImage(&Filho<QLabel>(AJanela, "QrCodeImage")), FotoDePerfil(&Filho<QLabel>(AJanela, "FotoDePerfil")),
          IconChecked(&Filho<QLabel>(AJanela, "IconChecked")), StatusLabel(&Filho<QLabel>(AJanela, "StatusLabel")),
          BotaoDesconectar(&Filho<QPushButton>(AJanela, "BotaoDesconectar"))
    {
    }
    QLabel* QrCodeImage;
    QLabel* FotoDePerfil;
    QLabel* IconChecked;
    QLabel* StatusLabel;
    QPushButton* BotaoDesconectar;
};

// The instance name the window is expected to use for the seeded account; a different name would
// reach paths that have no scripted answer.
const QString Instancia = "556299990000-1234";
const QString Estado = "/instance/connectionState/" + Instancia;
const QString Foto = "/chat/fetchProfilePictureUrl/" + Instancia;
const QString Criar = "/instance/create";
const QString Conectar = "/instance/connect/" + Instancia;
const QString Logout = "/instance/logout/" + Instancia;

// Builds a connectionState answer, e.g. "open" gives {"instance":{"state":"open"}}.
QByteArray EstadoJson(const char* AEstado)
{
    return QByteArray(R"({"instance":{"state":")") + AEstado + "\"}}";
}

// Encodes a solid image as PNG bytes; only its size is checked later: 33x33 marks the QR code and
// 40x30 a profile photo.
QByteArray Png(QSize ATamanho)
{
    QImage imagem(ATamanho, QImage::Format_RGB32);
    imagem.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
}

// The QR code as the gateway sends it: a data URL.
const QByteArray QrCode = "data:image/png;base64," + Png({33, 33}).toBase64();

class TelaQrCodeTest : public ::testing::Test {
protected:
    // Every test relies on this account row; the instance name in the paths matches its number and
    // suffix.
    void SetUp() override { db.Executar("insert into numero_zap values ('62999990000', '1234')"); }

    // Returning ownership lets a test destroy the window at a chosen moment, which the last two
    // tests time.
    std::unique_ptr<TfrmTelaQrCode> Abrir()
    {
        auto tela = std::make_unique<TfrmTelaQrCode>();
        tela->show();
        return tela;
    }

    // The loops and later steps script the same path again, so each Responder call is expected to
    // take over from the earlier answer for that method and path.
    void EstadoDaConta(const char* AEstado)
    {
        gateway.Responder("GET", Estado, TFakeGateway::Json(200, EstadoJson(AEstado)));
    }
    // Linked; without an address the account has no photo.
    void Vinculada(const QString& AFoto = {})
    {
        EstadoDaConta("open");
        // An empty address becomes a JSON null, otherwise a quoted string, so both the "no photo"
        // and the "photo" answers can be produced.
        const QByteArray valor = AFoto.isEmpty() ? "null" : "\"" + AFoto.toUtf8() + "\"";
        gateway.Responder("POST", Foto, TFakeGateway::Json(200, R"({"profilePictureUrl":)" + valor + "}"));
    }
    void MostraQrCode()
    {
        // A "close" state leads the window to the connect path, which answers with the QR code
        // data URL.
        EstadoDaConta("close");
        gateway.Responder("GET", Conectar, TFakeGateway::Json(200, R"({"base64":")" + QrCode + "\"}"));
    }

    // Counts the initial state check plus every poll.
    qsizetype Checagens() const { return gateway.Requisicoes("GET", Estado).size(); }

    static bool QrCodeVisivel(TfrmTelaQrCode& ATela)
    {
        // Requires both visibility and the 33x33 pixmap, so a visible but empty label does not
        // count as showing the QR code.
        return TCampos(ATela).QrCodeImage->isVisible() && TCampos(ATela).QrCodeImage->pixmap().size() == QSize(33, 33);
    }
    static void EsperarSemEventos(int AMilissegundos)
    {
        // Unlike QTest::qWait this blocks the main thread without processing events, so anything
        // queued for it stays pending.
        std::this_thread::sleep_for(std::chrono::milliseconds(AMilissegundos));
    }

    TBancoDeTeste db;
    // Collects the boxes raised instead of showing them; read through Caixas and Textos and
    // emptied by Limpar.
    TDialogosRoteirizados dialogos;
    // Serves the scripted answers and records every request with its method, path, JSON body and
    // headers.
    TGatewayDeTeste gateway;
};

} // namespace

TEST_F(TelaQrCodeTest, ShowsTheQrCodeOfACreatedOrConnectedInstance)
{
    // Each case lists the paths expected in order from the moment the window opens: a 404 state
    // leads to create, a create answered 200 without a QR code leads on to connect, and close or
    // connecting go straight to connect.
    struct TCaso {
        const char* nome;
        TFakeGateway::TResposta estado;
        std::optional<TFakeGateway::TResposta> criar;
        QStringList caminhos;
    };
    const QList<TCaso> casos = {
        {"unknown to the gateway: created",
         TFakeGateway::Json(404, "{}"),
         TFakeGateway::Json(201, R"({"qrcode":{"base64":")" + QrCode + "\"}}"),
         {Estado, Criar}},
        {"exists already: connected",
         TFakeGateway::Json(404, "{}"),
         TFakeGateway::Json(200, "{}"),
         {Estado, Criar, Conectar}},
        {"closed", TFakeGateway::Json(200, EstadoJson("close")), std::nullopt, {Estado, Conectar}},
        {"connecting", TFakeGateway::Json(200, EstadoJson("connecting")), std::nullopt, {Estado, Conectar}},
    };
    // The connect answer is the same in all cases, so it is scripted once.
    gateway.Responder("GET", Conectar, TFakeGateway::Json(200, R"({"base64":")" + QrCode + "\"}"));
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        gateway.Responder("GET", Estado, caso.estado);
        if (caso.criar)
            gateway.Responder("POST", Criar, *caso.criar);
        // Marks where this case's requests begin; only as many as the case lists are compared,
        // because polling keeps appending state checks afterwards.
        const qsizetype antes = gateway.Requisicoes().size();

        auto tela = Abrir();
        // Read right after show, before the event loop runs, so the window must already be in its
        // loading state.
        EXPECT_EQ(tela->windowTitle(), "Gerando QR Code");
        EXPECT_TRUE(TCampos(*tela).StatusLabel->isVisible());
        EXPECT_EQ(TCampos(*tela).StatusLabel->text(), "Carregando...");
        ASSERT_TRUE(QTest::qWaitFor([&] { return QrCodeVisivel(*tela); }, 5000));
        EXPECT_FALSE(TCampos(*tela).StatusLabel->isVisible());
        EXPECT_TRUE(tela->isVisible());

        QStringList caminhos;
        for (const auto& r : gateway.Requisicoes().mid(antes, caso.caminhos.size()))
            caminhos << r.Caminho;
        EXPECT_EQ(caminhos, caso.caminhos);
    }
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
}

TEST_F(TelaQrCodeTest, LinkingCompletesWhileTheWindowIsOpen)
{
    MostraQrCode();
    auto tela = Abrir();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QrCodeVisivel(*tela); }, 5000));
    // The poll checks about once a second, not back to back.
    QTest::qWait(2500);
    // After 2.5 s at about one check per second, 2 to 4 checks are expected, counting the first
    // one.
    EXPECT_GE(Checagens(), 2);
    EXPECT_LE(Checagens(), 4);
    EXPECT_TRUE(tela->isVisible());

    Vinculada();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tela->isVisible(); }, 3000)) << "the window closes by itself";
    // Any request after this point would mean polling or some other request went on after the
    // window closed.
    const qsizetype depois = gateway.Requisicoes().size();
    QTest::qWait(1300);
    EXPECT_EQ(gateway.Requisicoes().size(), depois) << "nothing is asked once linked";
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
}

TEST_F(TelaQrCodeTest, WithoutAQrCodeTheWindowStaysLoading)
{
    struct TCaso {
        const char* nome;
        TFakeGateway::TResposta estado;
        QString caminho;
        TFakeGateway::TResposta resposta;
    };
    const QList<TCaso> casos = {
        {"create refused", TFakeGateway::Json(404, "{}"), Criar, TFakeGateway::Json(500, "{}")},
        {"connect refused", TFakeGateway::Json(200, EstadoJson("close")), Conectar, TFakeGateway::Json(404, "{}")},
        {"connect unanswered", TFakeGateway::Json(200, EstadoJson("close")), Conectar, TFakeGateway::FecharConexao()},
        {"not an image", TFakeGateway::Json(200, EstadoJson("close")), Conectar,
         TFakeGateway::Json(200, R"({"base64":"data:image/png;base64,bm90IGFuIGltYWdl"})")},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        gateway.Responder("GET", Estado, caso.estado);
        // Only the create path is a POST; the connect path is a GET.
        const QString metodo = caso.caminho == Criar ? "POST" : "GET";
        gateway.Responder(metodo, caso.caminho, caso.resposta);
        const qsizetype antes = Checagens();
        const qsizetype pedidos = gateway.Requisicoes(metodo, caso.caminho).size();

        auto tela = Abrir();
        // Waits until the failing request has actually been made before judging the window.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.Requisicoes(metodo, caso.caminho).size() > pedidos; }, 5000));
        // 1.3 s is longer than one poll interval, so a poll would have shown up as an extra state
        // check.
        QTest::qWait(1300);
        EXPECT_TRUE(tela->isVisible());
        EXPECT_TRUE(TCampos(*tela).StatusLabel->isVisible());
        EXPECT_EQ(TCampos(*tela).StatusLabel->text(), "Carregando...");
        EXPECT_FALSE(TCampos(*tela).QrCodeImage->isVisible());
        // Only the initial check: without a QR code the window must not start polling.
        EXPECT_EQ(Checagens(), antes + 1) << "no poll without a QR code";
    }
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
}

TEST_F(TelaQrCodeTest, ALinkedAccountIsShownWithItsPhotoOrWithout)
{
    // The photo is served by the same gateway so its download is recorded with the other requests.
    gateway.Responder("GET", "/foto.png", TFakeGateway::Json(200, Png({40, 30})));
    for (const bool comFoto : {true, false}) {
        SCOPED_TRACE(comFoto ? "with a photo" : "without a photo");
        Vinculada(comFoto ? gateway.Url() + "/foto.png" : QString());
        const qsizetype antes = gateway.Requisicoes().size();

        auto tela = Abrir();
        // The connected view is treated as ready once the disconnect button appears.
        ASSERT_TRUE(QTest::qWaitFor([&] { return TCampos(*tela).BotaoDesconectar->isVisible(); }, 5000));
        EXPECT_EQ(tela->windowTitle(), "Você está Conectado");
        EXPECT_EQ(TCampos(*tela).StatusLabel->text(), "Conectado");
        EXPECT_TRUE(TCampos(*tela).StatusLabel->isVisible());
        EXPECT_TRUE(TCampos(*tela).IconChecked->isVisible());
        EXPECT_EQ(TCampos(*tela).FotoDePerfil->isVisible(), comFoto);
        if (comFoto) {
            EXPECT_EQ(TCampos(*tela).FotoDePerfil->pixmap().size(), QSize(40, 30));
        }
        EXPECT_FALSE(TCampos(*tela).QrCodeImage->isVisible());

        QTest::qWait(1300);
        EXPECT_TRUE(tela->isVisible()) << "it stays until the operator closes it";
        QStringList caminhos;
        for (const auto& r : gateway.Requisicoes().mid(antes))
            caminhos << r.Caminho;
        // The state check, the photo address lookup, and the image download only when an address
        // was given.
        QStringList esperados{Estado, Foto};
        if (comFoto)
            esperados << "/foto.png";
        EXPECT_EQ(caminhos, esperados) << "\"Sem Foto de Perfil\" is never fetched as an address";
    }
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
}

TEST_F(TelaQrCodeTest, APhotoThatCannotBeLoadedStopsTheWindow)
{
    // One address answers 404 and the other a page that is not an image; both fail to load.
    gateway.Responder("GET", "/sumiu.jpg", TFakeGateway::Json(404, "{}"));
    gateway.Responder("GET", "/pagina.jpg", TFakeGateway::Json(200, "<html></html>"));
    for (const QString& caminho : {QString("/sumiu.jpg"), QString("/pagina.jpg")}) {
        SCOPED_TRACE(caminho.toStdString());
        dialogos.Limpar();
        Vinculada(gateway.Url() + caminho);

        auto tela = Abrir();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogos.Caixas().isEmpty(); }, 5000));
        // A short extra wait so a second box, if any, would be counted.
        QTest::qWait(200);
        ASSERT_EQ(dialogos.Caixas().size(), 1);
        EXPECT_TRUE(dialogos.Caixas()[0].texto.startsWith("Erro")) << dialogos.Caixas()[0].texto.toStdString();
        // More than the word "Erro" alone, so the box carries a reason.
        EXPECT_GT(dialogos.Caixas()[0].texto.size(), 4);
        EXPECT_TRUE(tela->isVisible());
        EXPECT_TRUE(TCampos(*tela).FotoDePerfil->isVisible());
        // The photo label is shown but empty, the status stays at loading and the disconnect
        // button stays hidden: the window stops at the photo step.
        EXPECT_TRUE(TCampos(*tela).FotoDePerfil->pixmap().isNull());
        EXPECT_EQ(TCampos(*tela).StatusLabel->text(), "Carregando...");
        EXPECT_FALSE(TCampos(*tela).BotaoDesconectar->isVisible());
    }
}

TEST_F(TelaQrCodeTest, AFirstCheckWithoutAUsableAnswerClosesTheWindow)
{
    struct TCaso {
        const char* nome;
        std::function<void()> preparar;
        // An empty text means the case expects no box at all.
        QString caixa;
    };
    const QList<TCaso> casos = {
        {"unknown state", [&] { EstadoDaConta("refused"); }, ""},
        {"no answer", [&] { gateway.Responder("GET", Estado, TFakeGateway::FecharConexao()); },
         "Verifique sua conexão com a Internet!"},
        {"account unreadable", [&] { db.ContaIlegivel("numero_zap esta bloqueada"); }, "numero_zap esta bloqueada"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        dialogos.Limpar();
        // Runs after Limpar and before Abrir, so only this case's conditions are in place when the
        // window opens.
        caso.preparar();
        auto tela = Abrir();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tela->isVisible(); }, 5000));
        if (caso.caixa.isEmpty()) {
            EXPECT_TRUE(dialogos.Caixas().isEmpty());
        } else {
            ASSERT_EQ(dialogos.Caixas().size(), 1);
            EXPECT_TRUE(dialogos.Caixas()[0].texto.contains(caso.caixa)) << dialogos.Caixas()[0].texto.toStdString();
        }
    }
}

TEST_F(TelaQrCodeTest, ThePollReportsALostConnectionOnceAndGoesOn)
{
    MostraQrCode();
    auto tela = Abrir();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QrCodeVisivel(*tela); }, 5000));

    // From here every check fails while the QR code is shown.
    gateway.Responder("GET", Estado, TFakeGateway::FecharConexao());
    const qsizetype antes = Checagens();
    QTest::qWait(3500);
    // 3.5 s gives at least three failed checks, yet exactly one box is expected for all of them.
    EXPECT_GE(Checagens() - antes, 3);
    EXPECT_EQ(dialogos.Textos(), QStringList{"Verifique sua conexão com a Internet!"});
    EXPECT_TRUE(QrCodeVisivel(*tela)) << "a failed check counts as not yet linked";

    Vinculada();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tela->isVisible(); }, 3000));
    // Still only the one box from the failures; the recovery raises none.
    EXPECT_EQ(dialogos.Caixas().size(), 1);
}

TEST_F(TelaQrCodeTest, TwoQuickClicksLogOutOnce)
{
    Vinculada();
    // The 300 ms delay keeps the logout request in flight so the second click lands while it is
    // running.
    gateway.Responder("DELETE", Logout, [](const TFakeGateway::TRequisicao&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return TFakeGateway::Json(200, R"({"status":"SUCCESS"})");
    });
    auto tela = Abrir();
    ASSERT_TRUE(QTest::qWaitFor([&] { return TCampos(*tela).BotaoDesconectar->isVisible(); }, 5000));

    TCampos(*tela).BotaoDesconectar->click();
    // The text changes at once on the first click, before the answer arrives.
    EXPECT_EQ(TCampos(*tela).BotaoDesconectar->text(), "Desconectando...");
    TCampos(*tela).BotaoDesconectar->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tela->isVisible(); }, 5000));
    // The second click must not send a second logout.
    EXPECT_EQ(gateway.Requisicoes("DELETE", Logout).size(), 1);
    EXPECT_EQ(tela->windowTitle(), "Desconectado");
    EXPECT_EQ(dialogos.Textos(), QStringList{"Você foi desconectado!"});
}

TEST_F(TelaQrCodeTest, ALogoutWithoutAnAnswerIsNotReportedAsDone)
{
    Vinculada();
    // The connection is closed without an answer, so the logout cannot be taken as done.
    gateway.Responder("DELETE", Logout, TFakeGateway::FecharConexao());
    auto tela = Abrir();
    ASSERT_TRUE(QTest::qWaitFor([&] { return TCampos(*tela).BotaoDesconectar->isVisible(); }, 5000));

    TCampos(*tela).BotaoDesconectar->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogos.Caixas().isEmpty(); }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(dialogos.Textos(), QStringList{"Verifique sua conexão com a Internet!"});
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(tela->windowTitle(), "Você está Conectado");
    EXPECT_EQ(TCampos(*tela).BotaoDesconectar->text(), "Desconectar") << "the operator may try again";

    // Scripting a success lets the same window complete the logout on the next click.
    gateway.Responder("DELETE", Logout, TFakeGateway::Json(200, "{}"));
    TCampos(*tela).BotaoDesconectar->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tela->isVisible(); }, 5000));
    EXPECT_EQ(dialogos.Textos().last(), "Você foi desconectado!");
}

// Logging the account out under a running send would stop every message
// after it: refused while a send holds the channel, here or elsewhere, as
// the account's own dialog is; the operator may try again once it is over.
TEST_F(TelaQrCodeTest, TheLogoutIsRefusedWhileASendHoldsTheChannel)
{
    // Needs a reachable Firebird server; when there is none the test is skipped with the reason
    // the server gives.
    TServidorFirebird servidor;
    if (!servidor.Disponivel())
        GTEST_SKIP() << servidor.Motivo().toStdString();
    // Two workstations on one database of the server.
    const QString caminho = servidor.NovoBanco();
    // Both this workstation's connection and a second one point at the same fresh database.
    servidor.Apontar(db.Conexao().Banco, caminho);
    TBancoDeDados outraEstacao;
    servidor.Apontar(outraEstacao, caminho);
    // SetUp wrote its row before db was pointed at the new database, so the account row is
    // inserted again here.
    db.Executar("insert into numero_zap values ('62999990000', '1234')");
    Vinculada();
    gateway.Responder("DELETE", Logout, TFakeGateway::Json(200, R"({"status":"SUCCESS"})"));

    struct TCaso {
        const char* nome;
        // Holds the channel as that send does, until what it returns goes.
        std::function<std::shared_ptr<void>()> enviar;
    };
    const QList<TCaso> casos = {
        {"another copy of this installation",
         [] {
             // Takes the lock file the window checks for the "whatsapp" channel; tryLock(0) does
             // not wait, and the lock is held while the returned pointer lives.
             auto trava = std::make_shared<QLockFile>(TPosseDoCanal::ArquivoDeTrava("whatsapp"));
             EXPECT_TRUE(trava->tryLock(0));
             return trava;
         }},
        {"another computer", [&] { return outraEstacao.Reservar("numero_zap"); }},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        dialogos.Limpar();
        const qsizetype logouts = gateway.Requisicoes("DELETE", Logout).size();
        // A type-erased owner, so both kinds of hold are released the same way by reset.
        std::shared_ptr<void> envio = caso.enviar();
        auto tela = Abrir();
        ASSERT_TRUE(QTest::qWaitFor([&] { return TCampos(*tela).BotaoDesconectar->isVisible(); }, 5000));

        TCampos(*tela).BotaoDesconectar->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogos.Caixas().isEmpty(); }, 5000));
        QTest::qWait(100);
        EXPECT_EQ(dialogos.Textos(),
                  QStringList{"O Whatsapp não pode ser desconectado enquanto as mensagens estão sendo enviadas "
                              "(neste ou em outro computador, ou por outra cópia do programa).\r\n"
                              "Aguarde o fim daquele envio ou pare-o antes de desconectar."});
        // No logout request reaches the gateway while the channel is held.
        EXPECT_EQ(gateway.Requisicoes("DELETE", Logout).size(), logouts);
        EXPECT_TRUE(tela->isVisible());
        EXPECT_EQ(TCampos(*tela).BotaoDesconectar->text(), "Desconectar") << "the operator may try again";

        // Releasing the hold lets the next click go through.
        envio.reset();
        TCampos(*tela).BotaoDesconectar->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tela->isVisible(); }, 5000));
        EXPECT_EQ(gateway.Requisicoes("DELETE", Logout).size(), logouts + 1);
        EXPECT_EQ(dialogos.Textos().last(), "Você foi desconectado!");
        // After its logout the window must let the channel go: the other workstation can reserve
        // it and the lock file is gone.
        EXPECT_TRUE(ReservaLivre(outraEstacao, "numero_zap")) << "the channel is let go after the logout";
        EXPECT_FALSE(QFile::exists(TPosseDoCanal::ArquivoDeTrava("whatsapp")));
    }
}

TEST_F(TelaQrCodeTest, ClosingEndsThePollAndNothingIsAskedAfterwards)
{
    MostraQrCode();
    auto tela = Abrir();
    // Waits for at least two checks so polling is known to be running before the close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QrCodeVisivel(*tela) && Checagens() >= 2; }, 5000));
    tela->close();
    const qsizetype checagens = Checagens();
    // Longer than one poll interval, so a poll that survived the close would be counted.
    QTest::qWait(1500);
    EXPECT_EQ(Checagens(), checagens);
    tela.reset();
    // Destroying the window is expected to clear the global frmTelaQrCode pointer.
    EXPECT_EQ(frmTelaQrCode, nullptr);
}

TEST_F(TelaQrCodeTest, ClosingWhileTheTaskIsInARequestWaitsOnlyBriefly)
{
    MostraQrCode();
    auto tela = Abrir();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QrCodeVisivel(*tela); }, 5000));
    std::atomic<bool> dentro{false};
    // The next state check blocks for 3 s inside the gateway; dentro shows it has started.
    gateway.Responder("GET", Estado, [&](const TFakeGateway::TRequisicao&) {
        dentro = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        return TFakeGateway::Json(200, EstadoJson("open"));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return dentro.load(); }, 3000));

    QElapsedTimer relogio;
    relogio.start();
    tela->close();
    tela.reset();
    // Closing and destroying must take less than the 3 s the request would need, so the window
    // does not wait for it.
    EXPECT_LT(relogio.elapsed(), 2000) << "the request in flight is given up";
    const qsizetype feitas = gateway.Requisicoes().size();
    // Long enough for the slow answer to arrive; nothing new may be requested and no box raised.
    QTest::qWait(3500);
    EXPECT_EQ(gateway.Requisicoes().size(), feitas);
    EXPECT_TRUE(dialogos.Caixas().isEmpty()) << "a window that closed reports nothing";
}

TEST_F(TelaQrCodeTest, DestroyingWhileTheTaskWaitsForTheMainThreadDoesNotHang)
{
    Vinculada();
    auto tela = Abrir();
    // The main thread takes no events: the task answers its check, then
    // waits for the hand-over that would show the linked account.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.Requisicoes("POST", Foto).size() == 1; }, 5000));
    // Keeps the main thread busy without events while the window's task waits to hand over the
    // linked account.
    EsperarSemEventos(300);

    QElapsedTimer relogio;
    relogio.start();
    tela.reset();
    // Destruction must not wait on the pending hand-over.
    EXPECT_LT(relogio.elapsed(), 1000);
    QTest::qWait(200);
    // Only the state check and the photo lookup; there is no photo address, so there is no
    // download.
    EXPECT_EQ(gateway.Requisicoes().size(), 2);
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
}
