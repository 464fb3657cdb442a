/*
 * Drives the main window through its buttons, menu bar and actions, and checks which screen the
 * stacked panel shows, which modal dialogs open, which message boxes are recorded and which
 * gateway requests are made. NavigationTest gives each test a test database with one numero_zap
 * row and settings that point at it. NavigationWithoutDatabaseTest instead points the executable
 * folder at an empty temporary directory and installs its own connection form. TModais polls for
 * modal dialogs, so a test can act inside a dialog while the call that opened it is still blocked.
 * Tests arrange database rows and gateway replies before they open the window.
 */
#include "app/TelaInicial.h"
#include "app/TelaProvaFinal.h"
#include "channels/TelaDelayDeEnvioWhatsapp.h"
#include "channels/TelaQrCode.h"
#include "collection/TelaCobrancaParcialAVencer.h"
#include "collection/TelaSuspenderCobrancas.h"
#include "data/Configuracao.h"
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "dispatch/escolha/AbridorDePaineis.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "dispatch/respostas/TelaFeedbackCobrancasWhatsapp.h"
#include "platform/Caminhos.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"
#include "support/GatewayDeTeste.h"
#include "support/ImpressaoQt.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The exact text of the database gate's box. Tests compare the whole list of recorded texts
// against it, so any change in wording fails them.
const QString MensagemDoBanco = "Antes de realizar as cobranças, por favor, vincule uma base de dados à aplicação.\r\n"
                                "Para isso, basta clicar em \"Vincular Banco de Dados\" e escolher a base desejada.";
// The instance name in the state path whose replies the tests register. The cases that expect the
// WhatsApp panel to open depend on the window asking for this same name, built from the row SetUp
// inserts.
const QString Instancia = "556299990000-1234";
const QString Estado = "/instance/connectionState/" + Instancia;

// Builds a connection-state reply body. For example, EstadoJson("open") gives
// {"instance":{"state":"open"}}.
QByteArray EstadoJson(const char* AEstado)
{
    return QByteArray(R"({"instance":{"state":")") + AEstado + "\"}}";
}

