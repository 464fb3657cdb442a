// The send loops run through their panel interface alone, with a stand-in
// panel and no window: what each second shows, on which thread, and what a
// failing panel step leaves behind.
#include "data/TelaConexao.h"
#include "dispatch/envio/LacoDeEnvioDeTeste.h"
#include "dispatch/envio/LacoDeEnvioEmail.h"
#include "dispatch/envio/LacoDeEnvioWhatsapp.h"
#include "dispatch/paineis/PainelDeTeste.h"
#include "fakes/ServidorSmtpDeTeste.h"
#include "platform/Smtp.h"
#include "platform/Tarefas.h"
#include "support/DialogosRoteirizados.h"
#include "support/Esperar.h"
#include "support/GatewayDeTeste.h"
#include "support/ImpressaoQt.h"
#include "support/RelogioVirtual.h"

#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace {

// A panel as its send loop sees it, with no window: its pending view lists
// the queue's pending rows, lowest id first, as the last reload left them.
// Every step the loop asks of it is recorded, and so is any that does not
// come on the main thread. AoPassar, when set, runs after each step and may
// raise, as a failing panel step would. LegendaDoPrimeiro, when set, is the
// caption its pending view shows first, whatever the queue holds.
class TPainelSemJanela : public IPainelDoLaco {
public:
    explicit TPainelSemJanela(QString AFila) : m_fila(std::move(AFila)) {}

    QString ProximoDaFila() const override
    {
        Passo("ProximoDaFila");
        return legendaDoPrimeiro.isEmpty() ? m_pendentes.value(0) : legendaDoPrimeiro;
    }
    void AtualizarTela() override
    {
        Passo("AtualizarTela");
        LerPendentes();
    }
    void PrepararEnvio() override
    {
        Passo("PrepararEnvio");
        LerPendentes();
    }
    void MostrarEmEnvio(bool AEmEnvio) override { Passo(QString("MostrarEmEnvio %1").arg(AEmEnvio)); }
    void CancelarReinicio() override { Passo("CancelarReinicio"); }
    void MostrarTempoTotal(int ASegundos) override { Passo(QString("TempoTotal %1").arg(ASegundos)); }
    void MostrarTempoDaLinha(const QString& AId, int ASegundos) override
    {
        Passo(QString("Linha %1: %2").arg(AId).arg(ASegundos));
    }
    void IncrementProgressBar() override { Passo("Barra"); }
    void UpdateTamanhoProgressBar() override { Passo("TamanhoDaBarra"); }
    void MostrarFimDaFila() override { Passo("FimDaFila"); }

    TEstadoDoEnvio Estado() { return {enviando, clicouNoBotao, mensagensEnviadas}; }
    QStringList Passos() const
    {
        std::lock_guard trava(m_mutex);
        return m_passos;
    }
    QStringList ForaDaThreadPrincipal() const
    {
        std::lock_guard trava(m_mutex);
        return m_foraDaThreadPrincipal;
    }

    std::atomic<bool> enviando{false};
    std::atomic<bool> clicouNoBotao{false};
    std::atomic<int> mensagensEnviadas{0};
    std::atomic<bool> enviouFirstMessage{false};
    std::function<void(const QString& APasso)> aoPassar;
    QString legendaDoPrimeiro;

private:
    void Passo(const QString& APasso) const
    {
        {
            std::lock_guard trava(m_mutex);
            m_passos << APasso;
            if (!NaThreadPrincipalAgora())
                m_foraDaThreadPrincipal << APasso;
        }
        if (aoPassar)
            aoPassar(APasso);
    }
    void LerPendentes()
    {
        const TResultado r = frmTelaConexao->QryResult(
            QString("select id from %1 where enviado = 'False' order by id").arg(m_fila));
        m_pendentes.clear();
        for (const QStringList& linha : r.Linhas())
            m_pendentes << linha.value(0);
    }

    const QString m_fila;
    QStringList m_pendentes;
    mutable std::mutex m_mutex;
    mutable QStringList m_passos;
    mutable QStringList m_foraDaThreadPrincipal;
};

// One channel's loop over its stand-in panel.
struct TCanal {
    const char* nome;
    QString fila;
    // Queues row 1 for customer 6, with ASegundos of countdown.
    std::function<void(int ASegundos)> enfileirar;
    std::function<std::unique_ptr<TLacoDeEnvio>(TPainelSemJanela&)> criar;
    // Starts the loop as "Iniciar o Envio" does, ASegundos per e-mail.
    std::function<void(TLacoDeEnvio&, int ASegundos)> iniciar;
    QString fim;
    // What reached the customer: boletos on WhatsApp, e-mails received.
    std::function<int()> entregas;
};

