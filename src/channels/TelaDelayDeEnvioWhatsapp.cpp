/*
 * Shows and saves the range, in whole seconds, of the WhatsApp send delay. FormShow fills both
 * edits from GetDelayDeEnvioZap, and BotaoSalvarClick writes them back with GravarDelayDeEnvioZap.
 * An event filter on the two edits and the save button turns Enter and the arrows into moves
 * between them. Esc is swallowed, so the dialog closes only through its title bar or by saving.
 */
#include "channels/TelaDelayDeEnvioWhatsapp.h"
#include "ui_TelaDelayDeEnvioWhatsapp.h"

#include "channels/DelayDeEnvioZap.h"
#include "platform/Dialogos.h"
#include "platform/Icones.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

TfrmTelaDelayDeEnvioWhatsapp* frmTelaDelayDeEnvioWhatsapp = nullptr;

namespace {

bool EhEnter(int AKey)
{
    return AKey == Qt::Key_Return || AKey == Qt::Key_Enter;
}

} // namespace

TfrmTelaDelayDeEnvioWhatsapp::TfrmTelaDelayDeEnvioWhatsapp(QWidget* AParent)
    : QDialog(AParent), ui(std::make_unique<Ui::TfrmTelaDelayDeEnvioWhatsapp>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->Image1->setPixmap(Icones::Whatsapp().pixmap(32, 32));
    // Whole seconds only, and at most nine digits, so that every stored end
    // converts to an integer wherever the range is used.
    auto* segundos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this);
    ui->Inicio->setValidator(segundos);
    ui->Fim->setValidator(segundos);
    ui->Inicio->installEventFilter(this);
    ui->Fim->installEventFilter(this);
    ui->BotaoSalvar->installEventFilter(this);
    LigarProtegido(ui->BotaoSalvar, &QPushButton::clicked, this, &TfrmTelaDelayDeEnvioWhatsapp::BotaoSalvarClick);
}

TfrmTelaDelayDeEnvioWhatsapp::~TfrmTelaDelayDeEnvioWhatsapp() = default;

void TfrmTelaDelayDeEnvioWhatsapp::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // Only a show started by the program refills the edits. A spontaneous show, such as a restore
    // from the window system, keeps what the operator has typed.
    if (!AEvent->spontaneous())
        Protegido([this] { FormShow(); });
}

void TfrmTelaDelayDeEnvioWhatsapp::FormShow()
{
    const TDelayDeEnvioZap delay = GetDelayDeEnvioZap();
    ui->Inicio->setText(delay.Inicio);
    ui->Fim->setText(delay.Fim);
}

void TfrmTelaDelayDeEnvioWhatsapp::BotaoSalvarClick()
{
    const QString inicio = ui->Inicio->text();
    const QString fim = ui->Fim->text();
    // An empty end is refused here because the validator lets an empty text through.
    if (inicio.isEmpty() || fim.isEmpty()) {
        Dialogos().Mensagem(QStringLiteral("Preencha todos os perídos!"));
        return;
    }
    GravarDelayDeEnvioZap({inicio, fim});
    Dialogos().Mensagem(QStringLiteral("Dados Gravados."));
    accept();
}

// Enter or Down moves to Fim. Other keys, Up among them, go on to the edit itself, so Enter never
// reaches the dialog's default button from here.
bool TfrmTelaDelayDeEnvioWhatsapp::InicioKeyDown(int AKey)
{
    if (!EhEnter(AKey) && AKey != Qt::Key_Down)
        return false;
    ui->Fim->setFocus();
    return true;
}

bool TfrmTelaDelayDeEnvioWhatsapp::FimKeyDown(int AKey)
{
    if (AKey == Qt::Key_Up) {
        ui->Inicio->setFocus();
        return true;
    }
    // Enter moves to the button rather than saving, so saving takes a second Enter on the focused
    // button.
    if (!EhEnter(AKey) && AKey != Qt::Key_Down)
        return false;
    ui->BotaoSalvar->setFocus();
    return true;
}

bool TfrmTelaDelayDeEnvioWhatsapp::BotaoSalvarKeyDown(int AKey)
{
    // Enter is left to the button itself, which presses it.
    if (AKey != Qt::Key_Up)
        return false;
    ui->Fim->setFocus();
    return true;
}

void TfrmTelaDelayDeEnvioWhatsapp::keyPressEvent(QKeyEvent* AEvent)
{
    // No key closes this dialog: Esc is swallowed.
    if (AEvent->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(AEvent);
}

bool TfrmTelaDelayDeEnvioWhatsapp::eventFilter(QObject* AObjeto, QEvent* AEvent)
{
    // Non-key events follow the dialog's normal filtering. Key presses go to the handler of the
    // widget they were meant for, and true means the key is consumed.
    if (AEvent->type() != QEvent::KeyPress)
        return QDialog::eventFilter(AObjeto, AEvent);
    const int key = static_cast<QKeyEvent*>(AEvent)->key();
    if (AObjeto == ui->Inicio)
        return InicioKeyDown(key);
    if (AObjeto == ui->Fim)
        return FimKeyDown(key);
    if (AObjeto == ui->BotaoSalvar)
        return BotaoSalvarKeyDown(key);
    return false;
}
