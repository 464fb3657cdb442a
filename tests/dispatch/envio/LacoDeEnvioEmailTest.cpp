/*
 * Tests the e-mail send loop's panel against a local SMTP test server, each test over a fresh
 * database. The fixture points the SMTP address at that server and writes the account and template
 * before the base opens the panel. Each test fills the queue and sets the seconds field, then
 * starts the send. During the countdown it can act through the virtual clock's per-second
 * callback, reaching widgets on the main thread through NaJanela. Afterwards it checks the queue
 * columns, the recorded boxes, what the server received and whether the panel is back at rest.
 */
#include "dispatch/envio/LacoDeEnvioDeTeste.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "fakes/ServidorSmtpDeTeste.h"
#include "platform/Smtp.h"
#include "support/Esperar.h"
#include "support/FilhosDaJanela.h"
#include "support/ImpressaoQt.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The box texts the loop shows, compared whole or by prefix; EnvioInterrompido is the tail that
// marks a run stopped by a server failure, and it must be absent when only one row failed.
const QString Fim = "Envio dos E-mails finalizado!";
const QString JaIniciou = "Você já iniciou o Envio das Mensagens!";
const QString ErroDeEnvio = "Erro ao Enviar E-mail: ";
const QString EnvioInterrompido = "O envio dos e-mails foi interrompido. As mensagens ainda não enviadas continuam "
                                  "pendentes e saem quando o envio for iniciado novamente.";

// The shared loop fixture bound to the e-mail panel and its form variable, adding the SMTP server
// the loop sends through.
class LacoDeEnvioEmailTest : public TLacoDeEnvioDeTeste<TfrmTelaPainelDeMensagensEmail, frmTelaPainelDeMensagensEmail> {
protected:
    // Order matters: the previous SMTP address is saved before being replaced, and the account and
    // template exist before the base SetUp opens the panel over the database.
    void SetUp() override
    {
        servidorAnterior = ServidorSmtp();
        DefinirServidorSmtp(servidor.Endereco());
        PrepararContaDeEmail(db);
        TLacoDeEnvioDeTeste::SetUp();
    }
    void TearDown() override
    {
        // The base closes the panels and flushes posted boxes first, so no send is still running
        // when the previous SMTP address comes back.
        TLacoDeEnvioDeTeste::TearDown();
        DefinirServidorSmtp(servidorAnterior);
    }
    QString TabelaDaFila() const override { return "mensagens_email"; }
    void Recarregar() override { Email().UpdateTelaMensagensEmail(); }
    void Iniciar() override { Email().BotaoIniciarEnvioClick(); }

    TfrmTelaPainelDeMensagensEmail& Email() { return *frmTelaPainelDeMensagensEmail; }

    // The envelope recipients of each e-mail the server received, in order.
    QStringList Entregas() { return DestinatariosDosEmails(servidor); }
    // At rest means no send flagged, the start click cleared, the seconds field unlocked again and
    // no cursor of its own left set on the start button.
    bool EmRepouso()
    {
        return !GEnviandoEmail && !Email().GClicouNoBotao && Filho<QLineEdit>(Email(), "Segundos").isEnabled() &&
               !Filho<QPushButton>(Email(), "BotaoIniciarEnvio").testAttribute(Qt::WA_SetCursor);
    }

    // Receives every e-mail of the test unless a test points the loop at another server.
    TServidorSmtpDeTeste servidor;
    TServidorSmtp servidorAnterior;
};

} // namespace

