/*
 * The dialog lists the customers excluded from collection, each with a check box, and rebuilds the
 * list from ListaNaoCobrar on every programmatic show and after each add, edit or remove. Adding
 * and editing open TfrmTelaAdicionarClienteQueNaoSeraCobrado modally with an action string.
 * Removing deletes each ticked entry by its Id. The context menu, shared by the dialog and the
 * list, ticks or clears every row.
 */
#include "collection/TelaSuspenderCobrancas.h"
#include "ui_TelaSuspenderCobrancas.h"

#include "collection/ListaNaoCobrar.h"
#include "collection/ListasComMarcacao.h"
#include "collection/TelaAdicionarClienteQueNaoSeraCobrado.h"
#include "data/dmUtils.h"
#include "platform/Dialogos.h"

#include <QMenu>
#include <QShowEvent>

TfrmTelaSuspenderCobranca* frmTelaSuspenderCobranca = nullptr;

namespace {

// The order matches the strings given to each item in UpdateTelaSuspenderCobrancas (Id, customer
// code, name). Colunas is the column count, three.
enum TColuna { ColId = 0, ColCodigo, ColNome, Colunas };

} // namespace

TfrmTelaSuspenderCobranca::TfrmTelaSuspenderCobranca(QWidget* AParent)
    : QDialog(AParent), ui(std::make_unique<Ui::TfrmTelaSuspenderCobranca>())
{
    ui->setupUi(this);
    // This removes the title bar's help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    PopupMenu = new QMenu(this);
    MarcarTodos1 = PopupMenu->addAction(QStringLiteral("Marcar Todos"));
    MarcarTodos2 = PopupMenu->addAction(QStringLiteral("Desmarcar Todos"));
    connect(MarcarTodos1, &QAction::triggered, this, &TfrmTelaSuspenderCobranca::MarcarTodos1Click);
    connect(MarcarTodos2, &QAction::triggered, this, &TfrmTelaSuspenderCobranca::MarcarTodos2Click);
    for (QWidget* alvo : {static_cast<QWidget*>(this), static_cast<QWidget*>(ui->ListaClientesIgnorados)})
        connect(alvo, &QWidget::customContextMenuRequested, this, [this, alvo](const QPoint& APonto) {
            // Positions from the list arrive in viewport coordinates, while positions from the
            // dialog are relative to the dialog itself.
            const QWidget* origem = alvo == ui->ListaClientesIgnorados ? ui->ListaClientesIgnorados->viewport() : alvo;
            PopupMenu->popup(origem->mapToGlobal(APonto));
        });

    LigarProtegido(ui->BotaoAdicionar, &QToolButton::clicked, this, &TfrmTelaSuspenderCobranca::BotaoAdicionarClick);
    LigarProtegido(ui->BotaoEditar, &QToolButton::clicked, this, &TfrmTelaSuspenderCobranca::BotaoEditarClick);
    LigarProtegido(ui->BotaoRemover, &QToolButton::clicked, this, &TfrmTelaSuspenderCobranca::BotaoRemoverClick);
}

TfrmTelaSuspenderCobranca::~TfrmTelaSuspenderCobranca()
{
    if (frmTelaSuspenderCobranca == this)
        frmTelaSuspenderCobranca = nullptr;
}

void TfrmTelaSuspenderCobranca::showEvent(QShowEvent* AEvento)
{
    QDialog::showEvent(AEvento);
    // Spontaneous shows come from the window system, such as a restore from minimized, and leave
    // the list as it is. Only programmatic shows reload it.
    if (!AEvento->spontaneous())
        Protegido([this] { FormShow(); });
}

void TfrmTelaSuspenderCobranca::FormShow()
{
    UpdateTelaSuspenderCobrancas();
}

void TfrmTelaSuspenderCobranca::UpdateTelaSuspenderCobrancas()
{
    QTreeWidget* lista = ui->ListaClientesIgnorados;
    // The list is rebuilt from scratch, so any ticks are lost on every reload.
    lista->clear();
    for (const TIdParaIgnorar& entrada : ListaNaoCobrar::GetClientesIgnorados()) {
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
    // Only "editar" passes the entry's Id and code. Any other action string is stored on the
    // dialog as it stands.
    if (AAction == QLatin1String("editar"))
        dialogo->EditarEntrada(AId, ACodCli);
    else
        dialogo->Action = AAction;
    dialogo->exec();
    // The dialog is destroyed before the reload, so the list reflects whatever the dialog saved.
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
    // Only the first ticked row is edited, and any later ticks are ignored.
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
    // For ticks on the first and third rows, Excluir runs twice, with each row's Id, and the list
    // is reloaded once at the end.
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lista->topLevelItem(i);
        if (item->checkState(ColId) == Qt::Checked)
            ListaNaoCobrar::Excluir(item->text(ColId));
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
