#include "collection/TelaSuspenderCobrancas.h"
#include "ui_TelaAdicionarClienteQueNaoSeraCobrado.h"
#include "ui_TelaSuspenderCobrancas.h"

#include "collection/ListasComMarcacao.h"
#include "platform/TextoSql.h"
#include "collection/TelaAdicionarClienteQueNaoSeraCobrado.h"
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/Dialogos.h"

#include <QMenu>
#include <QShowEvent>

TfrmTelaSuspenderCobranca* frmTelaSuspenderCobranca = nullptr;

namespace {

enum TColuna { ColId = 0, ColCodigo, ColNome, Colunas };

} // namespace

TfrmTelaSuspenderCobranca::TfrmTelaSuspenderCobranca(QWidget* AParent)
    : QDialog(AParent), ui(std::make_unique<Ui::TfrmTelaSuspenderCobranca>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    PopupMenu = new QMenu(this);
    MarcarTodos1 = PopupMenu->addAction(QStringLiteral("Marcar Todos"));
    MarcarTodos2 = PopupMenu->addAction(QStringLiteral("Desmarcar Todos"));
    connect(MarcarTodos1, &QAction::triggered, this, &TfrmTelaSuspenderCobranca::MarcarTodos1Click);
    connect(MarcarTodos2, &QAction::triggered, this, &TfrmTelaSuspenderCobranca::MarcarTodos2Click);
    for (QWidget* alvo : {static_cast<QWidget*>(this), static_cast<QWidget*>(ui->ListaClientesIgnorados)})
        connect(alvo, &QWidget::customContextMenuRequested, this, [this, alvo](const QPoint& APonto) {
            const QWidget* origem = alvo == ui->ListaClientesIgnorados ? ui->ListaClientesIgnorados->viewport() : alvo;
            PopupMenu->popup(origem->mapToGlobal(APonto));
        });

    const auto ligar = [this](QToolButton* ABotao, void (TfrmTelaSuspenderCobranca::*AHandler)()) {
        connect(ABotao, &QToolButton::clicked, this,
                [this, AHandler] { Protegido([this, AHandler] { (this->*AHandler)(); }); });
    };
    ligar(ui->BotaoAdicionar, &TfrmTelaSuspenderCobranca::BotaoAdicionarClick);
    ligar(ui->BotaoEditar, &TfrmTelaSuspenderCobranca::BotaoEditarClick);
    ligar(ui->BotaoRemover, &TfrmTelaSuspenderCobranca::BotaoRemoverClick);
}

TfrmTelaSuspenderCobranca::~TfrmTelaSuspenderCobranca()
{
    if (frmTelaSuspenderCobranca == this)
        frmTelaSuspenderCobranca = nullptr;
}

void TfrmTelaSuspenderCobranca::showEvent(QShowEvent* AEvento)
{
    QDialog::showEvent(AEvento);
    if (!AEvento->spontaneous())
        Protegido([this] { FormShow(); });
}

void TfrmTelaSuspenderCobranca::FormShow()
{
    UpdateTelaSuspenderCobrancas();
}

QList<TIdParaIgnorar> TfrmTelaSuspenderCobranca::GetClientesIgnorados()
{
    // Entries whose customer is gone from clientes are listed too (with no
    // name), so that they can still be edited and removed.
    TResultado r = frmTelaConexao->QryResult(QStringLiteral(
        "select nc.id, nc.codcli, c.nomcli from nao_cobrar as nc left join clientes as c on nc.codcli = c.id "
        "order by nc.id"));
    QList<TIdParaIgnorar> entradas;
    entradas.reserve(r.RecordCount());
    for (; !r.Eof(); r.Next())
        entradas.append({r.FieldByName(QStringLiteral("ID")), r.FieldByName(QStringLiteral("CODCLI")),
                         r.FieldByName(QStringLiteral("NOMCLI"))});
    return entradas;
}

void TfrmTelaSuspenderCobranca::UpdateTelaSuspenderCobrancas()
{
    QTreeWidget* lista = ui->ListaClientesIgnorados;
    lista->clear();
    for (const TIdParaIgnorar& entrada : GetClientesIgnorados()) {
        auto* item = new QTreeWidgetItem({entrada.Id, entrada.CodCli, entrada.NomCli});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ColId, Qt::Unchecked);
        lista->addTopLevelItem(item);
    }
    for (int c = 0; c < Colunas; ++c)
        lista->resizeColumnToContents(c);
}

void TfrmTelaSuspenderCobranca::AbrirDialogo(const QString& AAction, const QString& AId, const QString& ACodCli)
{
    auto dialogo = std::make_unique<TfrmTelaAdicionarClienteQueNaoSeraCobrado>(this);
    frmTelaAdicionarClienteQueNaoSeraCobrado = dialogo.get();
    dialogo->Action = AAction;
    if (AAction == QLatin1String("editar")) {
        dialogo->ui->TextEditando->setText(QStringLiteral("Editando: ") + ACodCli);
        dialogo->ui->TextEditando->show();
        dialogo->GId = AId;
        dialogo->GCodCli = ACodCli;
        dialogo->ui->CodCli->setText(ACodCli);
    }
    dialogo->exec();
    dialogo.reset();
    UpdateTelaSuspenderCobrancas();
}

void TfrmTelaSuspenderCobranca::BotaoAdicionarClick()
{
    AbrirDialogo(QStringLiteral("adicionar"));
}

void TfrmTelaSuspenderCobranca::BotaoEditarClick()
{
    QTreeWidget* lista = ui->ListaClientesIgnorados;
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lista->topLevelItem(i);
        if (item->checkState(ColId) == Qt::Checked) {
            AbrirDialogo(QStringLiteral("editar"), item->text(ColId), item->text(ColCodigo));
            return;
        }
    }
    MostrarMensagem(QStringLiteral("Nenhum cliente selecionado!"));
}

void TfrmTelaSuspenderCobranca::BotaoRemoverClick()
{
    QTreeWidget* lista = ui->ListaClientesIgnorados;
    if (!TdtmUtils::TemCheckBoxMarcado(lista)) {
        MostrarMensagem(QStringLiteral("Nenhum cliente selecionado para deleção!"));
        return;
    }
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lista->topLevelItem(i);
        if (item->checkState(ColId) == Qt::Checked)
            ExecutarComando(QStringLiteral("delete from nao_cobrar where id = %1")
                                .arg(NumeroSql(item->text(ColId), QStringLiteral("Id"))));
    }
    MostrarMensagem(QStringLiteral("Clientes deletados da lista com Sucesso!"));
    UpdateTelaSuspenderCobrancas();
}

void TfrmTelaSuspenderCobranca::MarcarTodos1Click()
{
    MarcarTodos(ui->ListaClientesIgnorados, true);
}

void TfrmTelaSuspenderCobranca::MarcarTodos2Click()
{
    MarcarTodos(ui->ListaClientesIgnorados, false);
}
