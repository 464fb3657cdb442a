#include "channels/TelaEditarInformacoes.h"
#include "ui_TelaEditarInformacoes.h"

#include "channels/LinhaUnica.h"
#include "data/TelaConexao.h"
#include "platform/Dialogos.h"
#include "platform/TextoSql.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

TfrmTelaEditarInformacoes* frmTelaEditarInformacoes = nullptr;

namespace {

const QString ConsultaNumeroDeTelefone = QStringLiteral("select numero_de_telefone from numero_zap");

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
    connect(ui->BotaoSalvar, &QPushButton::clicked, this, [this] { Protegido([this] { BotaoSalvarClick(); }); });
}

TfrmTelaEditarInformacoes::~TfrmTelaEditarInformacoes() = default;

QueryResult TfrmTelaEditarInformacoes::GetQueryResults(const QString& AConsultaSQL)
{
    const TResultado r = frmTelaConexao->QryResult(AConsultaSQL);
    QueryResult resultado;
    if (!r.IsEmpty())
        resultado.NumeroDeTelefone = r.FieldByName(QStringLiteral("NUMERO_DE_TELEFONE"));
    return resultado;
}

void TfrmTelaEditarInformacoes::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    if (!AEvent->spontaneous())
        Protegido([this] { FormShow(); });
}

void TfrmTelaEditarInformacoes::FormShow()
{
    ui->Senha->clear();
    const QString telefone = GetQueryResults(ConsultaNumeroDeTelefone).NumeroDeTelefone;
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
    if (telefone.size() < 10 || telefone.size() > 11) {
        Dialogos().Mensagem(QStringLiteral("Número Inválido"));
        return;
    }
    if (senha.isEmpty()) {
        Dialogos().Mensagem(QStringLiteral("Todos os Campos devem ser preenchidos!"));
        return;
    }
    GravarLinhaUnica(QStringLiteral("numero_zap"),
                     QStringLiteral("insert into numero_zap values(%1, %2)").arg(QuotedStr(telefone), QuotedStr(senha)),
                     QStringLiteral("update numero_zap set numero_de_telefone = %1, senha = %2")
                         .arg(QuotedStr(telefone), QuotedStr(senha)));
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
