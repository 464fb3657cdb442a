/*
 * Drives the e-mail account dialog as an operator would, with the email_zap table emptied before
 * each test. Each test opens a fresh dialog, finds its fields through TCampos, fills them and
 * presses save or keys. It then checks the message boxes captured by the scripted-dialogs member,
 * the dialog's visibility and result, and the table's rows. Salvar bundles a whole successful save
 * and reads the row back through GetEmailESenha. TPaginasAbertas catches the https pages the help
 * menu asks the desktop to open.
 */
#include "channels/ContaEmail.h"
#include "channels/Teclado.h"
#include "channels/TelaAdicionarEmail.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"
#include "support/ImpressaoQt.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

// Takes the web pages the program asks the desktop to open.
class TPaginasAbertas : public QObject {
    Q_OBJECT
public:
    // "Abrir" is named as a string, so it must stay a slot for QDesktopServices to reach it; the
    // destructor removes the handler so no later openUrl call lands on a destroyed object.
    TPaginasAbertas() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Abrir"); }
    ~TPaginasAbertas() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    // Every https URL opened while this object lives, in the order asked.
    QList<QUrl> Urls;
public slots:
    void Abrir(const QUrl& AUrl) { Urls.append(AUrl); }
};

namespace {

// The dialog's widgets, found by their object names.
struct TCampos {
    // The pointers belong to the dialog and are valid only while it lives, so a TCampos is built
    // anew from each dialog rather than kept across Abrir calls.
    explicit TCampos(const QObject& AJanela)
        : Titulo(&Filho<QLineEdit>(AJanela, "Titulo")), SubTitulo(&Filho<QLineEdit>(AJanela, "SubTitulo")),
          Email(&Filho<QLineEdit>(AJanela, "Email")), Senha(&Filho<QLineEdit>(AJanela, "Senha")),
          BotaoSalvar(&Filho<QPushButton>(AJanela, "BotaoSalvar")), Help1(&Filho<QMenu>(AJanela, "Help1"))
    {
    }
    QLineEdit* Titulo;
    QLineEdit* SubTitulo;
    QLineEdit* Email;
    QLineEdit* Senha;
    QPushButton* BotaoSalvar;
    QMenu* Help1;
};

// Passwords are compared, never printed: a failing check names no password.
#define EXPECT_SENHA(atual, esperada) EXPECT_TRUE((atual) == (esperada)) << "the password differs"

class TelaAdicionarEmailTest : public ::testing::Test {
protected:
    // Every row count in these tests starts from zero, and Salvar expects exactly one row after
    // each save.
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
        const TCampos campos(ATela);
        campos.Titulo->setText(AConta.Titulo);
        campos.SubTitulo->setText(AConta.SubTitulo);
        campos.Email->setText(AConta.Email);
        campos.Senha->setText(AConta.Senha);
    }