// Watches for the modal dialogs the main window opens, notes their classes
// and deals with each from inside its own loop: by the test's action when
// there is one, else by closing it as the operator would.
class TModais {
public:
    // The watcher starts polling as soon as it is constructed. A test creates it after opening the
    // window, so its list holds only dialogs from the steps that follow.
    TModais()
    {
        // The 10 ms timer fires inside whatever event loop is running, including a modal dialog's
        // own loop. That is how the test reaches a dialog before the trigger() or click() that
        // opened it returns.
        m_relogio.setInterval(10);
        QObject::connect(&m_relogio, &QTimer::timeout, [this] {
            auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A dialog seen again on a later tick is neither recorded nor handled twice. The
            // QPointer turns null once the dialog is deleted, so a new dialog at the same address
            // still counts as new.
            if (!dialogo || dialogo == m_atual)
                return;
            m_atual = dialogo;
            m_abertos << dialogo->metaObject()->className();
            // Without an action the dialog is rejected. Its loop then ends, the opening call
            // returns, and the test goes on to its next line.
            if (Acao)
                Acao(dialogo);
            else
                dialogo->reject();
        });
        m_relogio.start();
    }
    // Class names in the order the dialogs were first seen. Tests compare this list to check both
    // which dialogs opened and in what order.
    QStringList Abertos() const { return m_abertos; }
    // Set before the trigger. It is called once for each newly seen dialog, from inside that
    // dialog's loop.
    std::function<void(QDialog*)> Acao;

private:
    QTimer m_relogio;
    QPointer<QDialog> m_atual;
    QStringList m_abertos;
};

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // dtmUtils is a global used by the code under test. It points at this fixture's instance
        // for the length of one test.
        dtmUtils = &utils;
        // The stored phone row that the WhatsApp gate and the QR code entry read. Tests that need
        // it missing delete or blank it.
        db.Executar("insert into numero_zap values ('62999990000', '1234')");
        DadosArqIni d;
        d.CaminhoBancoDeDados = db.Caminho();
        d.Usuario = "SYSDBA";
        d.Senha = "masterkey";
        SetDadosArqIni(d);
    }
    void TearDown() override
    {
        // The window goes before the global is cleared, the reverse of the order in which they
        // were set up.
        m_janela.reset();
        dtmUtils = nullptr;
    }

    // Each call builds a new window. Assigning m_janela destroys any earlier one first. Data and
    // gateway replies must be in place before the call, since the window reads them as it
    // navigates.
    TfrmTelaProvaFinal& Abrir()
    {
        m_janela = std::make_unique<TfrmTelaProvaFinal>();
        m_janela->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_janela.get()));
        return *m_janela;
    }
    // A control of the main window by its object name.
    template <typename T>
    T* Controle(const char* ANome)
    {
        // Widgets are reached by object name, not through the window's members.
        return &Filho<T>(*m_janela, ANome);
    }
    // The screen the stacked panel shows now. frmTelaInicial stands for home.
    QWidget* TelaAtual() { return Controle<QStackedWidget>("PanelTelas")->currentWidget(); }

    // Opens a top-level menu with a click on its title in the menu bar.
    void AbrirMenu(QMenu* AMenu)
    {
        // Clicks the centre of the menu's title in the bar, then waits up to 2000 ms for the popup
        // to show.
        QMenuBar* barra = Controle<QMenuBar>("Menu");
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->actionGeometry(AMenu->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([AMenu] { return AMenu->isVisible(); }, 2000));
    }

    void Vinculada()
    {
        // A linked instance: the state reply says "open" and a profile picture URL is served. With
        // these, the WhatsApp panel opens and no QR dialog appears.
        gateway.Responder("GET", Estado, TFakeGateway::Json(200, EstadoJson("open")));
        gateway.Responder("POST", "/chat/fetchProfilePictureUrl/" + Instancia,
                          TFakeGateway::Json(200, R"({"profilePictureUrl":"https://pps.example/f.jpg"})"));
    }

    TBancoDeTeste db;
    TdtmUtils utils;
    TDialogosRoteirizados dialogos;
    TGatewayDeTeste gateway;
    // Declared last, so it is destroyed first, before the gateway, dialog recorder, utils and
    // database declared above it.
    std::unique_ptr<TfrmTelaProvaFinal> m_janela;
};

// No database configured at all.
class NavigationWithoutDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty temporary folder means no settings file is found, so the window starts with no
        // database configured.
        DefinirPastaDoExecutavel(m_pasta.path());
        // The window's code reaches the connection form through this global. It is cleared in
        // TearDown after the window is gone.
        frmTelaConexao = &m_conexao;
        m_janela = std::make_unique<TfrmTelaProvaFinal>();
        m_janela->show();
        // ASSERT in SetUp skips the test body when the window never becomes exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_janela.get()));
    }
    void TearDown() override
    {
        m_janela.reset();
        frmTelaConexao = nullptr;
    }
    template <typename T>
    T* Controle(const char* ANome)
    {
        return &Filho<T>(*m_janela, ANome);
    }

    QTemporaryDir m_pasta;
    TfrmTelaConexao m_conexao;
    TDialogosRoteirizados dialogos;
    std::unique_ptr<TfrmTelaProvaFinal> m_janela;
};

} // namespace

TEST_F(NavigationWithoutDatabaseTest, TheDatabaseGateStandsBeforeCollectingThePanelsAndTheChannelMenus)
{
    TModais modais;
    struct TCaso {
        const char* entrada;
        std::function<void()> abrir;
    };
    // Four entries that share the database gate: two bar buttons and two channel menu titles
    // clicked in the menu bar.
    const QList<TCaso> casos = {
        {"Cobrança Parcial", [&] { Controle<QToolButton>("BotaoCobrancaParcial")->click(); }},
        {"Painel de Mensagens", [&] { Controle<QToolButton>("BotaoPainelDeMensagens")->click(); }},
        {"Configurar Whatsapp",
         [&] {
             QTest::mouseClick(
                 Controle<QMenuBar>("Menu"), Qt::LeftButton, {},
                 Controle<QMenuBar>("Menu")->actionGeometry(Controle<QMenu>("Whatsapp1")->menuAction()).center());
         }},
        {"Configurar E-mail",
         [&] {
             QTest::mouseClick(
                 Controle<QMenuBar>("Menu"), Qt::LeftButton, {},
                 Controle<QMenuBar>("Menu")->actionGeometry(Controle<QMenu>("Email1")->menuAction()).center());
         }},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.entrada);
        dialogos.Limpar();
        // The border is hidden before each case, so seeing it visible afterwards proves this entry
        // nudged it.
        Controle<QFrame>("BordaVincularBancoDeDados")->hide();

        caso.abrir();

        // The gate shows exactly one box, and the entry neither opens its screen nor leaves the
        // panel popup open.
        EXPECT_EQ(dialogos.Textos(), QStringList{MensagemDoBanco});
        EXPECT_TRUE(Controle<QFrame>("BordaVincularBancoDeDados")->isVisible()) << "the database button is nudged";
        EXPECT_EQ(Controle<QStackedWidget>("PanelTelas")->currentWidget(), frmTelaInicial);
        EXPECT_FALSE(m_janela->OptionsPainelDeMensagens->isVisible());
        // The gate acts before the collection screen is created, so the global stays null.
        EXPECT_EQ(frmTelaCobrancaParcialAVencer, nullptr);
        // Menus opened by a click stay up, so they are hidden before the next case clicks the bar
        // again.
        for (QMenu* menu : {Controle<QMenu>("Whatsapp1"), Controle<QMenu>("Email1")})
            menu->hide();
    }
    // No case opened a modal dialog, because the gate answers with a message box alone.
    EXPECT_TRUE(modais.Abertos().isEmpty());
    // The items below the channel menus keep their own gates.
    EXPECT_TRUE(Controle<QAction>("EditarsuasInformaes1")->isEnabled());
    EXPECT_TRUE(Controle<QAction>("IntervalodeEnviodasMensagensviaWhatsapp1")->isEnabled());
    EXPECT_TRUE(Controle<QAction>("GerarQRCode1")->isEnabled());
}

