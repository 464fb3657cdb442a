#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmTelaAdicionarClientes;
}
class QTreeWidget;
class TfrmTelaCobrancaParcialAVencer;

// "Adicionar Clientes": searches the open titles of the collection screen's
// period by the start of the customer's name, lets the operator choose some
// of the hits and, on "Salvar", appends the chosen ones to the collection
// list.
class TfrmTelaAdicionarClientes : public QDialog {
    Q_OBJECT
public:
    // ATelaDeCobranca gives the period and receives the chosen rows; it
    // outlives the dialog.
    explicit TfrmTelaAdicionarClientes(TfrmTelaCobrancaParcialAVencer& ATelaDeCobranca, QWidget* AParent = nullptr);
    ~TfrmTelaAdicionarClientes() override;

    // True when a row of one of the lists of titles was listed with exactly
    // this document number.
    static bool MeuContains(const QTreeWidget* AListaItens, const QString& AValorParaVerificar);

    // Puts ANome in the search edit and has the search run as soon as the
    // dialog's loop starts, as if the operator had pressed Enter there.
    void BuscarAoAbrir(const QString& ANome);

    // Event handlers.
    void FormShow();
    // Ctrl+S saves and Esc closes from any control; true when the key was used.
    bool FormKeyDown(int AKey, Qt::KeyboardModifiers AModificadores);
    void BuscarKeyUp(int AKey);
    void ListaClientesEnter();
    // True when the key was used.
    bool ListaClientesKeyDown(int AKey, const QString& ATexto);
    // Chooses the selected result row.
    void clientes_encontrados();
    void ClientesParaCobrarEnter();
    void ClientesParaCobrarKeyDown(int AKey);
    void BotaoDeletarClientesClick();
    void BotaoAdicionarClientesClick();

protected:
    void showEvent(QShowEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    std::unique_ptr<Ui::TfrmTelaAdicionarClientes> ui;

    static void AjustarColunas(QTreeWidget* ALista);

    TfrmTelaCobrancaParcialAVencer& FTelaDeCobranca;
};

// The dialog while the collection screen shows it.
extern TfrmTelaAdicionarClientes* frmTelaAdicionarClientes;
