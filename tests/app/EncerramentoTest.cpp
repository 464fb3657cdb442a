/*
 * Drives the whole application through real event loops to check how it shuts down while a send or
 * a reply check is running. Each test presses a button from inside QApplication::exec, and a
 * TVigia turns a hang into a failed run. Scripted dialogs answer every box except the end-of-queue
 * box, which is shown for real, and the test acts as the operator during it through duranteACaixa.
 * Once the loop returns, the tests look at globals, the test database and the fake gateway after
 * Encerrar, as main() would.
 */
#include "app/TelaProvaFinal.h"
#include "data/dmUtils.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "dispatch/respostas/TelaFeedbackCobrancasWhatsapp.h"
#include "platform/Tarefas.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"
#include "support/GatewayDeTeste.h"
#include "support/ImpressaoQt.h"
#include "support/RelogioVirtual.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// The end-of-queue texts. The dialogs compare each message with them to know when to show the real
// box.
const QString FimWhatsapp = "Envio das Mensagens via Whatsapp finalizado!";
const QString FimEmail = "Envio dos E-mails finalizado!";

// Ends the test program when the application's loop has not returned in
// time: a hang must fail, not stall the suite.
class TVigia {
public:
    explicit TVigia(int ASegundos)
        : m_thread([this, ASegundos] {
              std::unique_lock l(m_mutex);
              // wait_for returns false only when the time ran out without m_parar set. The program
              // then exits at once, skipping destructors, instead of leaving the suite stalled.
              if (!m_fim.wait_for(l, std::chrono::seconds(ASegundos), [this] { return m_parar; })) {
                  std::fprintf(stderr, "The application did not end within %d s: it hangs.\n", ASegundos);
                  std::_Exit(EXIT_FAILURE);
              }
          })
    {
    }
    ~TVigia()
    {
        {
            std::lock_guard l(m_mutex);
            // Setting the flag under the mutex before notifying means the watching thread sees it
            // even if it had not begun waiting yet, and join then returns promptly.
            m_parar = true;
        }
        m_fim.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_fim;
    bool m_parar = false;
    std::thread m_thread;
};

// The scripted boxes, except the end-of-queue box: that one is a real modal
// box over the main window, during which the test acts as the operator.
class TDialogosComCaixaDoFim : public TDialogosRoteirizados {
public:
    void Mensagem(const QString& ATexto) override
    {
        TDialogosRoteirizados::Mensagem(ATexto);
        if (ATexto != FimWhatsapp && ATexto != FimEmail)
            return;
        // Counts the panels' running tasks at the moment the box appears. A null panel counts as
        // zero, and -1 is kept when no end box came.
        tarefasDuranteACaixa = frmTelaPainelDeMensagensWhatsapp ? frmTelaPainelDeMensagensWhatsapp->TarefasAtivas() : 0;
        tarefasDuranteACaixa += frmTelaPainelDeMensagensEmail ? frmTelaPainelDeMensagensEmail->TarefasAtivas() : 0;
        QMessageBox caixa(QMessageBox::NoIcon, QStringLiteral("Molvarin"), ATexto, QMessageBox::Ok, frmTelaProvaFinal);
        // The zero-delay timer belongs to the box, so it fires inside the box's own exec loop,
        // while the box is up.
        QTimer::singleShot(0, &caixa, [this, &caixa] { duranteACaixa(caixa); });
        caixa.exec();
        // Set only once exec has returned, that is, once the box was closed by the operator's
        // action or by the window closing.
        caixaFechada = true;
    }

