// The send loops beside Qt's own global thread pool. Qt's raster engine
// splits a large fill over that pool and waits for it on the main thread;
// the pool has as many threads as the machine has processors. A send loop
// that held one of those threads for its whole run froze the window on a
// machine with one processor (two, with both channels sending).
#include "dispatch/envio/LacoDeEnvioDeTeste.h"
#include "support/FilhosDaJanela.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using TarefasDoEnvioTest = TCanaisDeTeste<>;

// Far longer than one case takes, even on a loaded machine, and shorter
// than a wait of the test's own (PrazoDeEspera).
constexpr std::chrono::seconds TempoDeUmCaso{10};

} // namespace

TEST_F(TarefasDoEnvioTest, RunningSendLoopsAndALargeRepaintAllFinishWithQtsPoolHeldToTheProcessors)
{
    struct TCaso {
        const char* nome;
        int processadores;
        bool email;
    };
    QThreadPool& poolDoQt = *QThreadPool::globalInstance();
    const int threadsDoQt = poolDoQt.maxThreadCount();
    const auto restaurar = qScopeGuard([&] { poolDoQt.setMaxThreadCount(threadsDoQt); });
    int id = 0;
    for (const TCaso& caso : {TCaso{"one processor, WhatsApp sending", 1, false},
                              TCaso{"two processors, both channels sending", 2, true}}) {
        SCOPED_TRACE(caso.nome);
        poolDoQt.setMaxThreadCount(caso.processadores);
        ++id;
        db.Executar(TFilaDeTeste::InsercaoZap(id, 6, "False", 3));
        AbrirPainelDeTeste(frmTelaPainelDeMensagensWhatsapp);
        frmTelaPainelDeMensagensWhatsapp->updateTelaMensagensWhatsapp();
        if (caso.email) {
            db.Executar(TFilaDeTeste::InsercaoEmail(id, 6, "False"));
            AbrirPainelDeTeste(frmTelaPainelDeMensagensEmail);
            Filho<QLineEdit>(*frmTelaPainelDeMensagensEmail, "Segundos").setText("2");
            frmTelaPainelDeMensagensEmail->UpdateTelaMensagensEmail();
        }
        const int lacos = caso.email ? 2 : 1;

        // Each loop holds on at its first countdown second until the panel
        // was repainted.
        std::mutex mutex;
        std::condition_variable mudou;
        QSet<Qt::HANDLE> emContagem;
        bool pintado = false;
        bool terminado = false;
        // Frees Qt's pool should the window wait for it in vain (the main
        // thread paints whenever it serves its events), so that the failure
        // shows instead of a hang.
        bool socorrido = false;
        std::thread socorro([&] {
            std::unique_lock trava(mutex);
            if (!mudou.wait_for(trava, TempoDeUmCaso, [&] { return terminado; })) {
                socorrido = true;
                poolDoQt.setMaxThreadCount(caso.processadores + 2);
            }
        });
        relogio.aCada = [&](int) {
            std::unique_lock trava(mutex);
            emContagem.insert(QThread::currentThreadId());
            mudou.notify_all();
            mudou.wait_for(trava, PrazoDeEspera, [&] { return pintado; });
        };
        frmTelaPainelDeMensagensWhatsapp->IniciarContadores();
        if (caso.email)
            frmTelaPainelDeMensagensEmail->BotaoIniciarEnvioClick();
        ASSERT_TRUE(EsperarAte(
            [&] {
                std::lock_guard trava(mutex);
                return emContagem.size() == lacos;
            },
            "every loop to count down"));

        frmTelaPainelDeMensagensWhatsapp->resize(1600, 1000);
        const QImage imagem = frmTelaPainelDeMensagensWhatsapp->grab().toImage();
        {
            std::lock_guard trava(mutex);
            pintado = true;
        }
        mudou.notify_all();
        EXPECT_EQ(imagem.size(), QSize(1600, 1000));

        AguardarFimDoEnvio(frmTelaPainelDeMensagensWhatsapp);
        if (caso.email)
            AguardarFimDoEnvio(frmTelaPainelDeMensagensEmail);
        {
            std::lock_guard trava(mutex);
            terminado = true;
        }
        mudou.notify_all();
        socorro.join();
        EXPECT_FALSE(socorrido) << "the window waited on Qt's pool, held by the send loops";
        EXPECT_EQ(ColunaDaFila(db, "mensagens_zap", id, "enviado"), "True");
        if (caso.email) {
            EXPECT_EQ(ColunaDaFila(db, "mensagens_email", id, "enviado"), "True");
        }
        relogio.aCada = nullptr;
        EncerrarPaineis();
    }
    EXPECT_EQ(NumerosComBoleto(gateway), (QStringList{"556295554444", "556295554444"}));
    EXPECT_EQ(DestinatariosDosEmails(servidor), QStringList{"carlos@example.com"});
}
