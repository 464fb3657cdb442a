#include "collection/TelaAdicionarClienteQueNaoSeraCobrado.h"
#include "ui_TelaAdicionarClienteQueNaoSeraCobrado.h"

#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/Dialogos.h"
#include "platform/TextoSql.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

TfrmTelaAdicionarClienteQueNaoSeraCobrado* frmTelaAdicionarClienteQueNaoSeraCobrado = nullptr;

namespace {

const QString kJaCadastrado = QStringLiteral("Este Cliente já está cadastrado na lista!");
const QString kAplicadas = QStringLiteral("Configurações aplicadas!");

// The largest code the list's column (INTEGER) holds.
constexpr qlonglong MaiorCodigo = 2147483647;

const QString kCodigoDeCliente = QStringLiteral("Código de cliente");

// A code the column cannot hold is refused as typed, never cut to fit.
bool CodigoCabe(const QString& ACodigo)
{
    const std::optional<qlonglong> codigo = InteiroSql(ACodigo);
    if (codigo && *codigo <= MaiorCodigo)
        return true;
    MostrarMensagem(
        QStringLiteral("O código %1 não foi gravado: os códigos de cliente vão até %2.").arg(ACodigo).arg(MaiorCodigo));
    return false;
}

} // namespace

TfrmTelaAdicionarClienteQueNaoSeraCobrado::TfrmTelaAdicionarClienteQueNaoSeraCobrado(QWidget* AParent)
    : QDialog(AParent), ui(std::make_unique<Ui::TfrmTelaAdicionarClienteQueNaoSeraCobrado>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ui->TextEditando->hide();
    // Digits only, typed or pasted, as many as typed: a code too large for
    // the list is refused when saved.
    ui->CodCli->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    ui->CodCli->installEventFilter(this);
    connect(ui->BotaoSalvar, &QPushButton::clicked, this, [this] { Protegido([this] { BotaoSalvarClick(); }); });
}

TfrmTelaAdicionarClienteQueNaoSeraCobrado::~TfrmTelaAdicionarClienteQueNaoSeraCobrado()
{
    if (frmTelaAdicionarClienteQueNaoSeraCobrado == this)
        frmTelaAdicionarClienteQueNaoSeraCobrado = nullptr;
}

bool TfrmTelaAdicionarClienteQueNaoSeraCobrado::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == ui->CodCli && AEvento->type() == QEvent::KeyPress) {
        bool usada = false;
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
    BotaoSalvarClick();
    return true;
}

bool TfrmTelaAdicionarClienteQueNaoSeraCobrado::ClienteNaoCadastrado(const QString& ACodigo)
{
    return frmTelaConexao
        ->QryResult(
            QStringLiteral("select id from nao_cobrar where codcli = %1").arg(NumeroSql(ACodigo, kCodigoDeCliente)))
        .IsEmpty();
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
    if (Action == QLatin1String("adicionar"))
        Adicionar(codigo);
    else if (Action == QLatin1String("editar"))
        Editar(codigo);
    ui->CodCli->clear();
}

void TfrmTelaAdicionarClienteQueNaoSeraCobrado::Adicionar(const QString& ACodigo)
{
    if (!ClienteNaoCadastrado(ACodigo)) {
        MostrarMensagem(kJaCadastrado);
        return;
    }
    ExecutarComando(
        QStringLiteral("insert into nao_cobrar (codcli) values (%1)").arg(NumeroSql(ACodigo, kCodigoDeCliente)));
    MostrarMensagem(kAplicadas);
}

void TfrmTelaAdicionarClienteQueNaoSeraCobrado::Editar(const QString& ACodigo)
{
    const QString codigo = NumeroSql(ACodigo, kCodigoDeCliente);
    const QString id = NumeroSql(GId, QStringLiteral("Id"));
    // An edit may give an entry the code of another: two entries of one
    // customer leave it out of the collection all the same.
    ExecutarComando(QStringLiteral("update nao_cobrar set codcli = %1 where id = %2").arg(codigo, id));
    MostrarMensagem(kAplicadas);
}
