/*
 * Edits the WhatsApp account's phone and numeric password. FormShow reads the stored phone through
 * GetQueryResults and always starts with an empty password. BotaoSalvarClick checks that the phone
 * is present and has 10 or 11 digits, checks that the password is present, then calls
 * GravarContaWhatsapp and accepts. The event filter lets Enter in either edit save, and lets Down
 * and Up move between the two edits; Esc rejects.
 */
#include "channels/TelaEditarInformacoes.h"
#include "ui_TelaEditarInformacoes.h"

#include "channels/ContaWhatsapp.h"
#include "platform/Dialogos.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

TfrmTelaEditarInformacoes* frmTelaEditarInformacoes = nullptr;

namespace {

bool EhEnter(int AKey)
{
    return AKey == Qt::Key_Return || AKey == Qt::Key_Enter;
}

} // namespace

TfrmTelaEditarInformacoes::TfrmTelaEditarInformacoes(QWidget* AParent)
    : QDialog(AParent), ui(std::make_unique<Ui::TfrmTelaEditarInformacoes>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Digits only, typed or pasted.
    auto* soDigitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    ui->NumeroDeTelefone->setValidator(soDigitos);
    ui->Senha->setValidator(soDigitos);
    ui->NumeroDeTelefone->installEventFilter(this);
    ui->Senha->installEventFilter(this);
    LigarProtegido(ui->BotaoSalvar, &QPushButton::clicked, this, &TfrmTelaEditarInformacoes::BotaoSalvarClick);
}

TfrmTelaEditarInformacoes::~TfrmTelaEditarInformacoes() = default;

// Only the phone is taken from GetTelefoneESenha, so the password read with it never reaches the
// form.
QueryResult TfrmTelaEditarInformacoes::GetQueryResults(const QString& AConsultaSQL)
{
    return {GetTelefoneESenha(AConsultaSQL).NumeroDeTelefone};
}

void TfrmTelaEditarInformacoes::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    if (!AEvent->spontaneous())
        Protegido([this] { FormShow(); });
}

void TfrmTelaEditarInformacoes::FormShow()
{
    // The password is cleared before the read, so even a read that throws leaves no earlier
    // password in the edit.
    ui->Senha->clear();
    const QString telefone = GetQueryResults(ConsultaTelefoneESenha).NumeroDeTelefone;
    // With no stored account the operator starts at the phone. Otherwise the phone is shown and
    // the cursor goes to the password, which has to be retyped.
    if (telefone.isEmpty()) {
        ui->NumeroDeTelefone->setFocus();
        return;
    }
    ui->NumeroDeTelefone->setText(telefone);
    ui->Senha->setFocus();
}

void TfrmTelaEditarInformacoes::BotaoSalvarClick()
{
    const QString telefone = ui->NumeroDeTelefone->text();
    const QString senha = ui->Senha->text();
    if (telefone.isEmpty()) {
        Dialogos().Mensagem(QStringLiteral("Número de telefone não pode estar vazio!"));
        return;
    }
    // The size counts digits, because the validator allows nothing else. For example, "1198765432"
    // (10 digits) and "11987654321" (11) pass, while "198765432" (9) is refused.
    if (telefone.size() < 10 || telefone.size() > 11) {
        Dialogos().Mensagem(QStringLiteral("Número Inválido"));
        return;
    }
    if (senha.isEmpty()) {
        Dialogos().Mensagem(QStringLiteral("Todos os Campos devem ser preenchidos!"));
        return;
    }
    // Unlike the other settings dialogs, this one does not confirm the save with a message before
    // closing.
    GravarContaWhatsapp(telefone, senha);
    accept();
}

bool TfrmTelaEditarInformacoes::FormKeyUp(int AKey)
{
    if (AKey != Qt::Key_Escape)
        return false;
    reject();
    return true;
}

bool TfrmTelaEditarInformacoes::NumeroDeTelefoneKeyPress(int AKey)
{
    if (!EhEnter(AKey))
        return false;
    Protegido([this] { BotaoSalvarClick(); });
    return true;
}

bool TfrmTelaEditarInformacoes::NumeroDeTelefoneKeyUp(int AKey)
{
    if (AKey != Qt::Key_Down)
        return false;
    ui->Senha->setFocus();
    return true;
}

bool TfrmTelaEditarInformacoes::SenhaKeyUp(int AKey)
{
    if (AKey != Qt::Key_Up)
        return false;
    ui->NumeroDeTelefone->setFocus();
    return true;
}

// Esc is handled on key press despite the handler's name. Any other key goes to QDialog's own
// handling.
void TfrmTelaEditarInformacoes::keyPressEvent(QKeyEvent* AEvent)
{
    if (!FormKeyUp(AEvent->key()))
        QDialog::keyPressEvent(AEvent);
}

bool TfrmTelaEditarInformacoes::eventFilter(QObject* AObjeto, QEvent* AEvent)
{
    if (AEvent->type() != QEvent::KeyPress)
        return QDialog::eventFilter(AObjeto, AEvent);
    const int key = static_cast<QKeyEvent*>(AEvent)->key();
    // Enter is taken here so that the dialog's default button never saves a
    // second time.
    if (NumeroDeTelefoneKeyPress(key))
        return true;
    if (AObjeto == ui->NumeroDeTelefone)
        return NumeroDeTelefoneKeyUp(key);
    if (AObjeto == ui->Senha)
        return SenhaKeyUp(key);
    return false;
}