TEST_F(NavigationWithoutDatabaseTest, TheDialogsWithoutAGateOpenAndTheQrCodeMakesItsOwnCheck)
{
    TModais modais;
    // The QR code entry has no shared gate but makes its own check, with a different text and no
    // nudge of the database button.
    Controle<QAction>("GerarQRCode1")->trigger();
    EXPECT_EQ(dialogos.Textos(), QStringList{"Vincule uma base de dados antes de realizar as cobranças!"});
    EXPECT_FALSE(Controle<QFrame>("BordaVincularBancoDeDados")->isVisible()) << "no nudge";
    EXPECT_TRUE(modais.Abertos().isEmpty());

    Controle<QAction>("EditarsuasInformaes1")->trigger();
    Controle<QAction>("IntervalodeEnviodasMensagensviaWhatsapp1")->trigger();
    Controle<QAction>("AdiconarEmail1")->trigger();
    Controle<QToolButton>("BotaoConfigurarBancoDeDados")->click();
    // TModais rejected each dialog as it opened, so each trigger returned in turn and the list
    // keeps the order in which they were opened.
    EXPECT_EQ(modais.Abertos(), (QStringList{"TfrmTelaEditarInformacoes", "TfrmTelaDelayDeEnvioWhatsapp",
                                             "TfrmTelaAdicionarEmail", "TfrmTelaCredenciasDoBancoDeDados"}));

    // The reply check is a screen, embedded without a gate.
    dialogos.Limpar();
    // The reply check is embedded in the stacked panel as a screen, not run as a modal dialog.
    Controle<QAction>("VerificarFeedbackdosClientes1")->trigger();
    EXPECT_NE(frmTelaFeedbackCobrancasWhatsapp, nullptr);
    EXPECT_EQ(Controle<QStackedWidget>("PanelTelas")->currentWidget(), frmTelaFeedbackCobrancasWhatsapp);
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
}

