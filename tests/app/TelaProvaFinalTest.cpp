/*
 * Checks the main window by itself: the database button's look with no settings, valid settings
 * and damaged settings, the bar layout across widths, the one-instance rule of the screen stack
 * with Esc to go home, the border nudge, and the message-box helpers. Each test gets a new
 * temporary executable folder and its own connection form. Settings are written before Abrir, and
 * the window is destroyed in TearDown before the globals are cleared.
 */
#include "app/TelaInicial.h"
#include "app/TelaProvaFinal.h"
#include "data/Configuracao.h"
#include "data/TelaConexao.h"
#include "platform/Caminhos.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"
#include "support/ImpressaoQt.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Counts its constructions, so a test can tell whether ShowScreen built a new screen or reused
// one.
class TTelaDeTeste : public QWidget {
public:
    explicit TTelaDeTeste(QWidget* AParent) : QWidget(AParent) { ++criadas; }
    static inline int criadas = 0;
};
// Passed to ShowScreen and replaced by its result. It is reset in TearDown because the screen goes
// away with the window.
TTelaDeTeste* telaDeTeste = nullptr;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No settings file exists in the new folder until a test writes one.
        DefinirPastaDoExecutavel(m_pasta.path());
        frmTelaConexao = &m_conexao;
    }
    void TearDown() override
    {
        m_janela.reset();
        telaDeTeste = nullptr;
        frmTelaConexao = nullptr;
    }

    TfrmTelaProvaFinal& Abrir()
    {
        m_janela = std::make_unique<TfrmTelaProvaFinal>();
        m_janela->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_janela.get()));
        return *m_janela;
    }

    // Writes settings that point at ACaminho, with fixed credentials. It must run before Abrir,
    // because the window reads them when it is built.
    void Configurar(const QString& ACaminho)
    {
        DadosArqIni d;
        d.CaminhoBancoDeDados = ACaminho;
        d.Usuario = QStringLiteral("SYSDBA");
        d.Senha = QStringLiteral("masterkey");
        SetDadosArqIni(d);
    }

    QTemporaryDir m_pasta;
    TfrmTelaConexao m_conexao;
    std::unique_ptr<TfrmTelaProvaFinal> m_janela;
    TDialogosRoteirizados m_caixas;
};

QColor CorDoTexto(QToolButton* AB)
{
    // The text colour the button's palette holds, which the tests compare to mark the connected
    // and unconnected looks.
    return AB->palette().color(QPalette::ButtonText);
}

} // namespace

TEST_F(MainWindowTest, WithoutSettingsTheDatabaseButtonAsksForADatabase)
{
    auto& janela = Abrir();
    EXPECT_EQ(Filho<QToolButton>(janela, "BotaoConfigurarBancoDeDados").toolTip(),
              QStringLiteral("Vincule uma Base de Dados!"));
    // Red text marks the button while no database is set.
    EXPECT_EQ(CorDoTexto(&Filho<QToolButton>(janela, "BotaoConfigurarBancoDeDados")), QColor(Qt::red));
    EXPECT_FALSE(Filho<QToolButton>(janela, "BotaoConfigurarBancoDeDados").icon().isNull());
    // The red border stays hidden until something nudges the button.
    EXPECT_FALSE(Filho<QFrame>(janela, "BordaVincularBancoDeDados").isVisible());
    EXPECT_EQ(m_janela->windowTitle(), QStringLiteral("Molvarin"));
    EXPECT_TRUE(m_caixas.Caixas().isEmpty());
    EXPECT_FALSE(m_conexao.BancoIsConnected());
}

