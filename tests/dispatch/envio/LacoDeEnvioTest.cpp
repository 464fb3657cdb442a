// What the two send loops do alike, written once and run for each channel's
// panel: the WhatsApp one against the fake gateway, the e-mail one against
// the local SMTP server.
#include "data/TelaConexao.h"
#include "dispatch/envio/JanelaDoEnvio.h"
#include "dispatch/envio/LacoDeEnvioBancoPeloServidor.h"
#include "dispatch/envio/LacoDeEnvioDeTeste.h"
#include "fakes/ServidorSmtpDeTeste.h"
#include "platform/Smtp.h"
#include "support/Esperar.h"
#include "support/FilhosDaJanela.h"
#include "support/ImpressaoQt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One channel's panel as these tests drive it.
struct TCanal {
    QString fila;
    // Opens the panel over the database, as the main window embeds it.
    std::function<void()> abrir;
    std::function<TPainelDeMensagens*()> painel;
    // The statement of the channel's account, and of pending row AId for
    // customer ACliente counted down for ASegundos where the row holds it.
    QString conta;
    std::function<QString(int AId, int ACliente, int ASegundos)> insercao;
    // Where the panel holds the countdown instead, sets it to ASegundos.
    std::function<void(int ASegundos)> definirContagem;
    std::function<void()> recarregar;
    // Presses "Iniciar o Envio".
    std::function<void()> iniciar;
    const std::atomic<bool>& enviando;
    // The flags a running send shows: sending, started and, on e-mail, the
    // seconds field locked ("0").
    std::function<QString()> bandeiras;
    QString bandeirasEmEnvio;
    std::function<bool()> emRepouso;
    // What reached the customers, in order, and where each customer's notice goes.
    std::function<QStringList()> entregas;
    QMap<int, QString> destinos;
    std::function<QTreeWidget*()> excluidas;
    std::function<QTreeWidget*()> comFalha;
    QString fim;
    QString jaIniciou;
    QString promissoria;
    // A table and a queue column whose loss fails the task and the start.
    QString tabelaDaMensagemBase;
    QString colunaDaFila;
    QString trava;
    // WhatsApp resumes a stopped countdown with the seconds left; e-mail
    // waits the full time again.
    bool retomaAContagem;
    // Only the WhatsApp queue's end ends the application.
    bool encerraAoFim;
    // While ARetendo, each boleto's send is held in flight by the gateway or
    // the SMTP server; and how many are held now.
    std::function<void(bool ARetendo)> reter;
    std::function<int()> retidos;
};

