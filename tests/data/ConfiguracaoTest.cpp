/*
 * Tests the reading and writing of the connection settings file, applying those settings to the
 * connection object, and the dialog where the operator edits them. The fixture points the
 * executable folder at a fresh temporary directory, so CaminhoArquivoIni() is expected inside it.
 * During each test it also points the global frmTelaConexao at its own connection screen. Settings
 * are written with SetDadosArqIni and read back with GetDadosArqIni, and raw keys of the Software
 * section are read to see what the file stores. Message boxes and file choosers go through
 * TDialogosRoteirizados, which records what was shown and answers as scripted.
 */
#include "data/Configuracao.h"
#include "data/TelaConexao.h"
#include "data/TelaCredenciasDoBancoDeDados.h"
#include "platform/ArquivoIni.h"
#include "platform/Caminhos.h"
#include "platform/Erros.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"
#include "support/ImpressaoQt.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The dialog's widgets, found by their object names.
struct TCampos {
    // Each pointer is looked up by object name at construction; TCampos owns none of them and must
    // not outlive the dialog.
    explicit TCampos(const QObject& AJanela)
        : TipoDeConexao(&Filho<QComboBox>(AJanela, "TipoDeConexao")),
          CaptionServidor(&Filho<QLabel>(AJanela, "CaptionServidor")), Servidor(&Filho<QLineEdit>(AJanela, "Servidor")),
          Porta(&Filho<QLineEdit>(AJanela, "Porta")),
          CaminhoBancoDeDados(&Filho<QLineEdit>(AJanela, "CaminhoBancoDeDados")),
          Usuario(&Filho<QLineEdit>(AJanela, "Usuario")), Senha(&Filho<QLineEdit>(AJanela, "Senha")),
          BotaoSalvar(&Filho<QPushButton>(AJanela, "BotaoSalvar"))
    {
    }
    QComboBox* TipoDeConexao;
    QLabel* CaptionServidor;
    QLineEdit* Servidor;
    QLineEdit* Porta;
    QLineEdit* CaminhoBancoDeDados;
    QLineEdit* Usuario;
    QLineEdit* Senha;
    QPushButton* BotaoSalvar;
};

class ConfiguracaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own empty folder, which is removed along with the fixture.
        DefinirPastaDoExecutavel(m_pasta.path());
        frmTelaConexao = &m_conexao;
    }
    // Cleared so that no later code reaches the connection screen after it is destroyed.
    void TearDown() override { frmTelaConexao = nullptr; }

    // Sample settings for one connection type: types 1 and 2 get a server and port, type 0 gets
    // neither. The password mixes accented letters, a euro sign and both quote marks, so that
    // encoding and escaping are both tested by the round trip.
    DadosArqIni Exemplo(int ATipo) const
    {
        DadosArqIni d;
        d.CaminhoBancoDeDados = QStringLiteral("C:\\ERP\\Dados\\EMPRESA.FDB");
        d.TipoDeConexao = ATipo;
        d.Servidor = ATipo ? QStringLiteral("192.168.0.10") : QString();
        d.Porta = ATipo ? QStringLiteral("3050") : QString();
        d.Usuario = QStringLiteral("SYSDBA");
        d.Senha = QStringLiteral("sênhà€'\"");
        return d;
    }

    QString Chave(const QString& ANome) const
    {
        // "-" is returned only for a missing key, so an empty result means the key exists with an
        // empty value.
        return TArquivoIni(CaminhoArquivoIni()).ReadString(QStringLiteral("Software"), ANome, QStringLiteral("-"));
    }

    void Gravar(const QString& AConteudo) const
    {
        // WriteOnly truncates any earlier file; the text is written as UTF-8. A failed ASSERT
        // returns from this helper only, not from the test.
        QFile f(CaminhoArquivoIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AConteudo.toUtf8());
    }

    QTemporaryDir m_pasta;
    TfrmTelaConexao m_conexao;
};

// Compares one field at a time so a failure names the field.
void ExpectIguais(const DadosArqIni& AA, const DadosArqIni& AB)
{
    EXPECT_EQ(AA.CaminhoBancoDeDados, AB.CaminhoBancoDeDados);
    EXPECT_EQ(AA.TipoDeConexao, AB.TipoDeConexao);
    EXPECT_EQ(AA.Servidor, AB.Servidor);
    EXPECT_EQ(AA.Porta, AB.Porta);
    EXPECT_EQ(AA.Usuario, AB.Usuario);
    EXPECT_EQ(AA.Senha, AB.Senha);
}

} // namespace

