/*
 * Tests that each channel's send loop reserves its account table (numero_zap or email_zap) on a
 * shared Firebird database, as seen from a second connection, outro, playing another computer. The
 * fixture wires the panels to that database, a fake SMTP server, a fake gateway and a virtual
 * clock. Each test drives a channel through the TCanal functions built by Canais(), then waits
 * with AguardarContagem and AguardarFim. The tests cover holding the reservation while running,
 * refusing a start when outro holds it, saving an account during a send, a reservation dropped by
 * the server, and giving the channel back before the end box.
 */
#include "channels/TelaEditarInformacoes.h"
#include "data/TelaConexao.h"
#include "dispatch/envio/JanelaDoEnvio.h"
#include "dispatch/envio/LacoDeEnvioBancoPeloServidor.h"
#include "dispatch/paineis/PaineisAbertos.h"
#include "dispatch/paineis/PainelDeTeste.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "fakes/ServidorSmtpDeTeste.h"
#include "platform/Caminhos.h"
#include "platform/ReservaDeTabela.h"
#include "platform/Smtp.h"
#include "support/DialogosRoteirizados.h"
#include "support/Esperar.h"
#include "support/FilhosDaJanela.h"
#include "support/GatewayDeTeste.h"
#include "support/ImpressaoQt.h"
#include "support/RelogioVirtual.h"
#include "support/ReservaLivre.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <source_location>