class SendLoopWithoutWindowTest : public TCanaisDeTeste<> {
protected:
    QList<TCanal> Canais()
    {
        return {
            {"WhatsApp", "mensagens_zap", [this](int AS) { fila.Zap(1, 6, "False", AS - 1, 1); },
             [this](TPainelSemJanela& AP) {
                 return std::make_unique<TLacoDeEnvioWhatsapp>(AP, AP.Estado(), AP.enviouFirstMessage);
             },
             [](TLacoDeEnvio& AL, int) { static_cast<TLacoDeEnvioWhatsapp&>(AL).Iniciar(); },
             "Envio das Mensagens via Whatsapp finalizado!",
             [this] { return int(gateway.Requisicoes("POST", "/message/sendMedia/.*").size()); }},
            {"e-mail", "mensagens_email", [this](int) { fila.Email(1, 6, "False"); },
             [](TPainelSemJanela& AP) { return std::make_unique<TLacoDeEnvioEmail>(AP, AP.Estado()); },
             [](TLacoDeEnvio& AL, int AS) { static_cast<TLacoDeEnvioEmail&>(AL).Iniciar(AS); },
             "Envio dos E-mails finalizado!", [this] { return int(servidor.Recebidas().size()); }},
        };
    }

    // Serves the task's steps on the main thread until it has ended.
    static void AguardarFim(TLacoDeEnvio& ALaco)
    {
        EsperarAte([&] { return ALaco.TarefasAtivas() == 0; }, "the loop's task to end");
        QApplication::processEvents();
    }
    QString Coluna(const TCanal& ACanal, const QString& AColuna) { return ColunaDaFila(db, ACanal.fila, 1, AColuna); }
};

} // namespace

// The panel is reached on the main thread only, and each second shows the
// row's time, the queue's and one step of the bar: a WhatsApp row of b + t
// seconds shows b + t down to 1 and advances the bar b + t + 1 times, an
// e-mail of n seconds shows n down to 0 and advances it n + 1 times.
TEST_F(SendLoopWithoutWindowTest, EverySecondShowsItsCountdownOnTheMainThread)
{
    const QMap<QString, QStringList> contagens = {
        {"WhatsApp",
         {"TempoTotal 2", "Barra", "Linha 1: 2", "TempoTotal 1", "Barra", "Linha 1: 1", "TempoTotal 0", "Barra"}},
        {"e-mail", {"Linha 1: 1", "TempoTotal 1", "Barra", "Linha 1: 0", "TempoTotal 0", "Barra"}},
    };
    for (const TCanal& canal : Canais()) {
        SCOPED_TRACE(canal.nome);
        canal.enfileirar(2);
        TPainelSemJanela painel(canal.fila);
        const std::unique_ptr<TLacoDeEnvio> laco = canal.criar(painel);
        relogio.segundos = 0;
        dialogos.Limpar();

        canal.iniciar(*laco, 1);
        AguardarFim(*laco);

        const QStringList esperados = QStringList{"CancelarReinicio", "MostrarEmEnvio 1", "PrepararEnvio",
                                                  "ProximoDaFila"} +
                                      contagens[canal.nome] +
                                      QStringList{"AtualizarTela", "ProximoDaFila", "FimDaFila", "MostrarEmEnvio 0"};
        EXPECT_EQ(painel.Passos(), esperados);
        EXPECT_EQ(painel.ForaDaThreadPrincipal(), QStringList{});
        EXPECT_EQ(relogio.segundos, 2);
        EXPECT_EQ(canal.entregas(), 1);
        EXPECT_EQ(Coluna(canal, "enviado"), "True");
        EXPECT_EQ(painel.mensagensEnviadas, 1);
        EXPECT_EQ(dialogos.Textos(), QStringList{canal.fim});
        EXPECT_FALSE(painel.enviando);
        EXPECT_FALSE(painel.clicouNoBotao);
        db.Executar("delete from " + canal.fila);
    }
    EXPECT_EQ(janela.encerramentos, 1) << "only the WhatsApp queue's end ends the application";
}

// Another program finished the row while it was being counted down (it is
// no longer "False" and not "Deletado"): the rest of the countdown is
// neither waited for nor stored, and the row is neither sent nor stamped.
TEST_F(SendLoopWithoutWindowTest, RowFinishedElsewhereDuringItsCountdownIsNotWaitedForNorSent)
{
    for (const TCanal& canal : Canais()) {
        SCOPED_TRACE(canal.nome);
        canal.enfileirar(4);
        TPainelSemJanela painel(canal.fila);
        const std::unique_ptr<TLacoDeEnvio> laco = canal.criar(painel);
        relogio.segundos = 0;
        relogio.aCada = [&](int AS) {
            if (AS == 1)
                ExecutarComando("update " + canal.fila + " set enviado = 'True' where id = 1");
        };

        canal.iniciar(*laco, 3);
        AguardarFim(*laco);
        relogio.aCada = nullptr;

        EXPECT_EQ(relogio.segundos, 1);
        const QStringList passos = painel.Passos();
        EXPECT_EQ(passos.count("Barra"), 1) << "nothing more is shown of the countdown";
        EXPECT_EQ(passos.mid(passos.size() - 5),
                  (QStringList{"ProximoDaFila", "AtualizarTela", "ProximoDaFila", "FimDaFila", "MostrarEmEnvio 0"}))
            << "the list still names the row: it is reloaded, and the queue has ended";
        EXPECT_EQ(canal.entregas(), 0);
        EXPECT_EQ(Coluna(canal, "tentativa_de_envio"), "");
        if (canal.fila == "mensagens_zap") {
            EXPECT_EQ(Coluna(canal, "tempo") + "," + Coluna(canal, "tempo_mensagem_base"), "3,0");
        }
        db.Executar("delete from " + canal.fila);
    }
}