TEST_F(NavigationTest, WithoutADelayTheDelayDialogOpensInsteadOfTheCollection)
{
    // Three tables that count as having no delay: no row, a row with an empty end, and a row with
    // an empty start.
    for (const char* linha : {"", "('10', '')", "('', '20')"}) {
        SCOPED_TRACE(linha);
        db.Executar("delete from delay_de_envio_zap");
        // The empty string stands for the case with no row at all.
        if (*linha)
            db.Executar(QString("insert into delay_de_envio_zap values ") + linha);
        dialogos.Limpar();
        auto& janela = Abrir();
        TModais modais;
        // The operator saves a range in the dialog.
        modais.Acao = [](QDialog* ADialogo) {
            auto* delay = qobject_cast<TfrmTelaDelayDeEnvioWhatsapp*>(ADialogo);
            ASSERT_NE(delay, nullptr);
            Filho<QLineEdit>(*delay, "Inicio").setText("5");
            Filho<QLineEdit>(*delay, "Fim").setText("9");
            Filho<QPushButton>(*delay, "BotaoSalvar").click();
        };

        Controle<QToolButton>("BotaoCobrancaParcial")->click();

        EXPECT_EQ(modais.Abertos(), QStringList{"TfrmTelaDelayDeEnvioWhatsapp"});
        // First the gate's box, then the save confirmation, in that order.
        EXPECT_EQ(dialogos.Textos(),
                  (QStringList{"É necessário configurar um delay de envio antes de realizar as cobranças!",
                               "Dados Gravados."}));
        EXPECT_EQ(frmTelaDelayDeEnvioWhatsapp, nullptr) << "freed when it closes";
        EXPECT_EQ(TelaAtual(), frmTelaInicial) << "even with a range saved, the operator clicks again";
        EXPECT_FALSE(Controle<QFrame>("BordaVincularBancoDeDados")->isVisible());

        // The second click passes the gate, because the range saved through the dialog is now
        // stored.
        Controle<QToolButton>("BotaoCobrancaParcial")->click();
        EXPECT_EQ(TelaAtual(), frmTelaCobrancaParcialAVencer);
        ASSERT_NE(frmTelaCobrancaParcialAVencer, nullptr);
        EXPECT_EQ(&janela, m_janela.get());
        // The window is destroyed before the next iteration rewrites the delay table.
        m_janela.reset();
    }
}

TEST_F(NavigationTest, CollectingOpensOneScreenWithTheFocusInItsFirstDate)
{
    auto& janela = Abrir();
    // The window must be active, or QApplication::focusWidget() does not report the date field.
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));

    Controle<QToolButton>("BotaoCobrancaParcial")->click();
    TfrmTelaCobrancaParcialAVencer* tela = frmTelaCobrancaParcialAVencer;
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(TelaAtual(), tela);
    EXPECT_EQ(QApplication::focusWidget(), &Filho<QLineEdit>(*tela, "Vencimento1"));
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
    // A value typed now shows whether returning to the screen keeps the same instance and its
    // state.
    Filho<QLineEdit>(*tela, "Vencimento1").setText("01/03/2030");

    // Home and back: the same screen, as it was.
    QTest::keyClick(&Filho<QLineEdit>(*tela, "Vencimento1"), Qt::Key_Escape);
    EXPECT_EQ(TelaAtual(), frmTelaInicial);
    Controle<QToolButton>("BotaoCobrancaParcial")->click();
    // Same pointer: the screen is shown again, not created anew.
    EXPECT_EQ(frmTelaCobrancaParcialAVencer, tela);
    EXPECT_EQ(TelaAtual(), tela);
    EXPECT_EQ(Filho<QLineEdit>(*tela, "Vencimento1").text(), "01/03/2030");
    EXPECT_EQ(QApplication::focusWidget(), &Filho<QLineEdit>(*tela, "Vencimento1"));

    Controle<QAction>("Home")->trigger();
    EXPECT_EQ(TelaAtual(), frmTelaInicial);
}

TEST_F(NavigationTest, ThePanelPopUpStandsJustAboveItsButtonAndOpensTheEmailPanel)
{
    // One pending e-mail row, so the refreshed panel lists exactly one item.
    db.Executar("insert into mensagens_email (codcli, cobranca, enviado, tipo_da_cobranca, n_documento) "
                "values (1, '01/01/2030', 'False', 'uma_por_vez', '1001')");
    Abrir();
    Controle<QToolButton>("BotaoPainelDeMensagens")->click();
    QMenu* menu = m_janela->OptionsPainelDeMensagens;
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    const QPoint botao = Controle<QToolButton>("BotaoPainelDeMensagens")->mapToGlobal(QPoint(0, 0));
    // The popup sits 15 px right of and 50 px above the button's top-left corner, in global
    // coordinates.
    EXPECT_EQ(menu->pos(), botao + QPoint(15, -50));
    EXPECT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Whatsapp");
    EXPECT_EQ(menu->actions()[1]->text(), "E-mail");
    EXPECT_FALSE(menu->actions()[0]->icon().isNull());

    // Clicks the e-mail entry inside the popup rather than triggering the action, so the popup's
    // own click path is covered.
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(Controle<QAction>("PainelDeMensagemEmail")).center());
    ASSERT_NE(frmTelaPainelDeMensagensEmail, nullptr);
    EXPECT_EQ(TelaAtual(), frmTelaPainelDeMensagensEmail);
    EXPECT_EQ(Filho<QTreeWidget>(*frmTelaPainelDeMensagensEmail, "ListaMensagensEmail").topLevelItemCount(), 1)
        << "refreshed";
    EXPECT_TRUE(gateway.Requisicoes().isEmpty()) << "the e-mail panel has no instance gate";
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
}

