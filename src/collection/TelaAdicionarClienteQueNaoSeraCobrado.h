#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmTelaAdicionarClienteQueNaoSeraCobrado;
}

// "Não Cobrar": one customer code to put on the do-not-charge list, or to put
// in place of the code of an entry already there. It stays open after each
// save, for the next code.
class TfrmTelaAdicionarClienteQueNaoSeraCobrado : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTelaAdicionarClienteQueNaoSeraCobrado(QWidget* AParent = nullptr);
    ~TfrmTelaAdicionarClienteQueNaoSeraCobrado() override;

    // Saves the code in CodCli according to Action. A code larger than the
    // list holds is refused and left in the field as typed.
    void BotaoSalvarClick();
    // Enter saves; true when the key was used.
    bool CodCliKeyDown(int AKey);
    // For "editar": the entry AId with the code ACodCli, named above the
    // field and put in it.
    void EditarEntrada(const QString& AId, const QString& ACodCli);

    // "adicionar", set by the list window before the dialog shows, or
    // "editar", set by EditarEntrada.
    QString Action;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    std::unique_ptr<Ui::TfrmTelaAdicionarClienteQueNaoSeraCobrado> ui;
    // The entry "editar" changes.
    QString GId;

    void Adicionar(const QString& ACodigo);
    void Editar(const QString& ACodigo);
};

// The dialog while the list window shows it.
extern TfrmTelaAdicionarClienteQueNaoSeraCobrado* frmTelaAdicionarClienteQueNaoSeraCobrado;