TEST_F(MainWindowTest, ConfiguredDatabaseShowsItsFileName)
{
    // The tooltip shows only the file name where the separator is recognised: on Windows both "\"
    // and "/", elsewhere just "/". A Windows-style path on other systems is expected to show the
    // full string.
    const struct {
        QString caminho, dica;
    } casos[] = {
        {QStringLiteral("C:\\ERP\\Dados\\EMPRESA.FDB"), QStringLiteral("\"EMPRESA.FDB\" Conectado.")},
#ifdef Q_OS_WIN
        // "/" separates folders too.
        {QStringLiteral("C:/ERP/Dados/EMPRESA.FDB"), QStringLiteral("\"EMPRESA.FDB\" Conectado.")},
        {QStringLiteral("/srv/erp/empresa.fdb"), QStringLiteral("\"empresa.fdb\" Conectado.")},
#else
        {QStringLiteral("/srv/erp/empresa.fdb"), QStringLiteral("\"/srv/erp/empresa.fdb\" Conectado.")},
#endif
    };
    for (const auto& c : casos) {
        Configurar(c.caminho);
        auto& janela = Abrir();
        EXPECT_EQ(Filho<QToolButton>(janela, "BotaoConfigurarBancoDeDados").toolTip(), c.dica);
        // The connected look uses this fixed green instead of red.
        EXPECT_EQ(CorDoTexto(&Filho<QToolButton>(janela, "BotaoConfigurarBancoDeDados")), QColor(2, 97, 0));
        EXPECT_EQ(m_conexao.Banco.Param(QStringLiteral("Database")), c.caminho);
        // Showing the window only sets the Database parameter and opens no connection.
        EXPECT_FALSE(m_conexao.Banco.Aberto()) << "no connection is attempted on show";
        m_janela.reset();
    }
}

