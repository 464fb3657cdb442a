#include "channels/TelaAdicionarEmail.h"
#include "ui_TelaAdicionarEmail.h"

#include "channels/ContaEmail.h"
#include "platform/Dialogos.h"
#include "platform/Erros.h"
#include "platform/Sistema.h"
#include "platform/TextoSql.h"

#include <QKeyEvent>

TfrmTelaAdicionarEmail* frmTelaAdicionarEmail = nullptr;

// The built-in server is Gmail's, whose accounts log in with an app password.
const QString TfrmTelaAdicionarEmail::PaginaDeAjuda = QStringLiteral(
    "https://support.google.com/accounts/answer/185833");

namespace {

bool EhEnter(int AKey)
{
    return AKey == Qt::Key_Return || AKey == Qt::Key_Enter;
}

// Up goes to the field above, when there is one; Down and Enter to the one below.
bool Navegar(int AKey, QWidget* AAcima, QWidget* AAbaixo)
{
    QWidget* destino = AKey == Qt::Key_Up ? AAcima : (EhEnter(AKey) || AKey == Qt::Key_Down) ? AAbaixo : nullptr;
    if (!destino)
        return false;
    destino->setFocus();
    return true;
}

} // namespace

TfrmTelaAdicionarEmail::TfrmTelaAdicionarEmail(QWidget* AParent)
    : QDialog(AParent), ui(std::make_unique<Ui::TfrmTelaAdicionarEmail>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    layout()->setMenuBar(ui->MainMenu);
    for (QWidget* campo : {ui->Titulo, ui->SubTitulo, ui->Email, ui->Senha})
        campo->installEventFilter(this);
    LigarProtegido(ui->BotaoSalvar, &QPushButton::clicked, this, &TfrmTelaAdicionarEmail::BotaoSalvarClick);
    connect(ui->ComoConfigurar1, &QAction::triggered, this, [this] { ComoConfigurar1Click(); });
}

TfrmTelaAdicionarEmail::~TfrmTelaAdicionarEmail() = default;

void TfrmTelaAdicionarEmail::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    if (!AEvent->spontaneous())
        Protegido([this] { FormShow(); });
}

void TfrmTelaAdicionarEmail::FormShow()
{
    const QueryDadosEmail conta = GetEmailESenha();
    ui->Titulo->setText(conta.Titulo);
    ui->SubTitulo->setText(conta.SubTitulo);
    ui->Email->setText(conta.Email);
    ui->Senha->setText(conta.Senha);
    // A text longer than its field shows from its start, as the operator reads it.
    for (QLineEdit* campo : {ui->Titulo, ui->SubTitulo, ui->Email})
        campo->setCursorPosition(0);
}

void TfrmTelaAdicionarEmail::BotaoSalvarClick()
{
    const QString email = ui->Email->text();
    const QString senha = ui->Senha->text();
    if (email.isEmpty() || senha.isEmpty()) {
        Dialogos().Mensagem(QStringLiteral("Campos de E-mail e Senha devem ser preenchidos!"));
        return;
    }
    // Refused rather than stored with '?' in place of what the database
    // lacks; the password's characters are not shown.
    const QString naoGravados = QStringLiteral("Os dados não foram gravados");
    ExigirTextoGravavel(ui->Titulo->text() + ui->SubTitulo->text() + email, naoGravados);
    if (!TextoGravavel(senha))
        throw TErro(naoGravados + QStringLiteral(": a senha tem caracteres que o banco de dados não guarda. Troque-os "
                                                 "e tente novamente."));
    GravarContaEmail({email, senha, ui->Titulo->text(), ui->SubTitulo->text()});
    Dialogos().Mensagem(QStringLiteral("Dados Gravados."));
    accept();
}

void TfrmTelaAdicionarEmail::ComoConfigurar1Click()
{
    AbrirPaginaWeb(PaginaDeAjuda);
}

bool TfrmTelaAdicionarEmail::FormKeyDown(int AKey)
{
    if (AKey != Qt::Key_Escape)
        return false;
    reject();
    return true;
}

bool TfrmTelaAdicionarEmail::TituloKeyDown(int AKey)
{
    return Navegar(AKey, nullptr, ui->SubTitulo);
}

bool TfrmTelaAdicionarEmail::SubTituloKeyDown(int AKey)
{
    return Navegar(AKey, ui->Titulo, ui->Email);
}

bool TfrmTelaAdicionarEmail::EmailKeyDown(int AKey)
{
    return Navegar(AKey, ui->SubTitulo, ui->Senha);
}

bool TfrmTelaAdicionarEmail::SenhaKeyDown(int AKey)
{
    if (!EhEnter(AKey))
        return Navegar(AKey, ui->Email, ui->BotaoSalvar);
    Protegido([this] { BotaoSalvarClick(); });
    return true;
}

void TfrmTelaAdicionarEmail::keyPressEvent(QKeyEvent* AEvent)
{
    if (!FormKeyDown(AEvent->key()))
        QDialog::keyPressEvent(AEvent);
}

bool TfrmTelaAdicionarEmail::eventFilter(QObject* AObjeto, QEvent* AEvent)
{
    if (AEvent->type() != QEvent::KeyPress)
        return QDialog::eventFilter(AObjeto, AEvent);
    const int key = static_cast<QKeyEvent*>(AEvent)->key();
    // The form sees every key first. Enter is always taken here, so that the
    // dialog's default button never saves on its own.
    if (FormKeyDown(key))
        return true;
    if (AObjeto == ui->Titulo)
        return TituloKeyDown(key);
    if (AObjeto == ui->SubTitulo)
        return SubTituloKeyDown(key);
    if (AObjeto == ui->Email)
        return EmailKeyDown(key);
    if (AObjeto == ui->Senha)
        return SenhaKeyDown(key);
    return false;
}