TEST_F(LacoDeEnvioEmailTest, SendsPendingRowsInIdOrderAfterTheCountdown)
{
    // Inserted out of id order with row 3 already sent, so the loop must sort by id and skip row
    // 3.
    fila.Email(2, 6, "False");
    fila.Email(1, 2, "False");
    fila.Email(3, 1, "True");
    // A field of "2" gives each row a three-second countdown, shown as 00:02, 00:01, 00:00.
    Filho<QLineEdit>(Email(), "Segundos").setText("2");
    Email().UpdateTelaMensagensEmail();
    QStringList visto;
    // Runs once per counted second on the task's side; each snapshot is first row id, its time
    // left, the total time and whether the seconds field is enabled (0 or 1).
    relogio.aCada = [&](int) {
        NaJanela([&] {
            const QTreeWidgetItem* item = Filho<QTreeWidget>(Email(), "ListaMensagensEmail").topLevelItem(0);
            visto << QString("%1|%2|%3|%4")
                         .arg(item->text(0), item->text(4), Filho<QLabel>(Email(), "TempoTotal").text())
                         .arg(Filho<QLineEdit>(Email(), "Segundos").isEnabled());
        });
    };
    EnviarTudo();

    // The total is the sum of the waits still shown: 00:04 is row 1's 2 seconds plus row 2's 2,
    // falling to 00:02 once row 1 is gone.
    EXPECT_EQ(visto, (QStringList{
                         "1|00:02 segundos|00:04 segundos|0",
                         "1|00:01 segundos|00:03 segundos|0",
                         "1|00:00 segundos|00:02 segundos|0",
                         "2|00:02 segundos|00:02 segundos|0",
                         "2|00:01 segundos|00:01 segundos|0",
                         "2|00:00 segundos|00:00 segundos|0",
                     }));
    // Each to its own customer, greeted by name, with its own document's boleto.
    const QList<TMensagemRecebida> recebidas = servidor.Recebidas();
    ASSERT_EQ(recebidas.size(), 2);
    // Row 1's customer has two addresses, and both are envelope recipients of one e-mail.
    EXPECT_EQ(recebidas[0].DestinatariosEnvelope, (QStringList{"joao@example.com", "financeiro@example.com"}));
    EXPECT_EQ(recebidas[1].DestinatariosEnvelope, QStringList{"carlos@example.com"});
    const QStringList saudacoes{"Olá JOÃO D'ÁVILA", "Olá CARLOS O'NEIL"};
    const QStringList linhas{LinhaDigitavelDaAmostra("2001"), LinhaDigitavelDaAmostra("6001")};
    const QStringList pdfs{"JOÃO D'ÁVILA CONCEIÇÃO.pdf", "CARLOS O'NEIL.pdf"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recebidas[i].Login, "cobranca@empresa.com.br");
        EXPECT_TRUE(recebidas[i].Tls);
        // Each e-mail has exactly two parts: the HTML text from the template, then the boleto PDF
        // named after the customer.
        ASSERT_EQ(recebidas[i].Partes.size(), 2);
        EXPECT_TRUE(recebidas[i].Partes[0].Texto.contains(saudacoes[i])) << recebidas[i].Partes[0].Texto.toStdString();
        EXPECT_TRUE(recebidas[i].Partes[0].Texto.contains(linhas[i]));
        EXPECT_EQ(recebidas[i].Partes[1].NomeDoArquivo, pdfs[i]);
        EXPECT_TRUE(recebidas[i].Partes[1].Conteudo.startsWith("%PDF"));
    }

    // Each sent row is stamped in the "yyyy-MM-dd HH:mm:ss" form within a minute of now; row 3,
    // sent before, keeps no stamp.
    for (int id : {1, 2}) {
        EXPECT_EQ(Coluna(id, "enviado"), "True");
        const QDateTime quando = QDateTime::fromString(Coluna(id, "tentativa_de_envio"), "yyyy-MM-dd HH:mm:ss");
        EXPECT_TRUE(quando.isValid());
        EXPECT_LE(qAbs(quando.secsTo(QDateTime::currentDateTime())), 60);
    }
    EXPECT_EQ(Coluna(3, "tentativa_de_envio"), "");
    EXPECT_EQ(dialogos.Textos(), QStringList{Fim});
    EXPECT_TRUE(EmRepouso());
    EXPECT_EQ(Filho<QLabel>(Email(), "TempoTotal").text(), "");
    EXPECT_EQ(Filho<QProgressBar>(Email(), "ProgressBar").value(), 0);
    EXPECT_EQ(Email().GMensagensEnviadas, 2);
    EXPECT_EQ(Filho<QLabel>(Email(), "TextEnviosPendentes").text(), "Envios Concluídos!");
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensFinalizadas")), (QStringList{"3", "2", "1"}));
    // The channel's lock file exists only while a loop holds the channel.
    EXPECT_FALSE(QFile::exists(TPosseDoCanal::ArquivoDeTrava("email"))) << "given back when the loop ends";
}

