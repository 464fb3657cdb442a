#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmTelaEditarInformacoes;
}

// The stored phone of the WhatsApp account; empty when numero_zap has no row.
struct QueryResult {
    QString NumeroDeTelefone;
};

// The WhatsApp account: the phone (area code and number, 10 or 11 digits) and
// the numeric password that name the gateway instance, kept in numero_zap.
// The password is never shown again: changing the phone needs it retyped.
class TfrmTelaEditarInformacoes : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTelaEditarInformacoes(QWidget* AParent = nullptr);
    ~TfrmTelaEditarInformacoes() override;

    // The phone of the account that AConsultaSQL reads (GetTelefoneESenha).
    QueryResult GetQueryResults(const QString& AConsultaSQL);

    void FormShow();
    void BotaoSalvarClick();

    // Key handlers; each tells whether it used the key.
    bool FormKeyUp(int AKey);                // Esc closes without saving
    bool NumeroDeTelefoneKeyPress(int AKey); // Enter in either edit saves
    bool NumeroDeTelefoneKeyUp(int AKey);    // Down goes to the password
    bool SenhaKeyUp(int AKey);               // Up goes back to the phone

protected:
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvent) override;

private:
    std::unique_ptr<Ui::TfrmTelaEditarInformacoes> ui;
};

extern TfrmTelaEditarInformacoes* frmTelaEditarInformacoes;