TEST_F(ConfiguracaoTest, NoFileMeansNoDatabase)
{
    const DadosArqIni d = GetDadosArqIni();
    EXPECT_TRUE(d.CaminhoBancoDeDados.isEmpty());
    EXPECT_EQ(d.TipoDeConexao, 0);
}

TEST_F(ConfiguracaoTest, RoundTripOfEveryType)
{
    for (int tipo : {0, 1, 2}) {
        SetDadosArqIni(Exemplo(tipo));
        ExpectIguais(GetDadosArqIni(), Exemplo(tipo));
        EXPECT_EQ(Chave(QStringLiteral("TipoDeConexao")), QString::number(tipo));
        // The file's Database value differs from the plain path, so the path is not stored as
        // typed.
        EXPECT_NE(Chave(QStringLiteral("Database")), Exemplo(tipo).CaminhoBancoDeDados) << "stored encrypted";
    }
    // Type 0 leaves server and port empty in the file.
    SetDadosArqIni(Exemplo(0));
    // The keys exist but are empty, since the "-" default is not returned.
    EXPECT_EQ(Chave(QStringLiteral("Servidor")), QString());
    EXPECT_EQ(Chave(QStringLiteral("Porta")), QString());
}

TEST_F(ConfiguracaoTest, TwoSavesWriteDifferentCipherTextsThatReadBackEqual)
{
    SetDadosArqIni(Exemplo(1));
    const QString primeiro = Chave(QStringLiteral("Senha"));
    SetDadosArqIni(Exemplo(1));
    // Saving the same password twice stores two different texts, and both read back as the same
    // password.
    EXPECT_NE(Chave(QStringLiteral("Senha")), primeiro);
    ExpectIguais(GetDadosArqIni(), Exemplo(1));
}

TEST_F(ConfiguracaoTest, DatabaseKeyEqualToNullKeyMeansNoDatabase)
{
    // Database=NullKey reads as no database, and the bad TipoDeConexao beside it raises no error,
    // so Database is judged before the type is parsed.
    Gravar(QStringLiteral("[Software]\r\nDatabase=NullKey\r\nTipoDeConexao=abc\r\n"));
    EXPECT_TRUE(GetDadosArqIni().CaminhoBancoDeDados.isEmpty());
}