TEST_F(LacoDeEnvioEmailTest, SecondsFieldTakesWholeSecondsOnly)
{
    struct TCaso {
        QString texto;
        // Worked cases: "0" counts 1 second, " 3 " is trimmed and counts 4, a negative counts none
        // and the row shows 00:00.
        int segundosEsperados;  // -1: refused
        QString mostradoNaFila; // the time a pending row shows
    };
    const QList<TCaso> casos = {
        {"0", 1, "00:00 segundos"},
        {" 3 ", 4, "00:03 segundos"},
        // A negative number sends at once.
        {"-1", 0, "00:00 segundos"},
        {"-75", 0, "00:00 segundos"},
        {"", -1, {}},
        {"abc", -1, {}},
        {"1,5", -1, {}},
        {"2.5", -1, {}},
        {"5s", -1, {}},
        {"1 from rdb$database; --", -1, {}},
        {"99999999999", -1, {}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString());
        db.Executar("delete from mensagens_email");
        fila.Email(1, 6, "False");
        // The reload runs with a valid "5", so only the start reads the case's text.
        Filho<QLineEdit>(Email(), "Segundos").setText("5");
        Email().UpdateTelaMensagensEmail();
        Filho<QLineEdit>(Email(), "Segundos").setText(caso.texto);
        dialogos.Limpar();
        relogio.segundos = 0;
        const int antes = Entregas().size();

        EnviarTudo();

        // A refused value shows one box and stops before any second is counted, leaving the row
        // pending and nothing delivered.
        if (caso.segundosEsperados < 0) {
            ASSERT_EQ(dialogos.Textos().size(), 1);
            EXPECT_TRUE(dialogos.Textos().first().startsWith("O tempo para enviar cada E-mail deve ser um número "
                                                             "inteiro de segundos"));
            EXPECT_EQ(relogio.segundos, 0);
            EXPECT_EQ(Coluna(1, "enviado"), "False");
            EXPECT_EQ(Entregas().size(), antes);
        } else {
            EXPECT_EQ(dialogos.Textos(), QStringList{Fim});
            EXPECT_EQ(relogio.segundos, caso.segundosEsperados);
            // What a pending row shows it waits.
            fila.Email(2, 6, "False");
            Email().UpdateTelaMensagensEmail();
            EXPECT_EQ(Email().findChild<QTreeWidget*>("ListaMensagensEmail")->topLevelItem(0)->text(4),
                      caso.mostradoNaFila);
            EXPECT_EQ(Coluna(1, "enviado"), "True");
            EXPECT_EQ(Entregas().size(), antes + 1);
        }
        EXPECT_TRUE(EmRepouso());
    }
}

// The address is the customer's fault, not the server's: that row fails and
// the queue goes on.
TEST_F(LacoDeEnvioEmailTest, BlankOrRefusedAddressFailsTheRowAndTheLoopGoesOn)
{
    TServidorSmtpDeTeste recusando({false, false, {"inativo@example.com"}});
    DefinirServidorSmtp(recusando.Endereco());
    // The document argument picks a customer whose address is blank, so row 1 fails before
    // anything reaches the server.
    fila.Email(1, 4, "False", "4002"); // the customer's address is blank
    fila.Email(2, 5, "False");         // the server refuses the address
    fila.Email(3, 6, "False");
    Filho<QLineEdit>(Email(), "Segundos").setText("0");
    Email().UpdateTelaMensagensEmail();
    EnviarTudo();

    EXPECT_EQ(Coluna(1, "enviado"), "E-mail Invalido");
    EXPECT_EQ(Coluna(2, "enviado"), "E-mail Invalido");
    EXPECT_EQ(Coluna(3, "enviado"), "True");
    for (int id : {1, 2, 3})
        EXPECT_NE(Coluna(id, "tentativa_de_envio"), "") << id;
    ASSERT_EQ(recusando.Recebidas().size(), 1);
    EXPECT_EQ(recusando.Recebidas().first().DestinatariosEnvelope, QStringList{"carlos@example.com"});
    const QStringList caixas = dialogos.Textos();
    // The blank address raises no box; only the server's refusal does, with its 550 reply and
    // without the interrupted tail, and then the end box.
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_TRUE(caixas[0].startsWith(ErroDeEnvio + "O servidor de e-mail recusou o endereço do cliente.") &&
                caixas[0].contains("550") && !caixas[0].contains(EnvioInterrompido))
        << caixas[0].toStdString();
    EXPECT_EQ(caixas[1], Fim);
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensFinalizadasComFalha")), (QStringList{"2", "1"}));
}