    std::function<void(QMessageBox&)> duranteACaixa;
    int tarefasDuranteACaixa = -1;
    bool caixaFechada = false;
};

void ApertarOk(QMessageBox& ACaixa)
{
    ACaixa.button(QMessageBox::Ok)->click();
}

void FecharAJanelaPrincipal(QMessageBox&)
{
    frmTelaProvaFinal->close();
}

class ShutdownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtmUtils = &utils;
        db.Executar("insert into numero_zap values ('62999990000', '1234')");
        GatewayAceitaTudo(gateway);
        relogio.atrasoRealMs = 2;
        frmTelaProvaFinal = new TfrmTelaProvaFinal();
        frmTelaProvaFinal->show();
    }
    void TearDown() override
    {
        // What main() does once the loop has returned.
        if (frmTelaProvaFinal) {
            frmTelaProvaFinal->Encerrar();
            delete frmTelaProvaFinal;
        }
        dtmUtils = nullptr;
    }

    void FilaZap(int ATempo)
    {
        db.Executar(QStringLiteral("insert into mensagens_zap (codcli, cobranca, tempo, tempo_mensagem_base, enviado, "
                                   "tipo_da_cobranca, n_documento) values (2, '12/12/2030', %1, 0, 'False', "
                                   "'uma_por_vez', '2001')")
                        .arg(ATempo));
    }

    TfrmTelaPainelDeMensagensWhatsapp& PainelWhatsapp()
    {
        // ShowScreen returns the panel it shows, and the global is set to it so that the dialogs
        // and the checks reach the same panel.
        frmTelaPainelDeMensagensWhatsapp = frmTelaProvaFinal->ShowScreen(frmTelaPainelDeMensagensWhatsapp);
        frmTelaPainelDeMensagensWhatsapp->updateTelaMensagensWhatsapp();
        return *frmTelaPainelDeMensagensWhatsapp;
    }
    TfrmTelaPainelDeMensagensEmail& PainelEmail()
    {
        frmTelaPainelDeMensagensEmail = frmTelaProvaFinal->ShowScreen(frmTelaPainelDeMensagensEmail);
        frmTelaPainelDeMensagensEmail->UpdateTelaMensagensEmail();
        return *frmTelaPainelDeMensagensEmail;
    }

    // The operator presses the button once the application's loop runs;
    // then the loop runs as main() runs it, until the application ends.
    int ApertarERodar(QPushButton* ABotao)
    {
        // Queued with zero delay so the click happens only once exec below is running the loop.
        QTimer::singleShot(0, ABotao, &QPushButton::click);
        // Covers just the exec call: the watcher is destroyed, and told to stop, when this
        // function returns.
        TVigia vigia(60);
        const int codigo = QApplication::exec();
        // Drops a quit still pending on the application, so a later exec in the same test does not
        // return at once.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        return codigo;
    }

    TBancoDeTeste db;
    TdtmUtils utils;
    TDialogosComCaixaDoFim dialogos;
    TGatewayDeTeste gateway;
    TRelogioVirtual relogio;
};

} // namespace

TEST_F(ShutdownTest, OkOnTheWhatsappEndBoxEndsTheApplication)
{
    // One queued message with a two-second countdown, so the virtual clock must end at 2.
    FilaZap(2);
    auto& painel = PainelWhatsapp();
    dialogos.Responder(false); // the first message waits its countdown
    dialogos.duranteACaixa = ApertarOk;

    EXPECT_EQ(ApertarERodar(&Filho<QPushButton>(painel, "BotaoIniciarEnvio")), 0);
    EXPECT_TRUE(dialogos.caixaFechada);
    // The end box comes up while the send task that raised it is still counted.
    EXPECT_EQ(dialogos.tarefasDuranteACaixa, 1) << "the end is asked for while the send task still runs";
    EXPECT_EQ(relogio.segundos, 2);
    EXPECT_EQ(db.Valor("select enviado from mensagens_zap"), "True");
    EXPECT_EQ(dialogos.Textos().last(), FimWhatsapp);

    frmTelaProvaFinal->Encerrar();
    // Encerrar clears the panel's global pointer, and the send flag is down by then.
    EXPECT_EQ(frmTelaPainelDeMensagensWhatsapp, nullptr);
    EXPECT_FALSE(GEnviandoWhatsapp);
}

TEST_F(ShutdownTest, ClosingTheMainWindowDuringEitherEndBoxEndsTheApplication)
{
    for (const bool whatsapp : {true, false}) {
        SCOPED_TRACE(whatsapp ? "WhatsApp" : "e-mail");
        // Resets what the last pass recorded, and a fresh main window is made at the end of each
        // pass.
        dialogos.Limpar();
        dialogos.caixaFechada = false;
        dialogos.duranteACaixa = FecharAJanelaPrincipal;
        QPushButton* iniciar = whatsapp ? &Filho<QPushButton>(PainelWhatsapp(), "BotaoIniciarEnvio")
                                        : &Filho<QPushButton>(PainelEmail(), "BotaoIniciarEnvio");

        EXPECT_EQ(ApertarERodar(iniciar), 0);
        EXPECT_TRUE(dialogos.caixaFechada);
        EXPECT_EQ(dialogos.tarefasDuranteACaixa, 1);
        EXPECT_EQ(dialogos.Textos().last(), whatsapp ? FimWhatsapp : FimEmail);
        EXPECT_FALSE(frmTelaProvaFinal->isVisible());

        frmTelaProvaFinal->Encerrar();
        EXPECT_EQ(frmTelaPainelDeMensagensWhatsapp, nullptr);
        EXPECT_EQ(frmTelaPainelDeMensagensEmail, nullptr);
        delete frmTelaProvaFinal;
        frmTelaProvaFinal = new TfrmTelaProvaFinal();
        frmTelaProvaFinal->show();
    }
}

TEST_F(ShutdownTest, OkOnTheEmailEndBoxKeepsTheApplicationRunning)
{
    auto& painel = PainelEmail();
    bool emRepousoDepoisDaCaixa = false;
    dialogos.duranteACaixa = [&](QMessageBox& ACaixa) {
        ApertarOk(ACaixa);
        // Still running: the operator closes the window later.
        QTimer::singleShot(50, [&] {
            emRepousoDepoisDaCaixa = !painel.GClicouNoBotao && painel.TarefasAtivas() == 0;
            frmTelaProvaFinal->close();
        });
    };

    EXPECT_EQ(ApertarERodar(&Filho<QPushButton>(painel, "BotaoIniciarEnvio")), 0);
    EXPECT_TRUE(dialogos.caixaFechada);
    EXPECT_TRUE(emRepousoDepoisDaCaixa);
    // Only the end box was raised, so Ok on it showed nothing further.
    EXPECT_EQ(dialogos.Textos(), QStringList{FimEmail});
}

