#include "channels/ContaEmail.h"
#include "channels/Teclado.h"
#include "channels/TelaAdicionarEmail.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/ImpressaoQt.h"
#include "ui_TelaAdicionarEmail.h"

#include <QDesktopServices>
#include <QUrl>
#include <gtest/gtest.h>

// Takes the web pages the program asks the desktop to open.
class TPaginasAbertas : public QObject {
    Q_OBJECT
public:
    TPaginasAbertas() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Abrir"); }
    ~TPaginasAbertas() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> Urls;
public slots:
    void Abrir(const QUrl& AUrl) { Urls.append(AUrl); }
};

namespace {

// Passwords are compared, never printed: a failing check names no password.
#define EXPECT_SENHA(atual, esperada) EXPECT_TRUE((atual) == (esperada)) << "the password differs"

class TelaAdicionarEmailTest : public ::testing::Test {
protected:
    void SetUp() override { db.Executar("delete from email_zap"); }

    // The dialog as the menu opens it: created, then shown (which reads the table).
    std::unique_ptr<TfrmTelaAdicionarEmail> Abrir()
    {
        auto tela = std::make_unique<TfrmTelaAdicionarEmail>();
        tela->show();
        return tela;
    }

    void Preencher(TfrmTelaAdicionarEmail& ATela, const QueryDadosEmail& AConta)
    {
        ATela.ui->Titulo->setText(AConta.Titulo);
        ATela.ui->SubTitulo->setText(AConta.SubTitulo);
        ATela.ui->Email->setText(AConta.Email);
        ATela.ui->Senha->setText(AConta.Senha);
    }

    // Saves through the dialog, which must close with "Dados Gravados.", and
    // finds the account stored as the only row.
    void Salvar(const QueryDadosEmail& AConta)
    {
        dialogos.Limpar();
        auto tela = Abrir();
        Preencher(*tela, AConta);
        tela->ui->BotaoSalvar->click();
        EXPECT_EQ(dialogos.Textos(), QStringList{"Dados Gravados."});
        EXPECT_FALSE(tela->isVisible());
        EXPECT_EQ(tela->result(), QDialog::Accepted);

        EXPECT_EQ(db.Valor("select count(*) from email_zap"), "1");
        const QueryDadosEmail gravada = GetEmailESenha();
        EXPECT_EQ(gravada.Email, AConta.Email);
        EXPECT_SENHA(gravada.Senha, AConta.Senha);
        EXPECT_EQ(gravada.Titulo, AConta.Titulo);
        EXPECT_EQ(gravada.SubTitulo, AConta.SubTitulo);
    }