    // Saves through the dialog, which must close with "Dados Gravados.", and
    // finds the account stored as the only row.
    void Salvar(const QueryDadosEmail& AConta)
    {
        // Without this, boxes from an earlier save in the same test would fail the exact one-item
        // comparison below.
        dialogos.Limpar();
        auto tela = Abrir();
        Preencher(*tela, AConta);
        TCampos(*tela).BotaoSalvar->click();
        EXPECT_EQ(dialogos.Textos(), QStringList{"Dados Gravados."});
        EXPECT_FALSE(tela->isVisible());
        EXPECT_EQ(tela->result(), QDialog::Accepted);

        // Still "1" after a second Salvar in one test, which shows a later save updates the row
        // rather than adding one.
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
    // Fields are Email, Senha, Titulo, SubTitulo: the first case lacks the address, the second the
    // password, the third everything.
    const QueryDadosEmail casos[] = {
        {"", "segredo", "Loja", "Cobrança"},
        {"cobranca@example.com", "", "Loja", "Cobrança"},
        {"", "", "", ""},
    };
    for (const QueryDadosEmail& caso : casos) {
        // Only the address is traced, so a failure never prints the password.
        SCOPED_TRACE(caso.Email.toStdString());
        dialogos.Limpar();
        auto tela = Abrir();
        Preencher(*tela, caso);
        TCampos(*tela).BotaoSalvar->click();

        EXPECT_EQ(dialogos.Textos(), QStringList{"Campos de E-mail e Senha devem ser preenchidos!"});
        // The dialog stays open and keeps what was typed, so the operator can correct it.
        EXPECT_TRUE(tela->isVisible());
        EXPECT_EQ(TCampos(*tela).Email->text(), caso.Email);
        EXPECT_EQ(TCampos(*tela).Titulo->text(), caso.Titulo);
        EXPECT_SENHA(TCampos(*tela).Senha->text(), caso.Senha);
        EXPECT_EQ(db.Valor("select count(*) from email_zap"), "0");
    }
}

TEST_F(TelaAdicionarEmailTest, FirstSaveInsertsLaterOnesUpdate)
{
    auto tela = Abrir();
    for (QLineEdit* campo :
         {TCampos(*tela).Titulo, TCampos(*tela).SubTitulo, TCampos(*tela).Email, TCampos(*tela).Senha})
        EXPECT_EQ(campo->text(), "");
    // Destroys the empty dialog before Salvar opens its own.
    tela.reset();

    Salvar({"cobranca@example.com", "segredo", "Loja Molvarin", "Aviso de cobrança"});

    // Without a display name and a subject the account is still accepted.
    const QueryDadosEmail segunda{"financeiro@example.com", "outro segredo", "", ""};
    // The table already holds the first account, so this save goes through the update and must
    // still leave one row with blank name and subject.
    Salvar(segunda);

    // Reopened: every field as stored, the password masked.
    tela = Abrir();
    EXPECT_EQ(TCampos(*tela).Email->text(), segunda.Email);
    EXPECT_EQ(TCampos(*tela).Titulo->text(), "");
    EXPECT_SENHA(TCampos(*tela).Senha->text(), segunda.Senha);
    EXPECT_EQ(TCampos(*tela).Senha->echoMode(), QLineEdit::Password);
    // With Password echo the displayed text is mask characters, so it differs from the real text
    // read above.
    EXPECT_NE(TCampos(*tela).Senha->displayText(), segunda.Senha);
}

TEST_F(TelaAdicionarEmailTest, RowWithoutAddressIsUpdatedWithoutGainingAnother)
{
    // Each shape is a row with no address, empty or NULL; Salvar requires one row afterwards, so
    // the dialog must overwrite it instead of inserting beside it.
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
    // The first call inserts and the second updates, so quotes are checked on both statements.
    Salvar({"o'neil@example.com", "p'a''ss'", "D'Ávila & Filhos ''", "Sua fatura 'vence' hoje'"});
    // The update quotes them the same way.
    Salvar({"d'arc@example.com", "'", "'", "''"});
}

TEST_F(TelaAdicionarEmailTest, FailedSaveDoesNotShowThePassword)
{
    // Longer than the column holds: the database refuses the insert.
    const QString senha = QStringLiteral("segredo-") + QString(300, QLatin1Char('x'));
    // "segredo-" plus 300 'x' gives 308 characters; the check at the end looks for the prefix, so
    // any echo of the password in the box fails it.
    auto tela = Abrir();
    Preencher(*tela, {"cobranca@example.com", senha, "Loja", "Cobrança"});
    TCampos(*tela).BotaoSalvar->click();

    // ASSERT stops the test before Caixas()[0] is read when no box was shown.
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
    // A stored row lets each refused case prove the table kept its earlier values.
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
        TCampos(*tela).BotaoSalvar->click();

        ASSERT_EQ(dialogos.Caixas().size(), 1);
        EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
        // The subject case also carries "€", yet only "✓" is named: "€" exists in WIN1252, so only
        // characters the encoding lacks are reported.
        EXPECT_EQ(dialogos.Caixas()[0].texto, caso.caixa);
        EXPECT_TRUE(tela->isVisible());
        const QueryDadosEmail gravada = GetEmailESenha();
        // Still the values saved at the start: a refused save changes nothing.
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
    // Position 0 means each field shows the beginning of its text rather than its end.
    for (const QLineEdit* campo : {TCampos(*tela).Titulo, TCampos(*tela).SubTitulo, TCampos(*tela).Email})
        EXPECT_EQ(campo->cursorPosition(), 0) << campo->objectName().toStdString();
    const QLineEdit* subTitulo = TCampos(*tela).SubTitulo;
    // The subject's pixel width must fit inside the edit's content area with 8 pixels left over,
    // so nothing of it is cut off.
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
        {TCampos(*tela).Titulo, Qt::Key_Return, TCampos(*tela).SubTitulo},
        {TCampos(*tela).Titulo, Qt::Key_Down, TCampos(*tela).SubTitulo},
        {TCampos(*tela).SubTitulo, Qt::Key_Enter, TCampos(*tela).Email},
        {TCampos(*tela).SubTitulo, Qt::Key_Down, TCampos(*tela).Email},
        {TCampos(*tela).SubTitulo, Qt::Key_Up, TCampos(*tela).Titulo},
        {TCampos(*tela).Email, Qt::Key_Return, TCampos(*tela).Senha},
        {TCampos(*tela).Email, Qt::Key_Down, TCampos(*tela).Senha},
        {TCampos(*tela).Email, Qt::Key_Up, TCampos(*tela).SubTitulo},
        {TCampos(*tela).Senha, Qt::Key_Up, TCampos(*tela).Email},
        {TCampos(*tela).Senha, Qt::Key_Down, TCampos(*tela).BotaoSalvar},
    };
    // Focus is set first because the dialog moves focus from the field it holds; the key goes
    // through the application so the dialog's filters see it.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.de->objectName().toStdString() + " " + std::to_string(caso.tecla));
        caso.de->setFocus();
        Tecla(caso.de, caso.tecla);
        EXPECT_EQ(tela->focusWidget(), caso.para);
    }
    // Enter moved the focus but never saved from the first three fields.
    EXPECT_TRUE(dialogos.Textos().isEmpty());
    // The Return and Enter presses above started from Titulo, SubTitulo and Email only, and none
    // of them stored a row.
    EXPECT_EQ(db.Valor("select count(*) from email_zap"), "0");

    // Esc closes without saving, from any field.
    for (auto campo : {&TCampos::Titulo, &TCampos::SubTitulo, &TCampos::Email, &TCampos::Senha}) {
        // A fresh dialog for each field, since Esc closes the one it is pressed in.
        auto outra = Abrir();
        Preencher(*outra, {"cobranca@example.com", "segredo", "Loja", "Cobrança"});
        // campo is a pointer to a TCampos member, picking the field from a temporary TCampos of
        // this dialog.
        Tecla(TCampos(*outra).*campo, Qt::Key_Escape);
        EXPECT_FALSE(outra->isVisible());
        EXPECT_EQ(outra->result(), QDialog::Rejected);
    }
    EXPECT_EQ(db.Valor("select count(*) from email_zap"), "0");

    // Enter in the password saves, once.
    TCampos(*tela).Senha->setFocus();
    // The first dialog is still open with its filled fields, so Return here saves exactly those
    // values.
    Tecla(TCampos(*tela).Senha, Qt::Key_Return);
    EXPECT_EQ(dialogos.Textos(), QStringList{"Dados Gravados."});
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(db.Valor("select count(*) from email_zap"), "1");
}

TEST_F(TelaAdicionarEmailTest, HowToConfigureOpensTheHelpPageAndTheDialogStays)
{
    // Created before the menu action so the https handler is in place when the page is asked for.
    TPaginasAbertas paginas;
    auto tela = Abrir();
    EXPECT_EQ(TCampos(*tela).Help1->title(), "Ajuda");
    ASSERT_EQ(TCampos(*tela).Help1->actions().size(), 1);
    EXPECT_EQ(TCampos(*tela).Help1->actions()[0]->text(), "Como Configurar");

    // Triggering the action stands in for a click on the menu item.
    TCampos(*tela).Help1->actions()[0]->trigger();

    // Exactly one page, the dialog's own help address, reached the handler instead of a browser.
    EXPECT_EQ(paginas.Urls, QList<QUrl>{QUrl(TfrmTelaAdicionarEmail::PaginaDeAjuda)});
    EXPECT_TRUE(tela->isVisible());
}

} // namespace

#include "TelaAdicionarEmailTest.moc"
