/*
 * A dialog that edits the database connection settings. FormShow fills the fields from
 * GetDadosArqIni when the program shows the dialog, and TipoDeConexaoChange enables server and
 * port only for a non-zero connection type. BotaoSalvarClick validates the fields, writes Dados
 * with SetDadosArqIni, runs the callback, then calls SetarDadosNoBanco and accepts. Handlers for
 * the buttons and the shortcut go through LigarProtegido, and FormShow goes through Protegido.
 */
#include "data/TelaCredenciasDoBancoDeDados.h"
#include "ui_TelaCredenciasDoBancoDeDados.h"

#include "data/Configuracao.h"
#include "platform/Dialogos.h"
#include "platform/Icones.h"

#include <QKeyEvent>
#include <QShortcut>

TfrmTelaCredenciasDoBancoDeDados* frmTelaCredenciasDoBancoDeDados = nullptr;

TfrmTelaCredenciasDoBancoDeDados::TfrmTelaCredenciasDoBancoDeDados(std::function<void(const QString&)> AAoSalvar,
                                                                   QWidget* AParent)
    : QDialog(AParent), ui(std::make_unique<Ui::TfrmTelaCredenciasDoBancoDeDados>()), m_aoSalvar(std::move(AAoSalvar))
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->BotaoSelecionarBancoDeDados->setIcon(Icones::SelecionarArquivo());
    // Switching to type 0 clears server and port, so what was typed there is lost.
    connect(ui->TipoDeConexao, &QComboBox::currentIndexChanged, this, [this] { TipoDeConexaoChange(); });
    LigarProtegido(ui->BotaoSelecionarBancoDeDados, &QToolButton::clicked, this,
                   &TfrmTelaCredenciasDoBancoDeDados::BotaoSelecionarBancoDeDadosClick);
    LigarProtegido(ui->BotaoSalvar, &QPushButton::clicked, this, &TfrmTelaCredenciasDoBancoDeDados::BotaoSalvarClick);
    // A QShortcut on the dialog fires from any child widget and runs the same checks as the
    // button.
    auto* salvar = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
    LigarProtegido(salvar, &QShortcut::activated, this, &TfrmTelaCredenciasDoBancoDeDados::BotaoSalvarClick);
    // Runs once so that the server caption and the enabled state match the combo box's first index
    // before any settings are loaded.
    TipoDeConexaoChange();
}

TfrmTelaCredenciasDoBancoDeDados::~TfrmTelaCredenciasDoBancoDeDados() = default;

DadosArqIni TfrmTelaCredenciasDoBancoDeDados::Dados() const
{
    DadosArqIni d;
    d.CaminhoBancoDeDados = ui->CaminhoBancoDeDados->text();
    // The combo index is saved as the connection type: AplicarDados treats 0 as local and any
    // other value as remote.
    d.TipoDeConexao = ui->TipoDeConexao->currentIndex();
    d.Servidor = ui->Servidor->text();
    d.Porta = ui->Porta->text();
    d.Usuario = ui->Usuario->text();
    d.Senha = ui->Senha->text();
    return d;
}

void TfrmTelaCredenciasDoBancoDeDados::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // Only a show made by the program reloads the fields. A spontaneous show from the window
    // system does not, so edits survive it.
    if (!AEvent->spontaneous())
        Protegido([this] { FormShow(); });
}

void TfrmTelaCredenciasDoBancoDeDados::FormShow()
{
    const DadosArqIni d = GetDadosArqIni();
    // A stored type outside the combo's range is clamped: with three entries, a saved 7 becomes 2
    // and a negative one becomes 0.
    ui->TipoDeConexao->setCurrentIndex(qBound(0, d.TipoDeConexao, ui->TipoDeConexao->count() - 1));
    ui->Servidor->setText(d.Servidor);
    ui->Porta->setText(d.Porta);
    ui->CaminhoBancoDeDados->setText(d.CaminhoBancoDeDados);
    ui->Usuario->setText(d.Usuario);
    ui->Senha->setText(d.Senha);
    // setCurrentIndex emits no change when the index stays the same, so this runs explicitly. It
    // also runs after the texts are set, so a local type clears the server and port that were just
    // loaded.
    TipoDeConexaoChange();
    ui->CaminhoBancoDeDados->setFocus();
}

void TfrmTelaCredenciasDoBancoDeDados::TipoDeConexaoChange()
{
    const bool local = ui->TipoDeConexao->currentIndex() == 0;
    if (local) {
        ui->CaptionServidor->setText(QStringLiteral("Nome do servidor ex: \"localhost\""));
        ui->Servidor->clear();
        ui->Porta->clear();
    } else {
        ui->CaptionServidor->setText(QStringLiteral("IP ou nome do servidor ex: 168.254.245.254"));
    }
    ui->Servidor->setEnabled(!local);
    ui->Porta->setEnabled(!local);
}

void TfrmTelaCredenciasDoBancoDeDados::BotaoSelecionarBancoDeDadosClick()
{
    const QString arquivo = Dialogos().EscolherArquivo(QStringLiteral("Escolha sua Base de Dados"),
                                                       QStringLiteral("(*.fdb)"));
    // An empty result leaves the current path unchanged.
    if (!arquivo.isEmpty())
        ui->CaminhoBancoDeDados->setText(arquivo);
}

void TfrmTelaCredenciasDoBancoDeDados::BotaoSalvarClick()
{
    // Server and port are not checked, so a remote type can be saved with them blank.
    if (ui->CaminhoBancoDeDados->text().isEmpty() || ui->Usuario->text().isEmpty() || ui->Senha->text().isEmpty()) {
        Dialogos().Mensagem(
            QStringLiteral("Preencha os corretamente campos do Local do Banco de dados, Usuário e Senha!"));
        return;
    }
    const DadosArqIni d = Dados();
    // Written first: the button only shows the new database once it is on disk.
    SetDadosArqIni(d);
    if (m_aoSalvar)
        m_aoSalvar(d.CaminhoBancoDeDados);
    // Runs after the file is written and the callback has run; the dialog then closes with
    // Accepted.
    SetarDadosNoBanco();
    accept();
}

void TfrmTelaCredenciasDoBancoDeDados::keyPressEvent(QKeyEvent* AEvent)
{
    // Esc leaves without saving; Ctrl+S is a shortcut of the whole dialog.
    if (AEvent->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}