namespace {

// The first WhatsApp message waits its countdown like the others.
class TJanelaSemPergunta : public IJanelaDoEnvio {
public:
    bool GetPrimeiroEnvio() const override { return false; }
    void SetPrimeiroEnvio(bool) override {}
    // Any confirmation the loop asks for is answered no.
    bool Confirmou(const QString&, const QString&) override { return false; }
    // Does nothing, so the end of the WhatsApp queue does not close the test process.
    void EncerrarAplicacao() override {}
};

// One send channel as these tests drive it.
struct TCanal {
    const char* nome;
    QString tabela;
    // Names the lock file.
    QString arquivo;
    // The box text shown when a start is refused because the table is already reserved elsewhere.
    QString recusa;
    // The end-of-queue box.
    QString fim;
    // Row 1 as the loop leaves it: status and what the countdown stores.
    QString consultaDaLinha;
    // Queues pending row 1 whose countdown lasts about ASegundos.
    std::function<void(int ASegundos)> enfileirar;
    // Starts the loop as the panel's own control does.
    std::function<void()> iniciar;
    // Cancels the run through the panel's cancel button.
    std::function<void()> parar;
    // The panel's active task count: zero means its loop has ended.
    std::function<int()> tarefas;
    // What reached the customers: boletos sent on WhatsApp, e-mails received.
    std::function<int()> entregas;
};

// This computer runs the panels on a database of the Firebird server;
// another computer reaches the same database on a connection of its own.
class ChannelReservationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test needs the server database, so without it the whole fixture is skipped with
        // the reason it gives.
        if (!remoto.Disponivel())
            GTEST_SKIP() << remoto.Motivo().toStdString();
        // The e-mail template is written under this temporary folder, which is set as the
        // executable's folder.
        DefinirPastaDoExecutavel(pasta.path());
        dtmUtils = &utils;
        InstalarJanelaDoEnvio(&janela);
        servidorAnterior = ServidorSmtp();
        DefinirServidorSmtp(smtp.Endereco());
        QDir(pasta.path()).mkpath("templates");
        // The template carries only {Msg1}, so the body an e-mail gets is its first message text.
        QFile modelo(QDir(pasta.path()).filePath("templates/Email.html"));
        ASSERT_TRUE(modelo.open(QIODevice::WriteOnly));
        modelo.write("<p>{Msg1}</p>\n");
        modelo.close();
        // One account row per channel: these are the tables the loops reserve, and they must exist
        // for a send to start.
        Banco().ExecutarComando("insert into numero_zap values ('62999990000', '1234')");
        Banco().ExecutarComando("insert into email_zap (email, senha, titulo, sub_titulo) values "
                                "('cobranca@empresa.com.br', 'senha', 'Comércio', 'Seu boleto')");
        GatewayAceitaTudo(gateway);
        // outro copies every connection parameter of remoto, with the port forced to 3050. That
        // makes it a separate connection to the same database, not a share of the panels'
        // connection.
        for (const QString& p : remoto.Conexao().Banco.Params())
            outro.SetParam(p.section('=', 0, 0), p.section('=', 1));
        outro.SetParam("Port", "3050");
        relogio.atrasoRealMs = 2;
    }
    void TearDown() override
    {
        // Panels are closed and pending events processed before the SMTP server and send window
        // are put back.
        EncerrarPaineis();
        QApplication::processEvents();
        DefinirServidorSmtp(servidorAnterior);
        InstalarJanelaDoEnvio(nullptr);
        dtmUtils = nullptr;
    }

    TfrmTelaConexao& Banco() { return remoto.Conexao(); }
    // First column of the first row. It is an empty string when the query returns no row, since
    // value() falls back to a default.
    QString Valor(const QString& ASql) { return Banco().QryResult(ASql).Linhas().value(0).value(0); }

    TfrmTelaPainelDeMensagensWhatsapp& Zap()
    {
        // The panel is opened on first use and reused by every later call in the same test.
        if (!frmTelaPainelDeMensagensWhatsapp)
            AbrirPainelDeTeste(frmTelaPainelDeMensagensWhatsapp);
        return *frmTelaPainelDeMensagensWhatsapp;
    }
    TfrmTelaPainelDeMensagensEmail& Email()
    {
        if (!frmTelaPainelDeMensagensEmail)
            AbrirPainelDeTeste(frmTelaPainelDeMensagensEmail);
        return *frmTelaPainelDeMensagensEmail;
    }

    QList<TCanal> Canais()
    {
        return {
            {"WhatsApp", "numero_zap", "whatsapp",
             "Outro computador (ou outra cópia do programa) já está enviando as mensagens do Whatsapp deste banco de "
             "dados!\r\nEste envio só poderá ser iniciado quando aquele terminar.",
             "Envio das Mensagens via Whatsapp finalizado!",
             "select enviado || ' ' || tempo || ' ' || tempo_mensagem_base from mensagens_zap where id = 1",
             [this](int AS) {
                 // The WhatsApp countdown length is part of the inserted row itself.
                 Banco().ExecutarComando(TFilaDeTeste::InsercaoZap(1, 2, "False", AS));
                 // The panel reloads so that its list names the new row before a start.
                 Zap().updateTelaMensagensWhatsapp();
             },
             [this] { Zap().IniciarContadores(); }, [this] { Zap().BotaoCancelarEnvioClick(); },
             [this] { return Zap().TarefasAtivas(); },
             [this] { return int(gateway.Requisicoes("POST", "/message/sendMedia/.*").size()); }},
            {"e-mail", "email_zap", "email",
             "Outro computador (ou outra cópia do programa) já está enviando os E-mails deste banco de dados!\r\n"
             "Este envio só poderá ser iniciado quando aquele terminar.",
             "Envio dos E-mails finalizado!",
             "select enviado || ' ' || coalesce(tentativa_de_envio, '-') from mensagens_email where id = 1",
             [this](int AS) {
                 Banco().ExecutarComando(TFilaDeTeste::InsercaoEmail(1, 2, "False"));
                 // The e-mail countdown is not stored with the row but read from the panel's
                 // Segundos field at start.
                 Filho<QLineEdit>(Email(), "Segundos").setText(QString::number(AS));
                 Email().UpdateTelaMensagensEmail();
             },
             [this] { Email().BotaoIniciarEnvioClick(); }, [this] { Email().BotaoCancelarEnvioClick(); },
             [this] { return Email().TarefasAtivas(); }, [this] { return int(smtp.Recebidas().size()); }},
        };
    }

    // The server ends the reservation's connection (an administrator, or a
    // connection it judged dead), while this program's own goes on.
    void DerrubarReserva()
    {
        // The reservation's connection is found as one whose writable transaction has a lock
        // timeout of 0. Deleting its mon$attachments row makes Firebird disconnect it, and
        // current_connection is excluded so outro stays connected.
        outro.Executar("delete from mon$attachments where mon$attachment_id in (select mon$attachment_id from "
                       "mon$transactions where mon$lock_timeout = 0 and mon$read_only = 0) "
                       "and mon$attachment_id <> current_connection");
    }
    static QString ReservaCaiu(const TCanal& ACanal)
    {
        // Names the channel by its table: numero_zap gives the WhatsApp wording, any other table
        // the e-mail wording.
        return QString("A conexão com o banco de dados que reservava este envio caiu. Para que nenhuma mensagem saia "
                       "duas vezes, o programa parou de enviar %1.\r\nInicie o envio novamente.")
            .arg(ACanal.tabela == "numero_zap" ? "as mensagens do Whatsapp" : "os E-mails");
    }

    void AguardarContagem(int ASegundos, std::source_location ALocal = std::source_location::current())
    {
        // The target is relative to the clock's current count. Starting at 5 with ASegundos 2, it
        // waits until 7, so it still works after a test resets relogio.segundos.
        const int alvo = relogio.segundos + ASegundos;
        EsperarAte([&] { return relogio.segundos >= alvo; }, "the countdown's seconds", PrazoDeEspera, ALocal);
    }
    void AguardarFim(const TCanal& ACanal, std::source_location ALocal = std::source_location::current())
    {
        const auto parado = [&] { return ACanal.tarefas() == 0; };
        // A loop that has not ended within 30 seconds is cancelled and waited on again. This keeps
        // a stuck run from spilling its task into the next channel or test.
        if (!EsperarAte(parado, "the loop to end by itself", std::chrono::seconds(30), ALocal)) {
            ACanal.parar();
            EsperarAte(parado, "the loop to stop once told to", PrazoDeEspera, ALocal);
        }
        // Lets the main thread handle what the ended task left queued before the test checks it.
        QApplication::processEvents();
    }

    // The connection the panels run on.
    TBancoPeloServidor remoto;
    // The other computer's connection, used to probe, take or drop reservations.
    TBancoDeDados outro;
    QTemporaryDir pasta;
    TdtmUtils utils;
    TDialogosRoteirizados dialogos;
    TGatewayDeTeste gateway;
    TServidorSmtpDeTeste smtp;
    TServidorSmtp servidorAnterior;
    TJanelaSemPergunta janela;
    TRelogioVirtual relogio;
};

} // namespace