class LacoDeEnvioTest : public TCanaisDeTeste<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override
    {
        TCanaisDeTeste::SetUp();
        canal.abrir();
    }
    void TearDown() override
    {
        canal.reter(false);
        EncerrarPaineis();
        TCanaisDeTeste::TearDown();
    }

    bool EhWhatsapp() const { return GetParam(); }
    static TfrmTelaPainelDeMensagensWhatsapp& Zap() { return *frmTelaPainelDeMensagensWhatsapp; }
    static TfrmTelaPainelDeMensagensEmail& Email() { return *frmTelaPainelDeMensagensEmail; }
    TPainelDeMensagens& Painel() { return *canal.painel(); }

    TCanal Canal()
    {
        if (EhWhatsapp())
            return {
                "mensagens_zap",
                [] { AbrirPainelDeTeste(frmTelaPainelDeMensagensWhatsapp); },
                [] { return frmTelaPainelDeMensagensWhatsapp; },
                ContaWhatsappDeTeste,
                [](int AId, int ACliente, int ASegundos) {
                    return TFilaDeTeste::InsercaoZap(AId, ACliente, "False", ASegundos, 0);
                },
                [](int) {},
                [] { Zap().updateTelaMensagensWhatsapp(); },
                [] { Zap().IniciarContadores(); },
                GEnviandoWhatsapp,
                [] { return QString("%1%2").arg(int(GEnviandoWhatsapp)).arg(int(Zap().GClicouNoBotao)); },
                "11",
                [] {
                    return !GEnviandoWhatsapp && !Zap().GClicouNoBotao &&
                           !Filho<QPushButton>(Zap(), "BotaoIniciarEnvio").testAttribute(Qt::WA_SetCursor);
                },
                [this] { return NumerosComBoleto(gateway); },
                {{2, "556299998888"}, {6, "556295554444"}},
                [] { return &Filho<QTreeWidget>(Zap(), "ListaMensagensExcluidas"); },
                [] { return &Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadasComFalha"); },
                "Envio das Mensagens via Whatsapp finalizado!",
                "Você já Iniciou o Envio das Mensagens!",
                "A mensagem de cobrança que seria enviada para PEDRO SEM CONTATO com o número 3001 não será "
                "enviada, pois é apenas uma promissória!",
                "mensagem_base_zap",
                "log_erro2",
                "whatsapp",
                true,
                true,
                [this](bool ARetendo) {
                    retendoNoGateway = ARetendo;
                    if (ARetendo)
                        gateway.Responder("POST", "/message/sendMedia/.*", [this](const TFakeGateway::TRequisicao&) {
                            ++retidosNoGateway;
                            while (retendoNoGateway)
                                QThread::msleep(5);
                            --retidosNoGateway;
                            return TFakeGateway::Json(201, R"({"key":{}})");
                        });
                },
                [this] { return int(retidosNoGateway); },
            };
        return {
            "mensagens_email",
            [] { AbrirPainelDeTeste(frmTelaPainelDeMensagensEmail); },
            [] { return frmTelaPainelDeMensagensEmail; },
            ContaDeEmailDeTeste,
            [](int AId, int ACliente, int) { return TFilaDeTeste::InsercaoEmail(AId, ACliente, "False"); },
            // The seconds field holds the wait before each e-mail, one less than its countdown.
            [](int ASegundos) { Filho<QLineEdit>(Email(), "Segundos").setText(QString::number(ASegundos - 1)); },
            [] { Email().UpdateTelaMensagensEmail(); },
            [] { Email().BotaoIniciarEnvioClick(); },
            GEnviandoEmail,
            [] {
                return QString("%1%2%3")
                    .arg(int(GEnviandoEmail))
                    .arg(int(Email().GClicouNoBotao))
                    .arg(int(Filho<QLineEdit>(Email(), "Segundos").isEnabled()));
            },
            "110",
            [] {
                return !GEnviandoEmail && !Email().GClicouNoBotao &&
                       Filho<QLineEdit>(Email(), "Segundos").isEnabled() &&
                       !Filho<QPushButton>(Email(), "BotaoIniciarEnvio").testAttribute(Qt::WA_SetCursor);
            },
            [this] { return DestinatariosDosEmails(servidor); },
            {{2, "joao@example.com,financeiro@example.com"}, {6, "carlos@example.com"}},
            [] { return &Filho<QTreeWidget>(Email(), "ListaMensagensExcluidas"); },
            [] { return &Filho<QTreeWidget>(Email(), "ListaMensagensFinalizadasComFalha"); },
            "Envio dos E-mails finalizado!",
            "Você já iniciou o Envio das Mensagens!",
            "O E-mail de cobrança que seria enviado para PEDRO SEM CONTATO com o número 3001 não será enviado, pois "
            "é apenas uma promissória!",
            "mensagem_base_email",
            "tentativa_de_envio",
            "email",
            false,
            false,
            [this](bool ARetendo) { servidor.Reter(ARetendo); },
            [this] { return servidor.Retidas(); },
        };
    }

    void Enfileirar(int AId, int ACliente, int ASegundos)
    {
        db.Executar(canal.insercao(AId, ACliente, ASegundos));
        canal.definirContagem(ASegundos);
    }
    // Presses "Iniciar o Envio" and serves the task's main-thread steps
    // until it has ended.
    void EnviarTudo()
    {
        canal.iniciar();
        AguardarFim();
    }
    void AguardarFim() { AguardarFimDoEnvio(canal.painel()); }
    QString Coluna(int AId, const QString& AColuna) { return ColunaDaFila(db, canal.fila, AId, AColuna); }

    std::atomic<bool> retendoNoGateway{false};
    std::atomic<int> retidosNoGateway{0};
    const TCanal canal = Canal();
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Channels, LacoDeEnvioTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& AInfo) {
                             return AInfo.param ? "Whatsapp" : "Email";
                         });

