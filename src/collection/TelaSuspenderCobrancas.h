#pragma once
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TfrmTelaSuspenderCobranca;
}
class QAction;
class QMenu;

// "Suspender Cobranças": the customers who must not be charged (table
// nao_cobrar), with buttons to add, edit and remove entries.
class TfrmTelaSuspenderCobranca : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTelaSuspenderCobranca(QWidget* AParent = nullptr);
    ~TfrmTelaSuspenderCobranca() override;

    void FormShow();
    // Reloads the list.
    void UpdateTelaSuspenderCobrancas();

    void BotaoAdicionarClick();
    void BotaoEditarClick();
    void BotaoRemoverClick();
    void MarcarTodos1Click();
    void MarcarTodos2Click();

    QMenu* PopupMenu = nullptr;
    QAction* MarcarTodos1 = nullptr;
    QAction* MarcarTodos2 = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;

private:
    std::unique_ptr<Ui::TfrmTelaSuspenderCobranca> ui;

    // Shows the one-field dialog modally for one action; the list is reloaded
    // once it has closed, however it closed.
    void AbrirDialogo(const QString& AAction, const QString& AId = {}, const QString& ACodCli = {});
};

// The list window while the main window's menu shows it.
extern TfrmTelaSuspenderCobranca* frmTelaSuspenderCobranca;
