#pragma once
#include "platform/TarefasDaJanela.h"

#include <QDialog>
#include <QImage>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace Ui {
class TfrmTelaQrCode;
}

// An event that stays signalled once set (manual reset).
class TEvento {
public:
    void Sinalizar();
    // Waits up to AMilissegundos; true when the event is signalled.
    bool Esperar(int AMilissegundos);

private:
    std::mutex m_mutex;
    std::condition_variable m_sinal;
    bool m_sinalizado = false;
};

// The linking window. A task checks the account's state: while the account
// is not linked it shows the QR code and checks again, about once a second,
// until the phone has scanned it (the window then closes by itself); a linked
// account is shown with its profile photo and a button that logs it out.
//
// The window's tasks touch it only through hand-overs to the main thread that
// give up once it closes, and their gateway requests stop soon after; the
// window waits for them before it goes.
class TfrmTelaQrCode : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTelaQrCode(QWidget* AParent = nullptr);
    ~TfrmTelaQrCode() override;

    // Before the first check, and between the checks while the QR code is shown.
    static constexpr int EsperaAntesDaPrimeiraChecagem = 100;
    static constexpr int PausaEntreChecagens = 1000;

    void FormShow();
    // Ends the polling task and every hand-over still to come.
    void FormClose();
    // Logs the instance out, unless a send of WhatsApp messages runs here or
    // on another computer; a second click while that runs does nothing.
    void BotaoDesconectarClick();

    // Ends the polling task.
    TEvento GEncerrar;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    std::unique_ptr<Ui::TfrmTelaQrCode> ui;

    // The polling task.
    void ProcessarVinculacao();
    // The scan check of the poll: the linked account's result, or empty while
    // it is not linked. A check without an answer is reported once, not again
    // until a check has been answered.
    QString ChecarConexao();
    // The linked state, with the photo at AEndereco when the account has one.
    void MostrarFotoDePerfil(const QString& AEndereco);
    // Shows FotoDePerfil and loads the photo into it; false after telling
    // the operator why it could not.
    bool CarregarFotoDePerfil(const QString& AEndereco);
    // The logout task.
    void Desconectar(const QString& AInstancia);

    // Main-thread steps.
    void MostrarQrCode(const QImage& AImagem);
    void MostrarConectado();

    // Starts a task of the window, counted so that the window can wait for it.
    void IniciarTarefaDaJanela(std::function<void()> ACorpo);
    // From a task: runs AFn on the main thread and waits for it. False, with
    // AFn not run, once the window is closing.
    bool NaJanela(std::function<void()> AFn);
    bool Fechando() const;

    bool m_iniciada = false;
    bool m_falhaAvisada = false; // the poll's, touched only by its task

    std::atomic<bool> m_fechando{false};
    // Stopping them sets m_fechando.
    TTarefasDaJanela m_tarefas{*this, m_fechando};
};

// The linking window while it is open.
extern TfrmTelaQrCode* frmTelaQrCode;