// The operator is told which file is damaged and where to set the
// connection again, before what was wrong with which key.
TEST_F(ConfiguracaoTest, GarbledFilesNameTheFileAndTheWayToSetTheConnectionAgain)
{
    SetDadosArqIni(Exemplo(1));
    QFile f(CaminhoArquivoIni());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file as written by a good save; each case changes one line of a copy of it.
    const QString bom = QString::fromUtf8(f.readAll());
    f.close();
    // Expected start of every error: the file's path in native separators, then where to set the
    // connection again, then the detail.
    const QString inicio = QStringLiteral("O arquivo de configuração \"%1\" está danificado e a conexão com o banco "
                                          "de dados não pôde ser lida. Configure a conexão novamente em "
                                          "\"Configurar Banco de Dados\".\nDetalhe: ")
                               .arg(QDir::toNativeSeparators(CaminhoArquivoIni()));

    // Each case puts `linha` in place of the line of `chave`.
    const struct {
        const char* caso;
        QString chave, linha;
        QString detalhe;
    } casos[] = {
        {"non-numeric type", QStringLiteral("TipoDeConexao"), QStringLiteral("TipoDeConexao=abc"),
         QStringLiteral("TipoDeConexao: 'abc' não é um valor inteiro válido")},
        {"type the dialog does not offer", QStringLiteral("TipoDeConexao"), QStringLiteral("TipoDeConexao=7"),
         QStringLiteral("TipoDeConexao: 7 não é um tipo de conexão (0, 1 ou 2)")},
        {"missing type", QStringLiteral("TipoDeConexao"), QString(),
         QStringLiteral("TipoDeConexao: a chave não está no arquivo")},
        {"bad Base64", QStringLiteral("Usuario"), QStringLiteral("Usuario=xx"),
         QStringLiteral("Usuario: Texto criptografado inválido: \"xx\"")},
        {"missing password", QStringLiteral("Senha"), QStringLiteral("Outra=x"),
         QStringLiteral("Senha: a chave não está no arquivo")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // (?m) lets ^ match at each line start, so only the key's own line is replaced. An empty
        // linha blanks it, and "Outra=x" swaps it for another key. Key names go into the pattern
        // unescaped, which works because they are plain words.
        Gravar(QString(bom).replace(QRegularExpression(QStringLiteral("(?m)^%1=[^\r\n]*").arg(c.chave)), c.linha));
        try {
            GetDadosArqIni();
            // Reached only if the read did not throw.
            ADD_FAILURE() << "expected an error";
        } catch (const TErro& e) {
            // Only the start is compared; the message may go on after the detail.
            EXPECT_TRUE(e.Texto().startsWith(inicio + c.detalhe)) << e.Texto().toStdString();
        }
    }
}

TEST_F(ConfiguracaoTest, SettingsApplyToTheConnectionParameters)
{
    // Counts the parameters with this name, so a parameter added twice shows up as 2.
    const auto contar = [&](const QString& ANome) {
        int n = 0;
        for (const QString& p : m_conexao.Banco.Params())
            n += p.startsWith(ANome + QLatin1Char('='));
        return n;
    };
    SetDadosArqIni(Exemplo(1));
    // Applied twice, yet each parameter appears once, so applying replaces the values instead of
    // adding more.
    SetarDadosNoBanco();
    SetarDadosNoBanco();
    EXPECT_EQ(contar(QStringLiteral("Server")), 1);
    EXPECT_EQ(contar(QStringLiteral("Port")), 1);
    EXPECT_EQ(m_conexao.Banco.Param(QStringLiteral("Server")), QStringLiteral("192.168.0.10"));
    EXPECT_EQ(m_conexao.Banco.Param(QStringLiteral("Password")), Exemplo(1).Senha);
    EXPECT_TRUE(m_conexao.BancoIsConnected());

    SetDadosArqIni(Exemplo(0));
    SetarDadosNoBanco();
    // Type 0 removes the Server and Port that type 1 had set.
    EXPECT_EQ(contar(QStringLiteral("Server")), 0);
    EXPECT_EQ(contar(QStringLiteral("Port")), 0);

    SetDadosArqIni(Exemplo(2));
    SetarDadosNoBanco();
    EXPECT_EQ(contar(QStringLiteral("Server")), 1);
    EXPECT_EQ(contar(QStringLiteral("Port")), 1);
    EXPECT_EQ(m_conexao.Banco.Param(QStringLiteral("CharacterSet")), QStringLiteral("WIN1252"));
}

TEST_F(ConfiguracaoTest, DialogTypeRule)
{
    // Built with no save callback.
    TfrmTelaCredenciasDoBancoDeDados dialogo(nullptr);
    const TCampos campos(dialogo);
    campos.TipoDeConexao->setCurrentIndex(1);
    EXPECT_TRUE(campos.Servidor->isEnabled());
    EXPECT_EQ(campos.CaptionServidor->text(), QStringLiteral("IP ou nome do servidor ex: 168.254.245.254"));
    campos.Servidor->setText(QStringLiteral("srv"));
    campos.Porta->setText(QStringLiteral("3050"));
    // Moving to type 0 disables and clears server and port, and changes the caption.
    campos.TipoDeConexao->setCurrentIndex(0);
    EXPECT_FALSE(campos.Servidor->isEnabled());
    EXPECT_FALSE(campos.Porta->isEnabled());
    EXPECT_EQ(campos.Servidor->text(), QString());
    EXPECT_EQ(campos.Porta->text(), QString());
    EXPECT_EQ(campos.CaptionServidor->text(), QStringLiteral("Nome do servidor ex: \"localhost\""));
    campos.TipoDeConexao->setCurrentIndex(2);
    EXPECT_TRUE(campos.Porta->isEnabled());
    // Back on a networked type, the port is enabled again but the cleared text is not restored.
    EXPECT_EQ(campos.Porta->text(), QString());
}

TEST_F(ConfiguracaoTest, DialogShowsTheFileAndSavesWithCtrlS)
{
    SetDadosArqIni(Exemplo(1));
    QString salvo;
    // The callback receives the database path that was saved.
    TfrmTelaCredenciasDoBancoDeDados dialogo([&](const QString& AC) { salvo = AC; });
    dialogo.show();
    const TCampos campos(dialogo);
    EXPECT_EQ(campos.TipoDeConexao->currentIndex(), 1);
    EXPECT_EQ(campos.Servidor->text(), QStringLiteral("192.168.0.10"));
    EXPECT_EQ(campos.Senha->text(), Exemplo(1).Senha);

    campos.CaminhoBancoDeDados->setText(QStringLiteral("/dados/novo.fdb"));
    // The dialog must be active for Ctrl+S to reach it; the keys go to the Usuario field, showing
    // that the shortcut works from a field.
    dialogo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    QTest::keyClick(campos.Usuario, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(salvo, QStringLiteral("/dados/novo.fdb"));
    // Saving both writes the file and sets the connection's Database parameter.
    EXPECT_EQ(GetDadosArqIni().CaminhoBancoDeDados, QStringLiteral("/dados/novo.fdb"));
    EXPECT_EQ(m_conexao.Banco.Param(QStringLiteral("Database")), QStringLiteral("/dados/novo.fdb"));
}

TEST_F(ConfiguracaoTest, DialogRefusesEmptyFieldsAndEscLeavesEverythingAsItWas)
{
    TDialogosRoteirizados caixas;
    bool salvou = false;
    TfrmTelaCredenciasDoBancoDeDados dialogo([&](const QString&) { salvou = true; });
    dialogo.show();
    const TCampos campos(dialogo);
    campos.CaminhoBancoDeDados->setText(QStringLiteral("/dados/a.fdb"));
    campos.Usuario->setText(QStringLiteral("SYSDBA"));
    campos.BotaoSalvar->click();
    // With the password empty, this box is shown and nothing is written or passed to the callback.
    ASSERT_EQ(caixas.Textos(), QStringList{QStringLiteral(
                                   "Preencha os corretamente campos do Local do Banco de dados, Usuário e Senha!")});
    EXPECT_FALSE(salvou);
    EXPECT_FALSE(QFile::exists(CaminhoArquivoIni()));
    EXPECT_TRUE(dialogo.isVisible());

    campos.Senha->setText(QStringLiteral("x"));
    // Esc rejects the dialog even with every field filled, and nothing is saved or connected.
    QTest::keyClick(campos.Senha, Qt::Key_Escape);
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(CaminhoArquivoIni()));
    EXPECT_FALSE(m_conexao.BancoIsConnected());
}

TEST_F(ConfiguracaoTest, DialogFileChooser)
{
    TDialogosRoteirizados caixas;
    TfrmTelaCredenciasDoBancoDeDados dialogo(nullptr);
    TCampos(dialogo).CaminhoBancoDeDados->setText(QStringLiteral("/antes.fdb"));
    // With no scripted answer, the chooser returns as cancelled and the field keeps its text.
    dialogo.BotaoSelecionarBancoDeDadosClick();
    EXPECT_EQ(TCampos(dialogo).CaminhoBancoDeDados->text(), QStringLiteral("/antes.fdb")) << "cancelled";
    caixas.EscolherArquivoResponde(QStringLiteral("/dados/escolhido.fdb"));
    dialogo.BotaoSelecionarBancoDeDadosClick();
    EXPECT_EQ(TCampos(dialogo).CaminhoBancoDeDados->text(), QStringLiteral("/dados/escolhido.fdb"));
    // Both openings of the chooser are recorded; the first one's title and filter are checked.
    ASSERT_EQ(caixas.Caixas().size(), 2);
    EXPECT_EQ(caixas.Caixas()[0].titulo, QStringLiteral("Escolha sua Base de Dados"));
    EXPECT_EQ(caixas.Caixas()[0].texto, QStringLiteral("(*.fdb)"));
}

TEST_F(ConfiguracaoTest, FailedWriteShowsTheErrorAndLeavesButtonAndConnectionAlone)
{
    TDialogosRoteirizados caixas;
    // A folder under /proc cannot be written to, so saving the file fails.
    DefinirPastaDoExecutavel(QStringLiteral("/proc/nao-gravavel"));
    bool salvou = false;
    TfrmTelaCredenciasDoBancoDeDados dialogo([&](const QString&) { salvou = true; });
    dialogo.show();
    TCampos(dialogo).CaminhoBancoDeDados->setText(QStringLiteral("/dados/a.fdb"));
    TCampos(dialogo).Usuario->setText(QStringLiteral("SYSDBA"));
    TCampos(dialogo).Senha->setText(QStringLiteral("x"));
    TCampos(dialogo).BotaoSalvar->click();
    ASSERT_EQ(caixas.Caixas().size(), 1);
    EXPECT_EQ(caixas.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
    // The error box names the settings file.
    EXPECT_TRUE(caixas.Caixas()[0].texto.contains(QStringLiteral("CONFIG.ini")));
    EXPECT_FALSE(salvou) << "the button must not show a database that was never saved";
    EXPECT_FALSE(m_conexao.BancoIsConnected());
    EXPECT_TRUE(dialogo.isVisible());
}