    TBancoDeTeste db;
    TDialogosRoteirizados dialogos;
};

TEST_F(TelaAdicionarEmailTest, EmailAndPasswordAreRequired)
{
    const QueryDadosEmail casos[] = {
        {"", "segredo", "Loja", "Cobrança"},
        {"cobranca@example.com", "", "Loja", "Cobrança"},
        {"", "", "", ""},
    };
    for (const QueryDadosEmail& caso : casos) {
        SCOPED_TRACE(caso.Email.toStdString());
        dialogos.Limpar();
        auto tela = Abrir();
        Preencher(*tela, caso);
        tela->ui->BotaoSalvar->click();

        EXPECT_EQ(dialogos.Textos(), QStringList{"Campos de E-mail e Senha devem ser preenchidos!"});
        EXPECT_TRUE(tela->isVisible());
        EXPECT_EQ(tela->ui->Email->text(), caso.Email);
        EXPECT_EQ(tela->ui->Titulo->text(), caso.Titulo);
        EXPECT_SENHA(tela->ui->Senha->text(), caso.Senha);
        EXPECT_EQ(db.Valor("select count(*) from email_zap"), "0");
    }
}

TEST_F(TelaAdicionarEmailTest, FirstSaveInsertsLaterOnesUpdate)
{
    auto tela = Abrir();
    for (QLineEdit* campo : {tela->ui->Titulo, tela->ui->SubTitulo, tela->ui->Email, tela->ui->Senha})
        EXPECT_EQ(campo->text(), "");
    tela.reset();

    Salvar({"cobranca@example.com", "segredo", "Loja Molvarin", "Aviso de cobrança"});

    // Without a display name and a subject the account is still accepted.
    const QueryDadosEmail segunda{"financeiro@example.com", "outro segredo", "", ""};
    Salvar(segunda);

    // Reopened: every field as stored, the password masked.
    tela = Abrir();
    EXPECT_EQ(tela->ui->Email->text(), segunda.Email);
    EXPECT_EQ(tela->ui->Titulo->text(), "");
    EXPECT_SENHA(tela->ui->Senha->text(), segunda.Senha);
    EXPECT_EQ(tela->ui->Senha->echoMode(), QLineEdit::Password);
    EXPECT_NE(tela->ui->Senha->displayText(), segunda.Senha);
}

TEST_F(TelaAdicionarEmailTest, RowWithoutAddressIsUpdatedWithoutGainingAnother)
{
    for (const char* linha :
         {"insert into email_zap (email, senha, titulo, sub_titulo) values ('', '', 'Loja', '')",
          "insert into email_zap (email, senha, titulo, sub_titulo) values (null, null, null, null)"}) {
        SCOPED_TRACE(linha);
        db.Executar("delete from email_zap");
        db.Executar(linha);

        Salvar({"cobranca@example.com", "segredo", "Loja", "Cobrança"});
    }
}

TEST_F(TelaAdicionarEmailTest, QuotesInEveryFieldAreSavedAsTyped)
{
    Salvar({"o'neil@example.com", "p'a''ss'", "D'Ávila & Filhos ''", "Sua fatura 'vence' hoje'"});
    // The update quotes them the same way.
    Salvar({"d'arc@example.com", "'", "'", "''"});
}

TEST_F(TelaAdicionarEmailTest, FailedSaveDoesNotShowThePassword)
{
    // Longer than the column holds: the database refuses the insert.
    const QString senha = QStringLiteral("segredo-") + QString(300, QLatin1Char('x'));
    auto tela = Abrir();
    Preencher(*tela, {"cobranca@example.com", senha, "Loja", "Cobrança"});
    tela->ui->BotaoSalvar->click();

    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_FALSE(dialogos.Caixas()[0].texto.contains(QStringLiteral("segredo-")))
        << "the error text shows the password";
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(db.Valor("select count(*) from email_zap"), "0");
}

// The sender's name, the subject and the address go out as stored: a
// character the database would keep as '?' is refused, and a password's
// characters are refused without being shown.
TEST_F(TelaAdicionarEmailTest, TextsTheDatabaseCannotHoldAreRefused)
{
    Salvar({"cobranca@example.com", "segredo", "Loja", "Cobrança"});
    const struct {
        const char* caso;
        QueryDadosEmail conta;
        QString caixa;
    } casos[] = {
        {"a check mark in the subject",
         {"cobranca@example.com", "segredo", "Loja €", "Pago ✓"},
         "Os dados não foram gravados: o banco de dados não guarda o caractere \"✓\". Troque-o ou apague-o e tente "
         "novamente."},
        {"a password with a letter WIN1252 lacks",
         {"cobranca@example.com", "senhaĞ", "Loja", "Cobrança"},
         "Os dados não foram gravados: a senha tem caracteres que o banco de dados não guarda. Troque-os e tente "
         "novamente."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        dialogos.Limpar();
        auto tela = Abrir();
        Preencher(*tela, caso.conta);
        tela->ui->BotaoSalvar->click();

        ASSERT_EQ(dialogos.Caixas().size(), 1);
        EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
        EXPECT_EQ(dialogos.Caixas()[0].texto, caso.caixa);
        EXPECT_TRUE(tela->isVisible());
        const QueryDadosEmail gravada = GetEmailESenha();
        EXPECT_SENHA(gravada.Senha, QStringLiteral("segredo"));
        EXPECT_EQ(gravada.Titulo, QStringLiteral("Loja"));
        EXPECT_EQ(gravada.SubTitulo, QStringLiteral("Cobrança"));
    }
}

TEST_F(TelaAdicionarEmailTest, StoredTextsShowFromTheirStartAndALongSubjectWhole)
{
    const QString assunto = QStringLiteral("Aviso de cobrança: boleto com vencimento próximo");
    Salvar({"financeiro.cobranca@comercio-exemplo.com.br", "segredo", "Comércio Molvarin", assunto});
    auto tela = Abrir();
    for (const QLineEdit* campo : {tela->ui->Titulo, tela->ui->SubTitulo, tela->ui->Email})
        EXPECT_EQ(campo->cursorPosition(), 0) << campo->objectName().toStdString();
    const QLineEdit* subTitulo = tela->ui->SubTitulo;
    EXPECT_LE(subTitulo->fontMetrics().horizontalAdvance(assunto), subTitulo->contentsRect().width() - 8);
}

TEST_F(TelaAdicionarEmailTest, ArrowsEnterAndEscAsOnTheForm)
{
    auto tela = Abrir();
    Preencher(*tela, {"cobranca@example.com", "segredo", "Loja", "Cobrança"});
    const struct {
        QWidget* de;
        int tecla;
        QWidget* para;
    } casos[] = {
        {tela->ui->Titulo, Qt::Key_Return, tela->ui->SubTitulo}, {tela->ui->Titulo, Qt::Key_Down, tela->ui->SubTitulo},
        {tela->ui->SubTitulo, Qt::Key_Enter, tela->ui->Email},   {tela->ui->SubTitulo, Qt::Key_Down, tela->ui->Email},
        {tela->ui->SubTitulo, Qt::Key_Up, tela->ui->Titulo},     {tela->ui->Email, Qt::Key_Return, tela->ui->Senha},
        {tela->ui->Email, Qt::Key_Down, tela->ui->Senha},        {tela->ui->Email, Qt::Key_Up, tela->ui->SubTitulo},
        {tela->ui->Senha, Qt::Key_Up, tela->ui->Email},          {tela->ui->Senha, Qt::Key_Down, tela->ui->BotaoSalvar},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.de->objectName().toStdString() + " " + std::to_string(caso.tecla));
        caso.de->setFocus();
        Tecla(caso.de, caso.tecla);
        EXPECT_EQ(tela->focusWidget(), caso.para);
    }
    // Enter moved the focus but never saved from the first three fields.
    EXPECT_TRUE(dialogos.Textos().isEmpty());
    EXPECT_EQ(db.Valor("select count(*) from email_zap"), "0");

    // Esc closes without saving, from any field.
    using Ui::TfrmTelaAdicionarEmail;
    for (auto campo : {&TfrmTelaAdicionarEmail::Titulo, &TfrmTelaAdicionarEmail::SubTitulo,
                       &TfrmTelaAdicionarEmail::Email, &TfrmTelaAdicionarEmail::Senha}) {
        auto outra = Abrir();
        Preencher(*outra, {"cobranca@example.com", "segredo", "Loja", "Cobrança"});
        Tecla((*outra->ui).*campo, Qt::Key_Escape);
        EXPECT_FALSE(outra->isVisible());
        EXPECT_EQ(outra->result(), QDialog::Rejected);
    }
    EXPECT_EQ(db.Valor("select count(*) from email_zap"), "0");

    // Enter in the password saves, once.
    tela->ui->Senha->setFocus();
    Tecla(tela->ui->Senha, Qt::Key_Return);
    EXPECT_EQ(dialogos.Textos(), QStringList{"Dados Gravados."});
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(db.Valor("select count(*) from email_zap"), "1");
}

TEST_F(TelaAdicionarEmailTest, HowToConfigureOpensTheHelpPageAndTheDialogStays)
{
    TPaginasAbertas paginas;
    auto tela = Abrir();
    EXPECT_EQ(tela->ui->Help1->title(), "Ajuda");
    ASSERT_EQ(tela->ui->Help1->actions().size(), 1);
    EXPECT_EQ(tela->ui->Help1->actions()[0]->text(), "Como Configurar");

    tela->ui->Help1->actions()[0]->trigger();

    EXPECT_EQ(paginas.Urls, QList<QUrl>{QUrl(TfrmTelaAdicionarEmail::PaginaDeAjuda)});
    EXPECT_TRUE(tela->isVisible());
}

} // namespace

#include "TelaAdicionarEmailTest.moc"