TEST_F(ChannelReservationTest, LoopHoldsItsAccountTableFromItsStartUntilItHasStopped)
{
    for (const TCanal& canal : Canais()) {
        SCOPED_TRACE(canal.nome);
        // 100000 seconds keeps the countdown from ending during the test, so any send only happens
        // if the test lets it.
        canal.enfileirar(100000);
        ASSERT_TRUE(ReservaLivre(outro, canal.tabela));

        canal.iniciar();
        AguardarContagem(2);
        // By the second virtual second the loop is surely past its start and holding the table.
        EXPECT_FALSE(ReservaLivre(outro, canal.tabela)) << "held while counting down";
        canal.parar();
        AguardarFim(canal);
        EXPECT_TRUE(ReservaLivre(outro, canal.tabela)) << "given back once the loop has stopped";

        // Stopped and started again here: held again.
        canal.iniciar();
        AguardarContagem(2);
        EXPECT_FALSE(ReservaLivre(outro, canal.tabela));
        canal.parar();
        AguardarFim(canal);
        EXPECT_TRUE(ReservaLivre(outro, canal.tabela));
        // Both runs were cancelled mid-countdown, so nothing was sent and no box appeared.
        EXPECT_EQ(canal.entregas(), 0);
        EXPECT_TRUE(dialogos.Textos().isEmpty()) << dialogos.Textos().join(" / ").toStdString();
    }
}

TEST_F(ChannelReservationTest, StartWhileAnotherComputerSendsIsRefusedAndDoesNothing)
{
    for (const TCanal& canal : Canais()) {
        SCOPED_TRACE(canal.nome);
        dialogos.Limpar();
        canal.enfileirar(3);
        const QString intacta = Valor(canal.consultaDaLinha);
        // outro holds the table for as long as laFora lives.
        std::shared_ptr<TReservaDeTabela> laFora = outro.Reservar(canal.tabela);

        QElapsedTimer tempo;
        tempo.start();
        canal.iniciar();
        // The refusal must not wait on the held lock, so a start taking two seconds or more counts
        // as a failure.
        EXPECT_LT(tempo.elapsed(), 2000) << "refused at once";
        EXPECT_EQ(dialogos.Textos(), QStringList{canal.recusa});
        EXPECT_EQ(canal.tarefas(), 0);
        QApplication::processEvents();
        EXPECT_EQ(relogio.segundos, 0) << "nothing counted down";
        EXPECT_EQ(canal.entregas(), 0);
        EXPECT_EQ(Valor(canal.consultaDaLinha), intacta) << "nothing written";
        // Neither channel's sending flag is left set by the refused start.
        EXPECT_FALSE(GEnviandoWhatsapp || GEnviandoEmail);
        EXPECT_FALSE(QFile::exists(TPosseDoCanal::ArquivoDeTrava(canal.arquivo))) << "the lock file is not left behind";

        // That send has ended: this one goes, once.
        dialogos.Limpar();
        // Releasing outro's reservation is all the next start needs.
        laFora.reset();
        canal.iniciar();
        AguardarFim(canal);
        EXPECT_EQ(canal.entregas(), 1);
        EXPECT_TRUE(Valor(canal.consultaDaLinha).startsWith("True")) << Valor(canal.consultaDaLinha).toStdString();
        // Reset so that the next channel's "nothing counted down" check starts from zero.
        relogio.segundos = 0;
        EXPECT_TRUE(ReservaLivre(outro, canal.tabela));
    }
}

