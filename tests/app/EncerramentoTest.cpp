#include "app/TelaProvaFinal.h"
#include "channels/GatewayDeTeste.h"
#include "data/dmUtils.h"
#include "dispatch/RelogioVirtual.h"
#include "dispatch/TelaPainelDeMensagensWhatsapp.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/ImpressaoQt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

class EncerramentoDuranteOEnvio : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtmUtils = &utils;
        db.Executar("insert into numero_zap values ('62999990000', '1234')");
        db.Executar("insert into mensagens_zap (codcli, cobranca, tempo, tempo_mensagem_base, enviado, "
                    "tipo_da_cobranca, n_documento) values (1, '12/12/2026', 500, 500, 'False', 'uma_por_vez', '1002')");
        gateway.Responder("GET", "/instance/connectionState/.*",
                          FakeGateway::Json(200, R"({"instance":{"state":"open"}})"));
        relogio.atrasoRealMs = 2;
    }
    void TearDown() override { dtmUtils = nullptr; }

    void EsperarSegundos(int n)
    {
        QElapsedTimer t;
        t.start();
        while (relogio.segundos < n && t.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_GE(relogio.segundos, n);
    }

    BancoDeTeste db;
    TdtmUtils utils;
    DialogosRoteirizados dialogos;
    GatewayDeTeste gateway;
    RelogioVirtual relogio;
};

} // namespace

TEST_F(EncerramentoDuranteOEnvio, ClosingTheWindowStopsTheLoopBeforeAnythingIsDestroyed)
{
    auto* janela = new TfrmTelaProvaFinal();
    janela->show();
    frmTelaPainelDeMensagensWhatsapp = janela->ShowScreen(frmTelaPainelDeMensagensWhatsapp);
    frmTelaPainelDeMensagensWhatsapp->updateTelaMensagensWhatsapp();

    // The loop asks the main window's own first-send question.
    dialogos.Responder(false);
    frmTelaPainelDeMensagensWhatsapp->IniciarContadores();
    EsperarSegundos(3);
    EXPECT_TRUE(GEnviandoWhatsapp);
    ASSERT_FALSE(dialogos.Caixas().isEmpty());
    EXPECT_EQ(dialogos.Caixas().first().titulo, QStringLiteral("Confirme o Envio"));

    janela->close();
    EXPECT_FALSE(GEnviandoWhatsapp);
    EXPECT_EQ(frmTelaPainelDeMensagensWhatsapp, nullptr);
    const int parado = relogio.segundos;
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(relogio.segundos, parado) << "no countdown goes on after the window closed";

    delete janela;
    // The connection is still there for the check: nothing was sent and the
    // row kept the seconds it had left.
    EXPECT_EQ(db.Valor("select enviado from mensagens_zap"), QStringLiteral("False"));
    const int restante = db.Valor("select tempo + tempo_mensagem_base from mensagens_zap").toInt();
    EXPECT_LT(restante, 1000);
    EXPECT_GT(restante, 900);
    EXPECT_TRUE(gateway.Requisicoes("POST", "/message/sendText/.*").isEmpty());
}
