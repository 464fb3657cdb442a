#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmTelaDelayDeEnvioWhatsapp;
}

// The range, in whole seconds, of the random wait before each WhatsApp
// message, kept in delay_de_envio_zap. The ends are stored as typed: a start
// above the end is the queuing's business.
class TfrmTelaDelayDeEnvioWhatsapp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTelaDelayDeEnvioWhatsapp(QWidget* AParent = nullptr);
    ~TfrmTelaDelayDeEnvioWhatsapp() override;

    void FormShow();
    void BotaoSalvarClick();

    // Key handlers (arrows and Enter move between the fields); each tells
    // whether it used the key.
    bool InicioKeyDown(int AKey);
    bool FimKeyDown(int AKey);
    bool BotaoSalvarKeyDown(int AKey);

protected:
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvent) override;

private:
    std::unique_ptr<Ui::TfrmTelaDelayDeEnvioWhatsapp> ui;
};

extern TfrmTelaDelayDeEnvioWhatsapp* frmTelaDelayDeEnvioWhatsapp;
