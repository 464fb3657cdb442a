#include "app/TelaProvaFinal.h"
#include "channels/GatewayDeTeste.h"
#include "data/dmUtils.h"
#include "dispatch/RelogioVirtual.h"
#include "dispatch/TelaFeedbackCobrancasWhatsapp.h"
#include "dispatch/TelaPainelDeMensagensWhatsapp.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/ImpressaoQt.h"
#include "ui_TelaFeedbackCobrancasWhatsapp.h"
#include "ui_TelaProvaFinal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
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

TEST_F(EncerramentoDuranteOEnvio, ClosingTheWindowPausesTheReplyCheckAfterThePhoneInHandAndWaitsForIt)
{
    for (int codcli : {2, 6})
        db.Executar(QString("insert into mensagens_zap (codcli, cobranca, tempo, tempo_mensagem_base, enviado, "
                            "tipo_da_cobranca, n_documento, tentativa_de_envio) values (%1, '12/12/2026', 0, 0, "
                            "'True', 'uma_por_vez', '1002', '2026-12-01 10:00:00')")
                        .arg(codcli));
    // A slow gateway: the window closes while the first chat is on its way.
    gateway.Responder("POST", "/chat/findMessages/.*", [](const FakeGateway::Requisicao&) {
        QThread::msleep(400);
        return FakeGateway::Json(200, R"({"messages":{"records":[]}})");
    });
    auto* janela = new TfrmTelaProvaFinal();
    janela->show();
    janela->ui->VerificarFeedbackdosClientes1->trigger();
    TfrmTelaFeedbackCobrancasWhatsapp* tela = frmTelaFeedbackCobrancasWhatsapp;
    ASSERT_NE(tela, nullptr);
    tela->ui->DataLog->setText("01/12/2026");
    tela->ui->BotaoVerificarFeedback->click();
    QElapsedTimer t;
    t.start();
    while (gateway.Requisicoes().isEmpty() && t.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(gateway.Requisicoes().size(), 1);

    janela->close();
    EXPECT_EQ(tela->TarefasAtivas(), 0) << "the run ended before the window went";
    EXPECT_FALSE(tela->GClicouNoBotao);
    EXPECT_EQ(tela->ui->TextAnimado->text(), QStringLiteral("Verificação Pausada..."));
    delete janela;
    EXPECT_EQ(frmTelaFeedbackCobrancasWhatsapp, nullptr);
    EXPECT_EQ(gateway.Requisicoes().size(), 1);
    EXPECT_EQ(db.Valor("select list(coalesce(aceita_receber_cobrancas, '-'), ',') from mensagens_zap where enviado = 'True'"),
              QStringLiteral("SemResposta1,-"));
}