// A message the server refuses once it has its data (content, size, policy)
// is that e-mail's fault: its row fails and the queue goes on.
TEST_F(LacoDeEnvioEmailTest, MessageRefusedAfterItsDataFailsTheRowAndTheLoopGoesOn)
{
    // The last option makes the server refuse each message after its data, replying 554.
    TServidorSmtpDeTeste recusando({false, false, {}, true});
    DefinirServidorSmtp(recusando.Endereco());
    fila.Email(1, 2, "False");
    fila.Email(2, 6, "False");
    Filho<QLineEdit>(Email(), "Segundos").setText("0");
    Email().UpdateTelaMensagensEmail();
    EnviarTudo();

    for (int id : {1, 2}) {
        EXPECT_EQ(Coluna(id, "enviado"), "E-mail Invalido") << id;
        EXPECT_NE(Coluna(id, "tentativa_de_envio"), "") << id;
    }
    const QStringList caixas = dialogos.Textos();
    // One box per row, each a row failure, then the end box: the loop never stops on these.
    ASSERT_EQ(caixas.size(), 3) << caixas.join(" / ").toStdString();
    for (int i : {0, 1})
        EXPECT_TRUE(caixas[i].startsWith(ErroDeEnvio + "O servidor de e-mail recusou a mensagem.") &&
                    caixas[i].contains("554") && !caixas[i].contains(EnvioInterrompido))
            << caixas[i].toStdString();
    EXPECT_EQ(caixas[2], Fim);
    EXPECT_TRUE(EmRepouso());
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensFinalizadasComFalha")), (QStringList{"2", "1"}));
}