TEST_F(NavigationTest, TheInstanceGateOpensTheWhatsappPanelOnlyWhenLinked)
{
    struct TCaso {
        const char* nome;
        std::function<void()> preparar;
        // What the operator does in the linking window; none: no window opens.
        std::function<void(TfrmTelaQrCode*)> noVinculo;
        bool abre;
        QString caixa;
    };
    // Returns a preparer that sets the reply to the state check: a given state, or a 404 when
    // AEstado is null. It also serves a QR image from both the connect and create endpoints, so
    // the dialog can show one whichever path it takes.
    const auto mostraQrCode = [&](const char* AEstado) {
        return [this, AEstado] {
            gateway.Responder("GET", Estado,
                              AEstado ? TFakeGateway::Json(200, EstadoJson(AEstado)) : TFakeGateway::Json(404, "{}"));
            // A fixed image data URL that is used only as QR content.
            const QByteArray qr = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk"
                                  "+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
            gateway.Responder("GET", "/instance/connect/.*", TFakeGateway::Json(200, R"({"base64":")" + qr + "\"}"));
            gateway.Responder("POST", "/instance/create",
                              TFakeGateway::Json(201, R"({"qrcode":{"base64":")" + qr + "\"}}"));
        };
    };
    // Waits up to 5000 ms for the QR image, then switches the replies to a linked instance. Cases
    // using it expect the dialog to end by itself and the panel to open.
    const auto escaneia = [this](TfrmTelaQrCode* ATela) {
        ASSERT_TRUE(QTest::qWaitFor([ATela] { return Filho<QLabel>(*ATela, "QrCodeImage").isVisible(); }, 5000));
        Vinculada();
    };
    // Closes the dialog while the instance is still unlinked, so the panel must stay closed.
    const auto fecha = [](TfrmTelaQrCode* ATela) {
        ASSERT_TRUE(QTest::qWaitFor([ATela] { return Filho<QLabel>(*ATela, "QrCodeImage").isVisible(); }, 5000));
        ATela->reject();
    };
    const QList<TCaso> casos = {
        {"linked", [this] { Vinculada(); }, nullptr, true, ""},
        {"linked without a photo",
         [this] {
             Vinculada();
             gateway.Responder("POST", "/chat/fetchProfilePictureUrl/" + Instancia,
                               TFakeGateway::Json(200, R"({"profilePictureUrl":null})"));
         },
         nullptr, true, ""},
        {"closed, then scanned", mostraQrCode("close"), escaneia, true, ""},
        {"connecting, then scanned", mostraQrCode("connecting"), escaneia, true, ""},
        {"missing, then scanned", mostraQrCode(nullptr), escaneia, true, ""},
        {"closed, window closed unlinked", mostraQrCode("close"), fecha, false, ""},
        {"unknown state", [this] { gateway.Responder("GET", Estado, TFakeGateway::Json(200, EstadoJson("x"))); },
         nullptr, false, ""},
        {"no answer", [this] { gateway.Responder("GET", Estado, TFakeGateway::FecharConexao()); }, nullptr, false,
         "Verifique sua conexão com a Internet!"},
        {"no phone stored",
         [this] {
             db.Executar("delete from numero_zap");
             // With the phone table empty, the state path ending in "-" gets a 404.
             gateway.Responder("GET", "/instance/connectionState/-", TFakeGateway::Json(404, "{}"));
         },
         nullptr, false, "Adicione um telefone antes de gerar o QrCode"},
        {"account unreadable", [this] { db.ContaIlegivel("numero_zap esta bloqueada"); }, nullptr, false,
         "numero_zap esta bloqueada"},
    };
    // One pending WhatsApp row, so an opened panel lists exactly one item.
    db.Executar("insert into mensagens_zap (codcli, cobranca, tempo, tempo_mensagem_base, enviado, "
                "tipo_da_cobranca, n_documento) values (1, '01/01/2030', 5, 5, 'False', 'uma_por_vez', '1001')");
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Preparation runs before Abrir, because some cases change the database that the new
        // window reads.
        caso.preparar();
        dialogos.Limpar();
        Abrir();
        TModais modais;
        if (caso.noVinculo)
            modais.Acao = [&](QDialog* AD) { caso.noVinculo(qobject_cast<TfrmTelaQrCode*>(AD)); };

        Controle<QAction>("PainelDeMensagemWpp")->trigger();

        // A dialog is expected exactly when the case has a step to play in it.
        EXPECT_EQ(modais.Abertos(), caso.noVinculo ? QStringList{"TfrmTelaQrCode"} : QStringList{});
        // In every case the QR dialog is freed once it closes.
        EXPECT_EQ(frmTelaQrCode, nullptr);
        if (caso.abre) {
            ASSERT_NE(frmTelaPainelDeMensagensWhatsapp, nullptr);
            EXPECT_EQ(TelaAtual(), frmTelaPainelDeMensagensWhatsapp);
            EXPECT_EQ(
                Filho<QTreeWidget>(*frmTelaPainelDeMensagensWhatsapp, "ListaMensagensWhatsapp").topLevelItemCount(), 1);
        } else {
            EXPECT_EQ(frmTelaPainelDeMensagensWhatsapp, nullptr);
            EXPECT_EQ(TelaAtual(), frmTelaInicial);
        }
        if (caso.caixa.isEmpty()) {
            EXPECT_TRUE(dialogos.Caixas().isEmpty()) << dialogos.Textos().join("|").toStdString();
        } else {
            ASSERT_FALSE(dialogos.Caixas().isEmpty());
            // Only the first box is checked, and only for containing the expected text.
            EXPECT_TRUE(dialogos.Caixas()[0].texto.contains(caso.caixa)) << dialogos.Caixas()[0].texto.toStdString();
        }
        m_janela.reset();
    }
}