TEST_F(ChannelReservationTest, AccountSavedDuringTheSendGoesThroughThisComputersReservation)
{
    // Canais() lists WhatsApp first.
    const TCanal whatsapp = Canais().first();
    whatsapp.enfileirar(100000);
    whatsapp.iniciar();
    AguardarContagem(1);

    // Saved here while this computer's loop holds the table: no wait, and
    // the table stays held.
    TfrmTelaEditarInformacoes tela;
    tela.show();
    Filho<QLineEdit>(tela, "NumeroDeTelefone").setText("62911112222");
    Filho<QLineEdit>(tela, "Senha").setText("777");
    QElapsedTimer tempo;
    tempo.start();
    Filho<QPushButton>(tela, "BotaoSalvar").click();
    EXPECT_LT(tempo.elapsed(), 2000);
    EXPECT_FALSE(tela.isVisible());
    EXPECT_TRUE(dialogos.Textos().isEmpty()) << dialogos.Textos().join(" / ").toStdString();
    // Read through outro, so the new account must already be committed where another connection
    // can see it.
    EXPECT_EQ(
        outro.Consultar("select numero_de_telefone || '/' || senha as conta from numero_zap").FieldByName("CONTA"),
        "62911112222/777");
    // The save went through the loop's own reservation, which is still in force.
    EXPECT_FALSE(ReservaLivre(outro, "numero_zap"));
    EXPECT_EQ(Zap().TarefasAtivas(), 1) << "the loop goes on";
    whatsapp.parar();
    AguardarFim(whatsapp);

    // Saved here while another computer's loop holds it: refused at once,
    // the dialog stays open and nothing is saved.
    const std::shared_ptr<TReservaDeTabela> laFora = outro.Reservar("numero_zap");
    TfrmTelaEditarInformacoes outraTela;
    outraTela.show();
    Filho<QLineEdit>(outraTela, "Senha").setText("888");
    tempo.restart();
    Filho<QPushButton>(outraTela, "BotaoSalvar").click();
    EXPECT_LT(tempo.elapsed(), 2000);
    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_EQ(dialogos.Caixas().first().tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_TRUE(dialogos.Textos().first().startsWith("Estes dados estão reservados por um envio de mensagens"));
    EXPECT_TRUE(outraTela.isVisible());
    // The password is still the 777 saved earlier, not 888.
    EXPECT_EQ(Valor("select senha from numero_zap"), "777");
}

TEST_F(ChannelReservationTest, LoopWhoseReservationTheServerDroppedStopsBeforeSending)
{
    const TCanal whatsapp = Canais().first();
    whatsapp.enfileirar(100000);
    whatsapp.iniciar();
    AguardarContagem(1);

    DerrubarReserva();
    // The drop is checked from outro before the loop notices it.
    EXPECT_TRUE(ReservaLivre(outro, "numero_zap")) << "another computer could start now";
    AguardarFim(whatsapp);

    ASSERT_EQ(dialogos.Caixas().size(), 1) << dialogos.Textos().join(" / ").toStdString();
    EXPECT_EQ(dialogos.Caixas().first().tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_EQ(dialogos.Textos().first(), ReservaCaiu(whatsapp));
    EXPECT_EQ(whatsapp.entregas(), 0);
    // Stopped before sending, so row 1 is still pending.
    EXPECT_TRUE(Valor(whatsapp.consultaDaLinha).startsWith("False"));
    EXPECT_FALSE(GEnviandoWhatsapp);
    EXPECT_FALSE(Zap().GClicouNoBotao) << "at rest: the next start is not refused by this panel";
}

// The reservation ended on the server while the run was under way: the send
// stops at its very next request, not at the next periodic check, since
// another computer may be sending the same rows by then.
TEST_F(ChannelReservationTest, ReservationDroppedByTheServerStopsTheSendBeforeItsNextRequest)
{
    struct TCaso {
        const char* nome;
        // Index into canais: 0 is WhatsApp, 1 is e-mail.
        int canal;
        // Where the reservation is dropped: during the countdown, or while
        // the gateway takes the collection text.
        bool aoReceberOTexto;
        // What row 1 shows afterwards: its enviado value, then status_telcel1 for WhatsApp or
        // tentativa_de_envio for e-mail, with "-" for null.
        QString linhaDepois;
    };
    const QList<TCanal> canais = Canais();
    for (const TCaso& caso : {TCaso{"WhatsApp, in the countdown", 0, false, "False -"},
                              TCaso{"WhatsApp, as the text reaches the gateway", 0, true, "False Texto"},
                              TCaso{"e-mail, in the countdown", 1, false, "False -"}}) {
        SCOPED_TRACE(caso.nome);
        const TCanal& canal = canais[caso.canal];
        // Each case starts from an empty queue, so the single-row reads below see only this case's
        // row.
        Banco().ExecutarComando(caso.canal == 0 ? "delete from mensagens_zap" : "delete from mensagens_email");
        dialogos.Limpar();
        GatewayAceitaTudo(gateway);
        relogio.segundos = 0;
        relogio.aCada = [&](int AS) {
            // Dropping at second 1 falls inside the 2-second countdown queued below.
            if (AS == 1 && !caso.aoReceberOTexto)
                DerrubarReserva();
        };
        std::atomic<int> textos{0};
        // Only the first text request drops the reservation. The gateway still answers 201, so the
        // text counts as delivered and the stop must come from the reservation check.
        gateway.Responder("POST", "/message/sendText/.*", [&](const TFakeGateway::TRequisicao&) {
            if (++textos == 1 && caso.aoReceberOTexto)
                DerrubarReserva();
            return TFakeGateway::Json(201, R"({"key":{}})");
        });
        // With a zero countdown the loop reaches the gateway at once; otherwise it still has
        // second 1 to count.
        canal.enfileirar(caso.aoReceberOTexto ? 0 : 2);
        // Requests made before the start, such as the ones the enfileirar step may trigger, are
        // left out of the count below.
        const qsizetype pedidos = gateway.Requisicoes("POST", ".*").size();

        canal.iniciar();
        AguardarFim(canal);
        relogio.aCada = nullptr;

        EXPECT_EQ(dialogos.Textos(), QStringList{ReservaCaiu(canal)});
        EXPECT_EQ(canal.entregas(), 0);
        // When the drop happens at the text, the two requests are the number check and the text. A
        // drop in the countdown leaves no request at all.
        EXPECT_EQ(gateway.Requisicoes("POST", ".*").size() - pedidos, caso.aoReceberOTexto ? 2 : 0)
            << "the number check and the text, then nothing";
        const QString linha = Valor(
            caso.canal == 0 ? "select enviado || ' ' || coalesce(status_telcel1, '-') from mensagens_zap"
                            : "select enviado || ' ' || coalesce(tentativa_de_envio, '-') from mensagens_email");
        EXPECT_EQ(linha, caso.linhaDepois) << "pending, with what reached the customer";
        EXPECT_FALSE(GEnviandoWhatsapp || GEnviandoEmail);
    }
}

TEST_F(ChannelReservationTest, ChannelIsGivenBackBeforeTheEndBoxIsShown)
{
    for (const TCanal& canal : Canais()) {
        SCOPED_TRACE(canal.nome);
        dialogos.Limpar();
        canal.enfileirar(0);
        // What another computer, and another copy here, would find while the
        // operator has not yet closed the box.
        bool reservaLivre = false;
        bool travaLivre = false;
        // Runs while each box is on screen. Only the end-of-queue box is probed, to see what other
        // users would find before the operator closes it.
        dialogos.aoMostrar = [&](const TDialogosRoteirizados::TCaixa& ACaixa) {
            if (ACaixa.texto != canal.fim)
                return;
            reservaLivre = ReservaLivre(outro, canal.tabela);
            travaLivre = !QFile::exists(TPosseDoCanal::ArquivoDeTrava(canal.arquivo));
        };
        canal.iniciar();
        AguardarFim(canal);
        dialogos.aoMostrar = nullptr;

        EXPECT_EQ(dialogos.Textos(), QStringList{canal.fim});
        // With a zero countdown the row is delivered before the end box appears.
        EXPECT_EQ(canal.entregas(), 1);
        EXPECT_TRUE(reservaLivre) << "another computer may send, and the account be saved, while the box is open";
        EXPECT_TRUE(travaLivre) << "so may another copy of this installation";
    }
}
