#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmTelaAdicionarEmail;
}

// The sender account of the e-mail channel, the one row of email_zap: the
// address and password of the SMTP login, the display name (Título) and the
// subject (Sub-Título) of every collection e-mail.
class TfrmTelaAdicionarEmail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTelaAdicionarEmail(QWidget* AParent = nullptr);
    ~TfrmTelaAdicionarEmail() override;

    void FormShow();
    void BotaoSalvarClick();
    void ComoConfigurar1Click();

    // Key handlers (arrows and Enter move between the fields, Enter in the
    // password saves, Esc closes); each tells whether it used the key.
    bool FormKeyDown(int AKey);
    bool TituloKeyDown(int AKey);
    bool SubTituloKeyDown(int AKey);
    bool EmailKeyDown(int AKey);
    bool SenhaKeyDown(int AKey);

    // The help page that "Como Configurar" opens.
    static const QString PaginaDeAjuda;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvent) override;

private:
    std::unique_ptr<Ui::TfrmTelaAdicionarEmail> ui;
};

extern TfrmTelaAdicionarEmail* frmTelaAdicionarEmail;