TEST_F(NavigationTest, EachMenuEntryOpensItsScreenOrDialog)
{
    auto& janela = Abrir();
    QStringList titulos;
    for (QAction* a : Controle<QMenuBar>("Menu")->actions())
        titulos << a->text();
    // The exact top-level titles, in their order in the bar.
    EXPECT_EQ(titulos, (QStringList{" ", "Configurar Whatsapp", "Configurar E-mail", "Suspender Cobranças", "Sobre"}));
    EXPECT_FALSE(Controle<QAction>("Home")->icon().isNull());

    TModais modais;
    // Each entry opens its dialog, which TModais rejects before the next one runs.
    Controle<QAction>("EditarsuasInformaes1")->trigger();
    Controle<QAction>("GerarQRCode1")->trigger();
    Controle<QAction>("IntervalodeEnviodasMensagensviaWhatsapp1")->trigger();
    Controle<QAction>("AdiconarEmail1")->trigger();
    Controle<QToolButton>("BotaoConfigurarBancoDeDados")->click();
    Controle<QAction>("SuspenderCobranas1")->trigger();
    EXPECT_EQ(modais.Abertos(),
              (QStringList{"TfrmTelaEditarInformacoes", "TfrmTelaQrCode", "TfrmTelaDelayDeEnvioWhatsapp",
                           "TfrmTelaAdicionarEmail", "TfrmTelaCredenciasDoBancoDeDados", "TfrmTelaSuspenderCobranca"}));
    // The suspension dialog does not outlive its close, so its global is null again.
    EXPECT_EQ(frmTelaSuspenderCobranca, nullptr) << "freed when it closes";

    dialogos.Limpar();
    Controle<QAction>("Verso1")->trigger();
    // The version entry shows a box holding exactly the window's version string.
    EXPECT_EQ(dialogos.Textos(), QStringList{janela.GetVersionProgram()});
    // The about menu holds only the software submenu.
    EXPECT_EQ(Controle<QMenu>("Sobre1")->actions(), QList<QAction*>{Controle<QMenu>("Software1")->menuAction()});

    // With a database the channel menus open without a word.
    dialogos.Limpar();
    // With a database configured, the channel menus open without a gate box.
    AbrirMenu(Controle<QMenu>("Whatsapp1"));
    EXPECT_TRUE(Controle<QMenu>("Whatsapp1")->isVisible());
    Controle<QMenu>("Whatsapp1")->hide();
    AbrirMenu(Controle<QMenu>("Email1"));
    EXPECT_TRUE(Controle<QMenu>("Email1")->isVisible());
    Controle<QMenu>("Email1")->hide();
    EXPECT_TRUE(dialogos.Caixas().isEmpty());

    // Every entry is in its menu and enabled.
    for (QAction* item : {Controle<QAction>("SuspenderCobranas1"), Controle<QAction>("VerificarFeedbackdosClientes1"),
                          Controle<QAction>("AdiconarEmail1")}) {
        // The entries under the channel menus are each shown and enabled.
        SCOPED_TRACE(item->text().toStdString());
        EXPECT_TRUE(item->isVisible());
        EXPECT_TRUE(item->isEnabled());
    }
    // Exact contents and order of each channel menu.
    EXPECT_EQ(Controle<QMenu>("Whatsapp1")->actions(),
              (QList<QAction*>{Controle<QAction>("EditarsuasInformaes1"), Controle<QAction>("GerarQRCode1"),
                               Controle<QAction>("IntervalodeEnviodasMensagensviaWhatsapp1"),
                               Controle<QAction>("VerificarFeedbackdosClientes1")}));
    EXPECT_EQ(Controle<QMenu>("Email1")->actions(), QList<QAction*>{Controle<QAction>("AdiconarEmail1")});
}