TEST_P(LacoDeEnvioTest, EmptyQueueEndsAtOnce)
{
    EnviarTudo();
    EXPECT_EQ(dialogos.Textos(), QStringList{canal.fim});
    EXPECT_EQ(janela.encerramentos, canal.encerraAoFim ? 1 : 0);
    EXPECT_EQ(relogio.segundos, 0);
    EXPECT_TRUE(canal.emRepouso());
}

TEST_P(LacoDeEnvioTest, PromissoryNoteIsMarkedStampedAndNeverSent)
{
    Enfileirar(1, 3, 1);
    Enfileirar(2, 6, 1);
    canal.recarregar();
    EnviarTudo();

    EXPECT_EQ(Coluna(1, "enviado"), "Promissoria");
    EXPECT_NE(Coluna(1, "tentativa_de_envio"), "");
    EXPECT_EQ(canal.entregas(), QStringList{canal.destinos[6]});
    if (EhWhatsapp()) {
        EXPECT_EQ(gateway.Requisicoes("POST", "/message/sendText/.*").size(), 3)
            << "text, line and survey of row 2 only";
    }
    EXPECT_EQ(dialogos.Textos(), (QStringList{canal.promissoria, canal.fim}));
    EXPECT_EQ(Painel().GMensagensEnviadas, 1);
    EXPECT_EQ(Legendas(canal.comFalha()), QStringList{"1"});
}

TEST_P(LacoDeEnvioTest, RowDeletedDuringItsCountdownIsSkipped)
{
    Enfileirar(1, 2, 5);
    Enfileirar(2, 6, 5);
    canal.recarregar();
    relogio.aCada = [&](int AS) {
        if (AS == 2)
            ExecutarComando("update " + canal.fila + " set enviado = 'Deletado' where id = 1");
    };
    EnviarTudo();

    EXPECT_EQ(relogio.segundos, 2 + 5);
    EXPECT_EQ(Coluna(1, "enviado"), "Deletado");
    EXPECT_EQ(Coluna(1, "tentativa_de_envio"), "");
    if (EhWhatsapp()) {
        EXPECT_EQ(Coluna(1, "tempo") + "," + Coluna(1, "tempo_mensagem_base"), "3,0");
    }
    EXPECT_EQ(canal.entregas(), QStringList{canal.destinos[6]});
    EXPECT_EQ(Coluna(2, "enviado"), "True");
    EXPECT_EQ(Legendas(canal.excluidas()), QStringList{"1"});
}

TEST_P(LacoDeEnvioTest, SecondStartIsRefused)
{
    Enfileirar(1, 6, 3);
    canal.recarregar();
    int tarefas = -1;
    relogio.aCada = [&](int AS) {
        if (AS == 1)
            NaJanela([&] {
                canal.iniciar();
                tarefas = Painel().TarefasAtivas();
            });
    };
    EnviarTudo();
    EXPECT_EQ(tarefas, 1);
    EXPECT_EQ(dialogos.Textos(), (QStringList{canal.jaIniciou, canal.fim}));
    EXPECT_EQ(canal.entregas(), QStringList{canal.destinos[6]});
    EXPECT_EQ(relogio.segundos, 3);
}

TEST_P(LacoDeEnvioTest, RestartNeverRunsBesideTheStoppedTask)
{
    struct TCaso {
        const char* nome;
        bool peloTimer;
    };
    for (const TCaso& caso : {TCaso{"restart at once", false}, TCaso{"restart by the timer", true}}) {
        SCOPED_TRACE(caso.nome);
        db.Executar("delete from " + canal.fila);
        Enfileirar(1, 2, 4);
        Enfileirar(2, 6, 4);
        canal.recarregar();
        janela.respostas = {false, false};
        relogio.segundos = 0;
        int tarefasNoReinicio = -1;
        QStringList estados;
        relogio.aCada = [&](int AS) {
            if (AS == 2)
                NaJanela([&] {
                    Painel().BotaoCancelarEnvioClick();
                    if (caso.peloTimer) {
                        Painel().Esperar->start();
                    } else {
                        canal.iniciar();
                        tarefasNoReinicio = Painel().TarefasAtivas();
                    }
                });
            // The stopped task's closing steps must leave the new run's flags alone.
            if (AS > 2)
                NaJanela([&] { estados << canal.bandeiras(); });
        };
        const qsizetype antes = canal.entregas().size();
        canal.iniciar();
        EsperarAte(
            [&] { return relogio.segundos >= 2 && Painel().TarefasAtivas() == 0 && !Painel().Esperar->isActive(); },
            "the restarted send to end");
        AguardarFim();

        if (!caso.peloTimer) {
            EXPECT_EQ(tarefasNoReinicio, 2) << "the new task waits for the stopped one";
        }
        const int segundos = canal.retomaAContagem ? 2 + 2 + 4 : 2 + 4 + 4;
        EXPECT_EQ(relogio.segundos, segundos);
        EXPECT_EQ(estados, QStringList(segundos - 2, canal.bandeirasEmEnvio));
        EXPECT_EQ(canal.entregas().mid(antes), (QStringList{canal.destinos[2], canal.destinos[6]}));
        EXPECT_TRUE(canal.emRepouso());
    }
    EXPECT_EQ(canal.entregas().size(), 4);
}