// The row the panel lists first is taken by its caption, which the run's
// statements are written with: a caption that is not a whole number ends
// the run with the box that names it, before anything is counted, sent or
// written, and leaves the loop at rest.
TEST_F(SendLoopWithoutWindowTest, FirstRowWhoseCaptionIsNoWholeNumberEndsTheRunUntouched)
{
    for (const TCanal& canal : Canais()) {
        for (const QString legenda : {"1 or id > 0", "1'", "um"}) {
            SCOPED_TRACE(std::string(canal.nome) + " " + legenda.toStdString());
            canal.enfileirar(2);
            TPainelSemJanela painel(canal.fila);
            painel.legendaDoPrimeiro = legenda;
            const std::unique_ptr<TLacoDeEnvio> laco = canal.criar(painel);
            relogio.segundos = 0;
            dialogos.Limpar();

            canal.iniciar(*laco, 1);
            AguardarFim(*laco);

            ASSERT_EQ(dialogos.Caixas().size(), 1) << dialogos.Textos().join(" / ").toStdString();
            EXPECT_EQ(dialogos.Caixas().first().tipo, TDialogosRoteirizados::TTipo::Erro);
            EXPECT_EQ(dialogos.Caixas().first().texto, "Id inválido: " + legenda);
            EXPECT_EQ(painel.Passos().last(), "MostrarEmEnvio 0");
            EXPECT_FALSE(painel.enviando);
            EXPECT_FALSE(painel.clicouNoBotao);
            EXPECT_EQ(relogio.segundos, 0);
            EXPECT_EQ(canal.entregas(), 0);
            EXPECT_EQ(Coluna(canal, "enviado") + "," + Coluna(canal, "tentativa_de_envio"), "False,");
            db.Executar("delete from " + canal.fila);
        }
    }
}

// A panel step that fails on the main thread ends the run as an error of
// the task does: its box, then the panel at rest and the channel free, so
// that the next start goes.
TEST_F(SendLoopWithoutWindowTest, FailingPanelStepShowsItsErrorAndLeavesTheLoopAtRest)
{
    fila.Zap(1, 6, "False");
    fila.Zap(2, 2, "False");
    TPainelSemJanela painel("mensagens_zap");
    TLacoDeEnvioWhatsapp laco(painel, painel.Estado(), painel.enviouFirstMessage);
    bool falhar = true;
    painel.aoPassar = [&](const QString& APasso) {
        if (APasso == "AtualizarTela" && falhar)
            throw TErro("a tela não pôde ser atualizada");
    };

    laco.Iniciar();
    AguardarFim(laco);

    ASSERT_EQ(dialogos.Caixas().size(), 1) << dialogos.Textos().join(" / ").toStdString();
    EXPECT_EQ(dialogos.Caixas().first().tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_EQ(dialogos.Caixas().first().texto, "a tela não pôde ser atualizada");
    EXPECT_EQ(painel.Passos().last(), "MostrarEmEnvio 0");
    EXPECT_EQ(painel.ForaDaThreadPrincipal(), QStringList{});
    EXPECT_FALSE(painel.enviando);
    EXPECT_FALSE(painel.clicouNoBotao);
    EXPECT_FALSE(QFile::exists(TPosseDoCanal::ArquivoDeTrava("whatsapp"))) << "the channel is given back";
    // The row was sent and stamped before its reload failed; the next is untouched.
    EXPECT_EQ(db.Valor("select enviado from mensagens_zap where id = 1"), "True");
    EXPECT_NE(db.Valor("select tentativa_de_envio from mensagens_zap where id = 1"), "");
    EXPECT_EQ(db.Valor("select enviado from mensagens_zap where id = 2"), "False");
    EXPECT_EQ(janela.encerramentos, 0);

    falhar = false;
    dialogos.Limpar();
    laco.Iniciar();
    AguardarFim(laco);
    EXPECT_EQ(dialogos.Textos(), QStringList{"Envio das Mensagens via Whatsapp finalizado!"});
    EXPECT_EQ(db.Valor("select enviado from mensagens_zap where id = 2"), "True");
    EXPECT_EQ(janela.encerramentos, 1);
}