TEST_F(NavigationTest, TheReplyCheckIsCreatedOnceAndKeptBehindOtherScreens)
{
    // The log lives in the executable folder. Earlier content is written first, to show that
    // creating the screen empties it.
    const QString log = CaminhoNaPastaDoExecutavel("LOG_FEEDBACK.txt");
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("de outra execução\r\n");
    }
    Abrir();
    Controle<QAction>("VerificarFeedbackdosClientes1")->trigger();
    auto* tela = frmTelaFeedbackCobrancasWhatsapp;
    ASSERT_NE(tela, nullptr);
    // Creating the screen truncated the file to 0 bytes.
    EXPECT_EQ(QFileInfo(log).size(), 0) << "emptied when the screen is created";

    Filho<QPlainTextEdit>(*tela, "MemoLogs")
        .setPlainText("O cliente nº: |2|  Telcel: 556299998888 não respondeu a mensagem.");
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Writes 7 bytes: "linha" is 5 and "\r\n" is 2.
        f.write("linha\r\n");
    }
    // Esc on the main window returns home while keeping the reply screen alive.
    QTest::keyClick(m_janela.get(), Qt::Key_Escape);
    EXPECT_EQ(TelaAtual(), frmTelaInicial);
    Controle<QAction>("VerificarFeedbackdosClientes1")->trigger();
    EXPECT_EQ(frmTelaFeedbackCobrancasWhatsapp, tela);
    EXPECT_EQ(TelaAtual(), tela);
    EXPECT_EQ(Filho<QPlainTextEdit>(*tela, "MemoLogs").toPlainText(),
              "O cliente nº: |2|  Telcel: 556299998888 não respondeu a mensagem.");
    // Still exactly 7 bytes. Showing the same screen again does not empty the log, because only
    // its creation does.
    EXPECT_EQ(QFileInfo(log).size(), 7);

    m_janela.reset();
    // Destroying the window also clears the screen's global.
    EXPECT_EQ(frmTelaFeedbackCobrancasWhatsapp, nullptr);
}

TEST_F(NavigationTest, TheQrCodeEntryNeedsAStoredPhone)
{
    // The row stays but the phone is blank, which the entry treats the same as no phone.
    db.Executar("update numero_zap set numero_de_telefone = ''");
    Abrir();
    TModais modais;
    Controle<QAction>("GerarQRCode1")->trigger();
    EXPECT_EQ(dialogos.Textos(), QStringList{"Adicione um telefone antes de gerar o QrCode"});
    EXPECT_TRUE(modais.Abertos().isEmpty());
    // The check happens before any gateway request is made.
    EXPECT_TRUE(gateway.Requisicoes().isEmpty());
}

TEST_F(NavigationTest, ThePanelChooserReachesTheOpenersThroughTheMainWindow)
{
    Vinculada();
    auto& janela = Abrir();
    // The global opener is the main window while it lives and becomes null once the window is
    // destroyed.
    ASSERT_EQ(AbridorDePaineis(), &janela);
    AbridorDePaineis()->PainelDeMensagemEmaiClick();
    EXPECT_EQ(TelaAtual(), frmTelaPainelDeMensagensEmail);
    AbridorDePaineis()->PainelDeMensagemWpClick();
    EXPECT_EQ(TelaAtual(), frmTelaPainelDeMensagensWhatsapp);
    m_janela.reset();
    EXPECT_EQ(AbridorDePaineis(), nullptr);
}
