// A send running on a database of the server when the network between them
// stops passing data without closing anything (a cable pulled, a VPN gone
// quiet): the statement waiting on it is given up within the bound, the
// operator is told the server does not answer, the send stops with its row
// still pending, and the next start connects again and sends it.
#include "data/TelaConexao.h"
#include "dispatch/envio/LacoDeEnvioBancoPeloServidor.h"
#include "dispatch/envio/LacoDeEnvioDeTeste.h"
#include "support/FilhosDaJanela.h"
#include "support/ImpressaoQt.h"
#include <QLineEdit>

#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using EnvioComBancoSemRespostaTest = TCanaisDeTeste<>;

struct TCanal {
    const char* nome;
    QString fila;
    QString conta;
    // Opens the panel over pending row 1, counting down about ten seconds.
    std::function<void()> abrir;
    std::function<void()> iniciar;
    std::function<TPainelDeMensagens*()> painel;
};

} // namespace

TEST_F(EnvioComBancoSemRespostaTest, TheSendStopsWithItsRowPendingAndTheNextStartConnectsAgain)
{
    const TCanal canais[] = {
        {"WhatsApp", "mensagens_zap", ContaWhatsappDeTeste,
         [] {
             AbrirPainelDeTeste(frmTelaPainelDeMensagensWhatsapp);
             frmTelaPainelDeMensagensWhatsapp->updateTelaMensagensWhatsapp();
         },
         [] { frmTelaPainelDeMensagensWhatsapp->IniciarContadores(); },
         [] { return frmTelaPainelDeMensagensWhatsapp; }},
        {"e-mail", "mensagens_email", ContaDeEmailDeTeste,
         [] {
             AbrirPainelDeTeste(frmTelaPainelDeMensagensEmail);
             Filho<QLineEdit>(*frmTelaPainelDeMensagensEmail, "Segundos").setText("9");
             frmTelaPainelDeMensagensEmail->UpdateTelaMensagensEmail();
         },
         [] { frmTelaPainelDeMensagensEmail->BotaoIniciarEnvioClick(); }, [] { return frmTelaPainelDeMensagensEmail; }},
    };
    for (const TCanal& canal : canais) {
        SCOPED_TRACE(canal.nome);
        TBancoPeloServidor remoto;
        if (!remoto.Disponivel())
            GTEST_SKIP() << remoto.Motivo().toStdString();
        TfrmTelaConexao& banco = remoto.Conexao();
        banco.Banco.SetLimiteDeResposta(2s);
        banco.ExecutarComando(canal.conta);
        banco.ExecutarComando(canal.fila == "mensagens_zap" ? TFilaDeTeste::InsercaoZap(1, 6, "False", 10)
                                                            : TFilaDeTeste::InsercaoEmail(1, 6, "False"));
        canal.abrir();
        dialogos.Limpar();
        relogio.segundos = 0;
        relogio.aCada = [&](int AS) {
            if (AS == 2)
                remoto.Rede().Congelar();
        };
        const qsizetype entregues = NumerosComBoleto(gateway).size() + servidor.Recebidas().size();

        canal.iniciar();
        const bool parou = EsperarAte([&] { return canal.painel()->TarefasAtivas() == 0; },
                                      "the send to stop on the silent database");
        // A send the bound did not stop goes on once the network is back.
        remoto.Rede().Restaurar();
        if (!parou)
            AguardarFimDoEnvio(canal.painel());
        QApplication::processEvents();

        const auto caixas = dialogos.Caixas();
        ASSERT_EQ(caixas.size(), 1) << dialogos.Textos().join(" / ").toStdString();
        EXPECT_EQ(caixas.first().tipo, TDialogosRoteirizados::TTipo::Erro);
        EXPECT_TRUE(caixas.first().texto.startsWith("O servidor do banco de dados não respondeu em 2 segundos"))
            << caixas.first().texto.toStdString();
        EXPECT_LE(relogio.segundos, 3) << "the countdown stopped where the network froze";
        EXPECT_EQ(NumerosComBoleto(gateway).size() + servidor.Recebidas().size(), entregues);
        EXPECT_EQ(banco.QryResult("select enviado from " + canal.fila + " where id = 1").FieldByName("ENVIADO"),
                  "False")
            << "the row is still pending";

        // The network is back: the next start connects again and sends it.
        dialogos.Limpar();
        relogio.aCada = nullptr;
        canal.iniciar();
        AguardarFimDoEnvio(canal.painel());
        EXPECT_EQ(banco.QryResult("select enviado from " + canal.fila + " where id = 1").FieldByName("ENVIADO"),
                  "True");
        EXPECT_EQ(NumerosComBoleto(gateway).size() + servidor.Recebidas().size(), entregues + 1);
        EncerrarPaineis();
    }
}