TEST_F(MainWindowTest, GarbledSettingsShowAnErrorAndTheWindowStillOpens)
{
    // Three damaged files. The third has no Database key at all, so it is expected to behave like
    // having no settings.
    for (const QString& conteudo : {QStringLiteral("[Software]\r\nDatabase=%%%\r\nTipoDeConexao=0\r\n"),
                                    QStringLiteral("[Software]\r\nDatabase=abc\r\nTipoDeConexao=zero\r\n"),
                                    QStringLiteral("\x01\x02 lixo sem seção")}) {
        QFile f(CaminhoArquivoIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo.toUtf8());
        f.close();
        m_caixas.Limpar();
        auto& janela = Abrir();
        EXPECT_TRUE(m_janela->isVisible());
        // Only contents that name Database produce the single error box.
        const bool semDatabase = !conteudo.contains(QStringLiteral("Database"));
        if (semDatabase) {
            EXPECT_TRUE(m_caixas.Caixas().isEmpty());
        } else {
            ASSERT_EQ(m_caixas.Caixas().size(), 1) << conteudo.toStdString();
            EXPECT_EQ(m_caixas.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
            const QString texto = m_caixas.Caixas()[0].texto;
            // The box names the settings file with native separators and tells the operator where
            // to configure the connection again.
            EXPECT_TRUE(texto.startsWith(QStringLiteral("O arquivo de configuração \"%1\" está danificado")
                                             .arg(QDir::toNativeSeparators(CaminhoArquivoIni()))) &&
                        texto.contains(QStringLiteral("Configure a conexão novamente em \"Configurar Banco de "
                                                      "Dados\".")))
                << texto.toStdString();
            EXPECT_EQ(Filho<QToolButton>(janela, "BotaoConfigurarBancoDeDados").toolTip(), QString())
                << "the button keeps its design look";
        }
        m_janela.reset();
    }
}

TEST_F(MainWindowTest, ResizeKeepsTheBarButtonsInPlace)
{
    auto& janela = Abrir();
    const auto& barra = Filho<QFrame>(janela, "Draw3D");
    const auto& painelDeMensagens = Filho<QToolButton>(janela, "BotaoPainelDeMensagens");
    const auto& banco = Filho<QToolButton>(janela, "BotaoConfigurarBancoDeDados");
    const auto& borda = Filho<QFrame>(janela, "BordaVincularBancoDeDados");
    for (int largura : {800, 1008, 1235, 1501}) {
        janela.resize(largura, 700);
        // Waits and processes events so the resize and the layout it triggers take effect before
        // the positions are read.
        QTest::qWait(1);
        QCoreApplication::processEvents();
        const int b = barra.width();
        ASSERT_EQ(b, largura);
        const int painel = painelDeMensagens.width();
        // The button is centred by rounding to nearest with ties to even. For example, a bar 1008
        // wide and a button 101 wide give 504 - 50.5 = 453.5, which rounds to 454.
        EXPECT_EQ(painelDeMensagens.x(), int(std::nearbyint(b / 2.0 - painel / 2.0)));
        // Right-aligned with a 10 px margin for the button and a 7 px margin for the border around
        // it.
        EXPECT_EQ(banco.x(), b - banco.width() - 10);
        EXPECT_EQ(borda.x(), b - borda.width() - 7);
        EXPECT_EQ(Filho<QToolButton>(janela, "BotaoCobrancaParcial").x(), 6);
    }
    // A smaller request is held at a minimum of 800x600.
    janela.resize(300, 200);
    EXPECT_GE(janela.width(), 800);
    EXPECT_GE(janela.height(), 600);
}

TEST_F(MainWindowTest, ShowScreenMakesOneInstanceAndEscGoesHome)
{
    auto& janela = Abrir();
    TfrmTelaInicial* inicio = frmTelaInicial;
    ASSERT_NE(inicio, nullptr);
    EXPECT_EQ(Filho<QStackedWidget>(janela, "PanelTelas").currentWidget(), inicio);

    TTelaDeTeste::criadas = 0;
    // ShowScreen takes the current pointer and returns the screen to store. It builds one only
    // while the pointer is null, so the second call reuses the first.
    telaDeTeste = janela.ShowScreen(telaDeTeste);
    TTelaDeTeste* primeira = telaDeTeste;
    telaDeTeste = janela.ShowScreen(telaDeTeste);
    EXPECT_EQ(telaDeTeste, primeira);
    EXPECT_EQ(TTelaDeTeste::criadas, 1);
    EXPECT_EQ(Filho<QStackedWidget>(janela, "PanelTelas").currentWidget(), primeira);
    // The screen is added to the stacked panel, which becomes its parent.
    EXPECT_EQ(primeira->parentWidget(), &Filho<QStackedWidget>(janela, "PanelTelas"));

    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    // Esc on the active window switches back to the existing home screen.
    QTest::keyClick(&janela, Qt::Key_Escape);
    EXPECT_EQ(Filho<QStackedWidget>(janela, "PanelTelas").currentWidget(), inicio);
    EXPECT_EQ(frmTelaInicial, inicio) << "home is not recreated";
    telaDeTeste = janela.ShowScreen(telaDeTeste);
    // The screen left behind stays alive and is shown again without another construction.
    EXPECT_EQ(TTelaDeTeste::criadas, 1) << "the screen left behind is shown again";
}

TEST_F(MainWindowTest, NudgeShowsTheRedBorderAndPutsTheButtonBack)
{
    auto& janela = Abrir();
    const QPoint antes = Filho<QToolButton>(janela, "BotaoConfigurarBancoDeDados").pos();
    // The nudge shows the border but leaves the button where it was.
    janela.DestacarBotaoBancoDeDados();
    EXPECT_EQ(Filho<QToolButton>(janela, "BotaoConfigurarBancoDeDados").pos(), antes);
    EXPECT_TRUE(Filho<QFrame>(janela, "BordaVincularBancoDeDados").isVisible());
    // A save in the settings dialog hides it again.
    janela.MostrarBancoConfigurado(QStringLiteral("x.fdb"));
    EXPECT_FALSE(Filho<QFrame>(janela, "BordaVincularBancoDeDados").isVisible());
}

TEST_F(MainWindowTest, MessageBoxesAndVersion)
{
    auto& janela = Abrir();
    // Scripts "no" for one question. The second call below is expected to answer yes.
    m_caixas.Responder(false);
    EXPECT_FALSE(janela.Confirmou(QStringLiteral("Confirme o Envio"), QStringLiteral("Pergunta?")));
    EXPECT_TRUE(janela.Confirmou(QStringLiteral("Confirme o Envio"), QStringLiteral("Pergunta?")));
    janela.Aviso(QStringLiteral("Atenção"), QStringLiteral("Acesse o Painel de Mensagens!"), TTipoDialogo::Aviso);
    const auto caixas = m_caixas.Caixas();
    // Both confirmations and the notice are recorded in call order.
    ASSERT_EQ(caixas.size(), 3);
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Confirme o Envio"));
    EXPECT_EQ(caixas[2].icone, TTipoDialogo::Aviso);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(janela.GetVersionProgram()).hasMatch());
    EXPECT_TRUE(janela.GPrimeiroEnvio);
}