// A stop while a boleto is still on its way, and a start right after: the
// new task waits until the stopped one has let go of the row, so the row
// goes once and no two tasks run the queue together.
TEST_P(LacoDeEnvioTest, RestartWhileTheStoppedTaskIsStillSendingWaitsForIt)
{
    Enfileirar(1, 6, 1);
    Enfileirar(2, 2, 1);
    canal.recarregar();
    janela.respostas = {false, false};
    canal.reter(true);
    canal.iniciar();
    ASSERT_TRUE(EsperarAte([&] { return canal.retidos() == 1; }, "row 1's boleto to be held in flight"));
    Painel().BotaoCancelarEnvioClick();
    canal.iniciar();
    EXPECT_EQ(Painel().TarefasAtivas(), 2);

    // Long enough for a new task that did not wait to count row 1 down and send it too.
    const int segundos = relogio.segundos;
    QElapsedTimer espera;
    espera.start();
    while (espera.elapsed() < 500 && canal.retidos() == 1 && relogio.segundos == segundos)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(relogio.segundos, segundos) << "the new task counted down beside the stopped one";
    EXPECT_EQ(canal.retidos(), 1) << "row 1 was sent again while on its way";

    canal.reter(false);
    AguardarFim();
    EXPECT_EQ(canal.entregas(), (QStringList{canal.destinos[6], canal.destinos[2]}));
    EXPECT_EQ(Coluna(1, "enviado") + "," + Coluna(2, "enviado"), "True,True");
    EXPECT_EQ(dialogos.Textos(), QStringList{canal.fim});
    EXPECT_TRUE(canal.emRepouso());
}

// The e-mail's text and WhatsApp's survey are saved alike: the save stops
// the send and starts it again a second later, and the new text goes out.
TEST_P(LacoDeEnvioTest, BaseTextSavedDuringTheSendStopsItAndRestartsItASecondLater)
{
    Enfileirar(1, 2, 4);
    Enfileirar(2, 6, 4);
    canal.recarregar();
    const char* const item = EhWhatsapp() ? "Pesquisa1" : "OpcBoleto";
    const QString texto = EhWhatsapp() ? "Quer parar de receber? Responda 'NÃO'."
                                       : "MSG1=Prezado {nome_do_cliente}, texto 'novo'\nMSG3=Vence em "
                                         "{data_de_vencimento}";
    TGravacaoDaMensagemBase g;
    int tarefasAposReinicio = -1;
    relogio.aCada = [&](int AS) {
        if (AS == 2)
            NaJanela([&] {
                g = GravarMensagemBase(Painel().OptionsMensagemBase, item, texto, canal.enviando);
                tarefasAposReinicio = Painel().TarefasAtivas();
            });
    };
    EnviarTudo();

    EXPECT_FALSE(g.EnviandoAposSalvar) << "the save stops the send";
    EXPECT_TRUE(g.AbertoAposSalvar);
    EXPECT_GE(g.Milissegundos, 950) << "the restart comes a second later";
    EXPECT_EQ(tarefasAposReinicio, 2) << "the new task waits for the stopped one";
    EXPECT_EQ(relogio.segundos, canal.retomaAContagem ? 2 + 2 + 4 : 2 + 4 + 4);
    EXPECT_EQ(canal.entregas(), (QStringList{canal.destinos[2], canal.destinos[6]}));
    EXPECT_TRUE(canal.emRepouso());
    if (EhWhatsapp()) {
        EXPECT_EQ(db.Valor("select pesquisa from mensagem_pesquisa"), texto + "\r\n");
        QStringList pesquisas;
        for (const auto& req : gateway.Requisicoes("POST", "/message/sendText/.*"))
            if (req.Json["text"].toString().startsWith("Quer parar"))
                pesquisas << req.Json["number"].toString();
        EXPECT_EQ(pesquisas, (QStringList{canal.destinos[2], canal.destinos[6]}))
            << "both customers get the new survey";
        EXPECT_EQ(janela.encerramentos, 1);
    } else {
        const QList<TMensagemRecebida> recebidas = servidor.Recebidas();
        ASSERT_EQ(recebidas.size(), 2);
        EXPECT_TRUE(recebidas[0].Partes[0].Texto.contains(
            "<p>Prezado JOÃO D'ÁVILA, texto 'novo'</p>\r\n<p>Vence em 01/01/2030</p>"))
            << recebidas[0].Partes[0].Texto.toStdString();
        EXPECT_TRUE(recebidas[1].Partes[0].Texto.contains("Prezado CARLOS O'NEIL, texto 'novo'"));
    }
}

