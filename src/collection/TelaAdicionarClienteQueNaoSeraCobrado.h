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
    // True when no entry of the list has this code (a whole number).
    static bool ClienteNaoCadastrado(const QString& ACodigo);

    // Set by the list window before the dialog shows: "adicionar" or
    // "editar", and for "editar" the entry's id and code.
    QString Action;
    QString GId;
    QString GCodCli;

    std::unique_ptr<Ui::TfrmTelaAdicionarClienteQueNaoSeraCobrado> ui;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void Adicionar(const QString& ACodigo);
    void Editar(const QString& ACodigo);
};

// The dialog while the list window shows it.
extern TfrmTelaAdicionarClienteQueNaoSeraCobrado* frmTelaAdicionarClienteQueNaoSeraCobrado;
