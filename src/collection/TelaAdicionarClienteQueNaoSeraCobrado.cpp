/*
 * Runs the do-not-charge dialog. Enter in the code field and the save button both go to
 * BotaoSalvarClick, which refuses an empty code or one over ListaNaoCobrar::MaiorCodigo and then
 * adds or edits according to Action. Adicionar checks that the code is not already listed; Editar
 * rewrites the entry GId that EditarEntrada stored.
 */
#include "collection/TelaAdicionarClienteQueNaoSeraCobrado.h"
#include "ui_TelaAdicionarClienteQueNaoSeraCobrado.h"

#include "collection/ListaNaoCobrar.h"
#include "platform/Dialogos.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

TfrmTelaAdicionarClienteQueNaoSeraCobrado* frmTelaAdicionarClienteQueNaoSeraCobrado = nullptr;

namespace {

const QString kJaCadastrado = QStringLiteral("Este Cliente já está cadastrado na lista!");
const QString kAplicadas = QStringLiteral("Configurações aplicadas!");

// A code the column cannot hold is refused as typed, never cut to fit.
bool CodigoCabe(const QString& ACodigo)
{
    if (ListaNaoCobrar::CodigoCabe(ACodigo))
        return true;
    MostrarMensagem(QStringLiteral("O código %1 não foi gravado: os códigos de cliente vão até %2.")
                        .arg(ACodigo)
                        .arg(ListaNaoCobrar::MaiorCodigo));
    return false;
}

} // namespace

TfrmTelaAdicionarClienteQueNaoSeraCobrado::TfrmTelaAdicionarClienteQueNaoSeraCobrado(QWidget* AParent)
    : QDialog(AParent), ui(std::make_unique<Ui::TfrmTelaAdicionarClienteQueNaoSeraCobrado>())
{
    ui->setupUi(this);
    // Replaces every flag with a plain dialog frame that has a title, a system menu and minimise
    // and close buttons; a context-help button is not among them.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ui->TextEditando->hide();
    // Digits only, typed or pasted, as many as typed: a code too large for
    // the list is refused when saved.
    ui->CodCli->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    // The filter is what lets Enter in CodCli save, through eventFilter.
    ui->CodCli->installEventFilter(this);
    LigarProtegido(ui->BotaoSalvar, &QPushButton::clicked, this,
                   &TfrmTelaAdicionarClienteQueNaoSeraCobrado::BotaoSalvarClick);
}

TfrmTelaAdicionarClienteQueNaoSeraCobrado::~TfrmTelaAdicionarClienteQueNaoSeraCobrado()
{
    // The global is cleared only while it still points at this dialog, so a newer instance stored
    // there is left alone.
    if (frmTelaAdicionarClienteQueNaoSeraCobrado == this)
        frmTelaAdicionarClienteQueNaoSeraCobrado = nullptr;
}

bool TfrmTelaAdicionarClienteQueNaoSeraCobrado::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == ui->CodCli && AEvento->type() == QEvent::KeyPress) {
        bool usada = false;
        // usada is set only when CodCliKeyDown returns. Otherwise the key goes on to the dialog's
        // default handling.
        Protegido([&] { usada = CodCliKeyDown(static_cast<QKeyEvent*>(AEvento)->key()); });
        if (usada)
            return true;
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}

bool TfrmTelaAdicionarClienteQueNaoSeraCobrado::CodCliKeyDown(int AKey)
{
    if (AKey != Qt::Key_Return && AKey != Qt::Key_Enter)
        return false;
    // Returning true consumes the press, so CodCli and the dialog do not also act on Enter.
    BotaoSalvarClick();
    return true;
}

void TfrmTelaAdicionarClienteQueNaoSeraCobrado::EditarEntrada(const QString& AId, const QString& ACodCli)
{
    // Only sets the state; the caller shows the dialog. Action stays "editar" for later saves, so
    // every save rewrites the same entry GId.
    Action = QStringLiteral("editar");
    GId = AId;
    ui->TextEditando->setText(QStringLiteral("Editando: ") + ACodCli);
    ui->TextEditando->show();
    ui->CodCli->setText(ACodCli);
}

void TfrmTelaAdicionarClienteQueNaoSeraCobrado::BotaoSalvarClick()
{
    const QString codigo = ui->CodCli->text();
    if (codigo.isEmpty()) {
        MostrarMensagem(QStringLiteral("Nenhum id foi inserido!"));
        return;
    }
    if (!CodigoCabe(codigo))
        return;
    // When Action is neither word, nothing is saved, yet the field is still cleared.
    if (Action == QLatin1String("adicionar"))
        Adicionar(codigo);
    else if (Action == QLatin1String("editar"))
        Editar(codigo);
    // Reached after a save or after the "already listed" message. The returns above leave the
    // field as typed, and an error raised while saving also skips this line.
    ui->CodCli->clear();
}

void TfrmTelaAdicionarClienteQueNaoSeraCobrado::Adicionar(const QString& ACodigo)
{
    // A code already on the list is refused with a message, and nothing is written.
    if (!ListaNaoCobrar::ClienteNaoCadastrado(ACodigo)) {
        MostrarMensagem(kJaCadastrado);
        return;
    }
    ListaNaoCobrar::Incluir(ACodigo);
    MostrarMensagem(kAplicadas);
}

void TfrmTelaAdicionarClienteQueNaoSeraCobrado::Editar(const QString& ACodigo)
{
    ListaNaoCobrar::TrocarCodigo(GId, ACodigo);
    MostrarMensagem(kAplicadas);
}