TEST_P(LacoDeEnvioTest, FailingTaskShowsTheErrorAndLeavesThePanelAtRest)
{
    Enfileirar(1, 6, 1);
    canal.recarregar();
    db.Executar("drop table " + canal.tabelaDaMensagemBase);
    EnviarTudo();
    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_EQ(dialogos.Caixas().first().tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_TRUE(dialogos.Caixas().first().texto.contains(canal.tabelaDaMensagemBase, Qt::CaseInsensitive));
    EXPECT_EQ(Coluna(1, "enviado"), "False");
    EXPECT_TRUE(canal.emRepouso());
    EXPECT_EQ(janela.encerramentos, 0);

    // A start whose own refresh fails leaves nothing looking busy either.
    db.Executar("alter table " + canal.fila + " drop " + canal.colunaDaFila);
    EXPECT_THROW(canal.iniciar(), TErro);
    EXPECT_TRUE(canal.emRepouso());
    EXPECT_EQ(Painel().TarefasAtivas(), 0);
}

TEST_P(LacoDeEnvioTest, ShutdownDuringTheCountdownStopsTheLoopBeforeThePanelGoes)
{
    Enfileirar(1, 6, 1000);
    canal.recarregar();
    relogio.atrasoRealMs = 5;
    canal.iniciar();
    ASSERT_TRUE(EsperarAte([&] { return relogio.segundos >= 3; }, "three seconds of countdown"));
    // The task waits on the main thread for its next second's display, so
    // at most that second is counted once the shutdown has begun.
    const int antes = relogio.segundos;
    EncerrarPaineis();
    EXPECT_EQ(canal.painel(), nullptr);
    const int segundos = relogio.segundos;
    EXPECT_LE(segundos, antes + 1) << "the countdown ends at the shutdown";
    QThread::msleep(50);
    QApplication::processEvents();
    EXPECT_EQ(relogio.segundos, segundos) << "no task runs after the panel is gone";
    EXPECT_FALSE(canal.enviando);
    EXPECT_EQ(Coluna(1, "enviado"), "False");
    EXPECT_TRUE(canal.entregas().isEmpty());
    EXPECT_FALSE(QFile::exists(TPosseDoCanal::ArquivoDeTrava(canal.trava)));
}

// The database goes while the run counts down, or once a step has reached
// the gateway or the mail server and before it is recorded: the run stops
// with the error, nothing goes while the database stays away, and once it is
// back the next start sends only what never went.
TEST_P(LacoDeEnvioTest, DatabaseGoneMidSendShowsTheErrorAndTheNextStartSendsNothingTwice)
{
    enum class TQuando { Contagem, Texto, Entrega };
    struct TCaso {
        const char* nome;
        TQuando quando;
    };
    QList<TCaso> casos = {{"during the countdown", TQuando::Contagem},
                          {"while the boleto or the e-mail is on its way", TQuando::Entrega}};
    if (EhWhatsapp())
        casos << TCaso{"while the text goes out", TQuando::Texto};
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EncerrarPaineis();
        TBancoPeloServidor remoto;
        if (!remoto.Disponivel())
            GTEST_SKIP() << remoto.Motivo().toStdString();
        TfrmTelaConexao& banco = remoto.Conexao();
        banco.ExecutarComando(canal.conta);
        banco.ExecutarComando(canal.insercao(1, 6, 4));
        canal.abrir();
        canal.definirContagem(4);
        dialogos.Limpar();
        relogio.segundos = 0;
        relogio.aCada = [&](int AS) {
            if (AS == 2 && caso.quando == TQuando::Contagem)
                remoto.Rede().Interromper();
        };
        gateway.Responder("POST", "/message/sendText/.*", [&](const TFakeGateway::TRequisicao&) {
            if (caso.quando == TQuando::Texto)
                remoto.Rede().Interromper();
            return TFakeGateway::Json(201, R"({"key":{}})");
        });
        const QStringList entregasAntes = canal.entregas();
        const qsizetype textosAntes = gateway.Requisicoes("POST", "/message/sendText/.*").size();
        canal.reter(caso.quando == TQuando::Entrega);
        canal.iniciar();
        if (caso.quando == TQuando::Entrega) {
            ASSERT_TRUE(EsperarAte([&] { return canal.retidos() == 1; }, "the delivery to be on its way"));
            remoto.Rede().Interromper();
            canal.reter(false);
        }
        AguardarFim();

        const auto caixas = dialogos.Caixas();
        ASSERT_EQ(caixas.size(), 1) << dialogos.Textos().join(" / ").toStdString();
        EXPECT_EQ(caixas.first().tipo, TDialogosRoteirizados::TTipo::Erro);
        EXPECT_TRUE(caixas.first().texto.contains("connection")) << caixas.first().texto.toStdString();
        // At rest: the next start is not refused.
        EXPECT_EQ(Painel().TarefasAtivas(), 0);
        EXPECT_TRUE(canal.emRepouso());
        EXPECT_FALSE(QFile::exists(TPosseDoCanal::ArquivoDeTrava(canal.trava)));
        EXPECT_EQ(janela.encerramentos, 0);

        // Started again while the database is still away: nothing goes.
        dialogos.Limpar();
        const qsizetype pedidos = gateway.Requisicoes().size();
        const qsizetype recebidos = servidor.Recebidas().size();
        // The button's handler shows what the start raises.
        Protegido([&] { canal.iniciar(); });
        AguardarFim();
        ASSERT_EQ(dialogos.Caixas().size(), 1) << dialogos.Textos().join(" / ").toStdString();
        EXPECT_EQ(dialogos.Caixas().first().tipo, TDialogosRoteirizados::TTipo::Erro);
        EXPECT_EQ(gateway.Requisicoes().size(), pedidos);
        EXPECT_EQ(servidor.Recebidas().size(), recebidos);
        EXPECT_TRUE(canal.emRepouso());

        // The server is back: the next statement opens the connection again.
        remoto.Rede().Restaurar();
        dialogos.Limpar();
        gateway.Responder("POST", "/message/sendText/.*", TFakeGateway::Json(201, R"({"key":{}})"));
        relogio.aCada = nullptr;
        EnviarTudo();
        EXPECT_EQ(dialogos.Textos(), QStringList{canal.fim});
        EXPECT_EQ(canal.entregas().mid(entregasAntes.size()), QStringList{canal.destinos[6]}) << "once in all";
        if (EhWhatsapp()) {
            EXPECT_EQ(gateway.Requisicoes("POST", "/message/sendText/.*").size() - textosAntes, 3)
                << "the text, the typeable line and the survey, once each";
        }
        EXPECT_EQ(banco
                      .QryResult("select enviado || ' ' || iif(tentativa_de_envio is null, '-', 'stamped') as linha "
                                 "from " +
                                 canal.fila + " where id = 1")
                      .FieldByName("LINHA"),
                  "True stamped");
        EXPECT_EQ(janela.encerramentos, canal.encerraAoFim ? 1 : 0);
        janela.encerramentos = 0;
        EncerrarPaineis();
    }
}