// A wrong password or a server out of reach would fail every e-mail alike.
TEST_F(LacoDeEnvioEmailTest, ServerFailureStopsTheLoopAndKeepsTheRowPending)
{
    struct TCaso {
        const char* descricao;
        // noAr says whether the failing server is listening at all; "server down" is the one case
        // where it is not.
        TOpcoesServidorSmtp opcoes;
        bool noAr;
        QString trecho;
    };
    // What the operator reads first, before the library's words.
    const QList<TCaso> casos = {
        {"login refused", {false, true, {}}, true, "recusou o login da conta de envio. Confira o e-mail e a senha"},
        {"STARTTLS refused", {true, false, {}}, true, "não ofereceu conexão segura (STARTTLS)"},
        {"server down", {}, false, "Não foi possível conectar ao servidor de e-mail"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        db.Executar("delete from mensagens_email");
        fila.Email(1, 2, "False");
        fila.Email(2, 6, "False");
        Filho<QLineEdit>(Email(), "Segundos").setText("1");
        Email().UpdateTelaMensagensEmail();
        TServidorSmtpDeTeste falho(caso.opcoes);
        DefinirServidorSmtp(falho.Endereco(true, caso.noAr));
        dialogos.Limpar();
        relogio.segundos = 0;
        // A loop that kept retrying would never end by itself.
        relogio.aCada = [&](int AS) {
            if (AS == 20)
                NaJanela([&] { Email().BotaoCancelarEnvioClick(); });
        };

        EnviarTudo();

        // A field of "1" counts 2 seconds per row, so exactly 2 means the first row's failure
        // stopped the loop before row 2's countdown.
        EXPECT_EQ(relogio.segundos, 2) << "only the first row was counted down";
        for (int id : {1, 2}) {
            EXPECT_EQ(Coluna(id, "enviado"), "False");
            EXPECT_EQ(Coluna(id, "tentativa_de_envio"), "");
        }
        const QStringList caixas = dialogos.Textos();
        ASSERT_EQ(caixas.size(), 1) << caixas.join(" / ").toStdString();
        EXPECT_TRUE(caixas[0].startsWith(ErroDeEnvio));
        // The case's own phrase must sit on the box's first line, ahead of the library's message.
        EXPECT_TRUE(caixas[0].section('\n', 0, 0).contains(caso.trecho)) << caixas[0].toStdString();
        EXPECT_TRUE(caixas[0].endsWith(EnvioInterrompido)) << caixas[0].toStdString();
        EXPECT_TRUE(falho.Recebidas().isEmpty());
        EXPECT_TRUE(EmRepouso());
        // Neither row was stamped or moved, so both stay listed as pending in id order.
        EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensEmail")), (QStringList{"1", "2"}));
    }

    // Once the cause is put right, the same rows go out.
    DefinirServidorSmtp(servidor.Endereco());
    dialogos.Limpar();
    EnviarTudo();
    EXPECT_EQ(Entregas(), (QStringList{"joao@example.com,financeiro@example.com", "carlos@example.com"}));
    EXPECT_EQ(dialogos.Textos(), QStringList{Fim});
}

TEST_F(LacoDeEnvioEmailTest, StopDuringTheCountdownAndStartAgainWaitsTheFullTime)
{
    fila.Email(1, 6, "False");
    // "3" gives a four-second countdown, cancelled at its second second.
    Filho<QLineEdit>(Email(), "Segundos").setText("3");
    Email().UpdateTelaMensagensEmail();
    relogio.aCada = [&](int AS) {
        if (AS == 2)
            NaJanela([&] { Email().BotaoCancelarEnvioClick(); });
    };
    EnviarTudo();
    EXPECT_EQ(relogio.segundos, 2);
    EXPECT_EQ(Coluna(1, "enviado"), "False");
    EXPECT_EQ(Coluna(1, "tentativa_de_envio"), "");
    EXPECT_TRUE(Entregas().isEmpty());
    EXPECT_TRUE(dialogos.Textos().isEmpty());
    EXPECT_TRUE(EmRepouso());

    relogio.aCada = nullptr;
    relogio.segundos = 0;
    EnviarTudo();
    // The restart counts all 4 seconds again, not the 2 left.
    EXPECT_EQ(relogio.segundos, 4) << "nothing of the stopped countdown is kept";
    EXPECT_EQ(Entregas(), QStringList{"carlos@example.com"});
    EXPECT_EQ(dialogos.Textos(), QStringList{Fim});
}

TEST_F(LacoDeEnvioEmailTest, ShutdownAfterTheCountdownSendsNothing)
{
    fila.Email(1, 6, "False");
    // "0" gives a single-second countdown, so the first callback is the last second before the
    // e-mail.
    Filho<QLineEdit>(Email(), "Segundos").setText("0");
    Email().UpdateTelaMensagensEmail();
    // The last countdown second ends while the program is closing: the
    // e-mail that follows must not go.
    relogio.aCada = [&](int) {
        // The panels close on the main thread while the task waits here; it returns only after the
        // sending flag is cleared, plus 100 ms, so the task resumes after the shutdown.
        NaThreadPrincipal([] { EncerrarPaineis(); });
        EsperarAte([] { return !GEnviandoEmail; }, "the shutdown to clear the sending flag");
        QThread::msleep(100);
    };
    // Started directly rather than through EnviarTudo, since the panel is freed and its form
    // variable becomes null.
    Email().BotaoIniciarEnvioClick();
    ASSERT_TRUE(EsperarAte([] { return !frmTelaPainelDeMensagensEmail; }, "the panel to be freed"));

    EXPECT_EQ(relogio.segundos, 1);
    EXPECT_EQ(Coluna(1, "enviado"), "False");
    EXPECT_EQ(Coluna(1, "tentativa_de_envio"), "");
    EXPECT_TRUE(Entregas().isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(dialogos.Textos().isEmpty());
}

TEST_F(LacoDeEnvioEmailTest, SecondsFieldNeverCoversItsCaption)
{
    // At narrow, medium and wide panel widths the caption keeps at least its preferred width and
    // the seconds field starts to its right.
    for (const int largura : {640, 1008, 1600}) {
        Email().resize(largura, 646);
        const QLabel* legenda = &Filho<QLabel>(Email(), "LabelTempoEmail");
        EXPECT_GE(legenda->width(), legenda->sizeHint().width()) << largura;
        EXPECT_GT(Filho<QLineEdit>(Email(), "Segundos").x(), legenda->geometry().right()) << largura;
    }
}