TEST_F(ShutdownTest, ClosingTheWindowDuringTheCountdownStopsTheLoopBeforeAnythingIsDestroyed)
{
    // A 1000-second countdown that the window's close must interrupt.
    FilaZap(1000);
    auto& painel = PainelWhatsapp();
    dialogos.Responder(false);
    int segundosAoFechar = -1;
    bool enviandoAposFechar = true;
    relogio.aCada = [&](int AS) {
        // At the third virtual second the close is posted to the main thread, which records the
        // send flag and the seconds right after it.
        if (AS == 3)
            NaThreadPrincipal([&] {
                frmTelaProvaFinal->close();
                enviandoAposFechar = GEnviandoWhatsapp;
                segundosAoFechar = relogio.segundos;
            });
    };

    EXPECT_EQ(ApertarERodar(&Filho<QPushButton>(painel, "BotaoIniciarEnvio")), 0);
    EXPECT_FALSE(enviandoAposFechar) << "the close stops the loop at once";
    ASSERT_GE(segundosAoFechar, 3);

    frmTelaProvaFinal->Encerrar();
    EXPECT_EQ(frmTelaPainelDeMensagensWhatsapp, nullptr);
    // At most one more second may pass between the close and the stop.
    EXPECT_LE(relogio.segundos, segundosAoFechar + 1) << "no countdown goes on after the window closed";
    // The connection is still there for the check: nothing was sent and the
    // row kept the seconds it had left.
    EXPECT_EQ(db.Valor("select enviado from mensagens_zap"), "False");
    // The row keeps the time still left: below 1000 because some seconds went by, above 990
    // because the close came early.
    const int restante = db.Valor("select tempo + tempo_mensagem_base from mensagens_zap").toInt();
    EXPECT_LT(restante, 1000);
    EXPECT_GT(restante, 990);
    EXPECT_TRUE(gateway.Requisicoes("POST", "/message/sendText/.*").isEmpty());
}

TEST_F(ShutdownTest, ClosingTheWindowPausesTheReplyCheckAfterThePhoneInHandAndShutdownWaitsForIt)
{
    // Two messages already sent on the checked date, for clients 2 and 6, each needing a reply
    // check.
    for (int codcli : {2, 6})
        db.Executar(QString("insert into mensagens_zap (codcli, cobranca, tempo, tempo_mensagem_base, enviado, "
                            "tipo_da_cobranca, n_documento, tentativa_de_envio) values (%1, '12/12/2026', 0, 0, "
                            "'True', 'uma_por_vez', '2001', '2026-12-01 10:00:00')")
                        .arg(codcli));
    // The operator closes the window while the first chat is on its way.
    gateway.Responder("POST", "/chat/findMessages/.*", [](const TFakeGateway::TRequisicao&) {
        // The close is posted while the first request is in flight, and the answer is delayed 300
        // ms so that the close arrives before the check moves on.
        NaThreadPrincipal([] { frmTelaProvaFinal->close(); });
        QThread::msleep(300);
        return TFakeGateway::Json(200, R"({"messages":{"records":[]}})");
    });
    Filho<QAction>(*frmTelaProvaFinal, "VerificarFeedbackdosClientes1").trigger();
    TfrmTelaFeedbackCobrancasWhatsapp* tela = frmTelaFeedbackCobrancasWhatsapp;
    ASSERT_NE(tela, nullptr);
    // The date of the two rows' send attempts, so both are candidates for the check.
    Filho<QLineEdit>(*tela, "DataLog").setText("01/12/2026");

    EXPECT_EQ(ApertarERodar(&Filho<QPushButton>(*tela, "BotaoVerificarFeedback")), 0);
    EXPECT_TRUE(tela->GPausarFeedback) << "the close asks the check to pause";

    frmTelaProvaFinal->Encerrar();
    EXPECT_EQ(tela->TarefasAtivas(), 0) << "the run ended before anything goes";
    EXPECT_EQ(Filho<QLabel>(*tela, "TextAnimado").text(), QStringLiteral("Verificação Pausada..."));
    delete frmTelaProvaFinal;
    EXPECT_EQ(frmTelaFeedbackCobrancasWhatsapp, nullptr);
    // Only the first chat was asked for: the pause took effect before the second.
    EXPECT_EQ(gateway.Requisicoes("POST", "/chat/findMessages/.*").size(), 1);
    // Null answers show as "-", so only the first row got its no-reply mark.
    EXPECT_EQ(db.Valor("select list(coalesce(aceita_receber_cobrancas, '-'), ',') from mensagens_zap"),
              QStringLiteral("SemResposta1,-"));
}
