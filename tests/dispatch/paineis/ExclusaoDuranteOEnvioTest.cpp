/*
 * Tests how the WhatsApp and e-mail message panels behave when the operator deletes queued rows
 * while a send is running, and checks that the send previews what it actually sends. The first
 * fixture runs both panels against a fake gateway and a test SMTP server, with a virtual clock
 * that calls relogio.aCada once per counted second. Tests hook that callback, or a gateway reply,
 * to tick and delete rows on the GUI thread mid-send. Each test then waits for the end-of-queue
 * dialog and for the panel's tasks to finish, and checks table columns, deliveries, dialog texts
 * and view captions. The second fixture opens the panels on a Firebird database and uses a second
 * connection, reserving a channel's account table, to play another computer that is sending.
 */
#include "channels/EnviarEmail.h"
#include "data/TelaConexao.h"
#include "dispatch/envio/LacoDeEnvioBancoPeloServidor.h"
#include "dispatch/envio/LacoDeEnvioDeTeste.h"
#include "dispatch/envio/LinhaEmEnvio.h"
#include "dispatch/paineis/PaineisAbertos.h"
#include "dispatch/paineis/PainelDeTeste.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "fakes/ServidorSmtpDeTeste.h"
#include "platform/FormatoBrasileiro.h"
#include "platform/ReservaDeTabela.h"
#include "platform/Smtp.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"
#include "support/GatewayDeTeste.h"
#include "support/ImpressaoQt.h"
#include "support/RelogioVirtual.h"
#include "support/ReservaLivre.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Dialog texts the panels show; tests compare them exactly, in order, against dialogos.Textos().
const QString Deletadas = "As Mensagens marcadas foram deletadas!";
const QString FimZap = "Envio das Mensagens via Whatsapp finalizado!";
const QString FimEmail = "Envio dos E-mails finalizado!";

// Both panels with their sends against the fake gateway and the test mail
// server, the seconds counted by a virtual clock; the restart after a
// delete waits its real second.
class DeletionDuringTheSendTest : public TPaineisDeTeste {
protected:
    void SetUp() override
    {
        // Before the panels: no first-message question in this program run.
        InstalarJanelaDoEnvio(&janela);
        TPaineisDeTeste::SetUp();
        PrepararContaWhatsapp(db, gateway);
        // The previous SMTP server is kept so TearDown can put it back after pointing the program
        // at the test server.
        servidorAnterior = ServidorSmtp();
        DefinirServidorSmtp(servidor.Endereco());
        // The account's e-mail template has three placeholders; PreviewIsWhatTheSendSends rebuilds
        // the expected body from it.
        PrepararContaDeEmail(db, "<p>{Msg1}</p>\n<p>{Msg2}</p>\n<p>{Msg3}</p>\n");
    }
    void TearDown() override
    {
        // The base TearDown runs first, then pending events are processed while the test SMTP
        // server and window hook are still set, and only then are they restored.
        TPaineisDeTeste::TearDown();
        QApplication::processEvents();
        DefinirServidorSmtp(servidorAnterior);
        InstalarJanelaDoEnvio(nullptr);
    }

    // Reads one column of one row through the test database. Unset columns come back as an empty
    // string, which tests use for "never processed".
    QString Coluna(const QString& ATabela, int AId, const QString& AColuna)
    {
        return ColunaDaFila(db, ATabela, AId, AColuna);
    }
    // The phones that received a boleto, in order.
    QStringList EntregasZap() { return NumerosComBoleto(gateway); }
    QStringList TextosZap(const QString& ANumero)
    {
        // Collects, in request order, the text of every sendText POST the gateway recorded for
        // that number, so one phone's messages can be counted and compared.
        QStringList r;
        for (const auto& req : gateway.Requisicoes("POST", "/message/sendText/.*"))
            if (req.Json["number"].toString() == ANumero)
                r << req.Json["text"].toString();
        return r;
    }
    QStringList EntregasEmail() { return DestinatariosDosEmails(servidor); }
    // Ticks the rows of a view and deletes them, from the tab that shows it.
    static void Deletar(TPainelDeMensagens& APainel, QTabWidget* AAbas, QTreeWidget* AVista, const QStringList& AIds)
    {
        Marcar(AAbas, AVista, AIds);
        APainel.BotaoDeletarMensagensClick();
    }

    // Records the text of each message box the panels show; Limpar empties it between passes.
    TDialogosRoteirizados dialogos;
    TGatewayDeTeste gateway;
    TJanelaDeTeste janela;
    // segundos counts the countdown seconds. aCada is called with each second's number from the
    // send's task, so code in it that touches widgets must go through NaJanela.
    TRelogioVirtual relogio;
    TServidorSmtpDeTeste servidor;
    TServidorSmtp servidorAnterior;
};

// This computer's panels on a database of the Firebird server; another
// computer reaches the same database on a connection of its own.
class DeletionWhileAnotherComputerSendsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no reachable Firebird server the whole test is skipped, and the reason is printed.
        if (!remoto.Disponivel())
            GTEST_SKIP() << remoto.Motivo().toStdString();
        // The panels are opened only after dtmUtils points at this fixture's utils. TearDown
        // closes them before clearing it.
        dtmUtils = &utils;
        // Copies each key=value parameter of the remote connection. section('=', 1) keeps
        // everything after the first '=', so values containing '=' survive. The port is set after
        // the copy and overrides any copied one.
        for (const QString& p : remoto.Conexao().Banco.Params())
            outro.SetParam(p.section('=', 0, 0), p.section('=', 1));
        outro.SetParam("Port", "3050");
        AbrirPainelDeTeste(frmTelaPainelDeMensagensWhatsapp);
        AbrirPainelDeTeste(frmTelaPainelDeMensagensEmail);
    }
    void TearDown() override
    {
        EncerrarPaineis();
        dtmUtils = nullptr;
    }

    QString Status(const QString& ATabela, int AId)
    {
        // Reads the row's ENVIADO column through the remote connection, not through the panels, so
        // the test sees what the database holds.
        return remoto.Conexao()
            .QryResult(QString("select enviado from %1 where id = %2").arg(ATabela).arg(AId))
            .FieldByName("ENVIADO");
    }

    TBancoPeloServidor remoto;
    // A second, independent connection to the same database, standing for the other computer.
    TBancoDeDados outro;
    TdtmUtils utils;
    TDialogosRoteirizados dialogos;
};

} // namespace

TEST_F(DeletionDuringTheSendTest, DeletingAPendingRowDuringTheCountdownStopsAndRestartsOneSecondLater)
{
    // One entry per channel: its table, panel, widgets, how to start its send, how to read its
    // deliveries, and what row 2 should deliver.
    struct TCanal {
        const char* nome;
        QString tabela;
        TPainelDeMensagens* painel;
        QTabWidget* abas;
        QTreeWidget* pendentes;
        QTreeWidget* excluidas;
        QString fim;
        std::function<void()> iniciar;
        std::function<QStringList()> entregas;
        QStringList entregaDaLinha2;
    };
    // The e-mail panel gets a 3-second wait so that its send, like the WhatsApp rows, has a
    // countdown for second 1 to fall in.
    Filho<QLineEdit>(Email(), "Segundos").setText("3");
    const QList<TCanal> canais = {
        {"whatsapp",
         "mensagens_zap",
         &Zap(),
         &Filho<QTabWidget>(Zap(), "Abas"),
         &Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp"),
         &Filho<QTreeWidget>(Zap(), "ListaMensagensExcluidas"),
         FimZap,
         [&] { Zap().IniciarContadores(); },
         [&] { return EntregasZap(); },
         {"556295554444"}},
        {"e-mail",
         "mensagens_email",
         &Email(),
         &Filho<QTabWidget>(Email(), "Abas"),
         &Filho<QTreeWidget>(Email(), "ListaMensagensEmail"),
         &Filho<QTreeWidget>(Email(), "ListaMensagensExcluidas"),
         FimEmail,
         [&] { Email().BotaoIniciarEnvioClick(); },
         [&] { return EntregasEmail(); },
         {"carlos@example.com"}},
    };
    for (const TCanal& canal : canais) {
        SCOPED_TRACE(canal.nome);
        // Both tables are refilled on every pass, and the loop's end empties both, so each channel
        // starts from the same two pending rows.
        fila.Zap(1, 2, "False", 3, 0);
        fila.Zap(2, 6, "False", 1, 0);
        fila.Email(1, 2, "False");
        fila.Email(2, 6, "False");
        Zap().updateTelaMensagensWhatsapp();
        Email().UpdateTelaMensagensEmail();
        // Dialogs and the clock are reset so each pass checks only its own boxes and seconds.
        dialogos.Limpar();
        relogio.segundos = 0;

        QElapsedTimer desdeAExclusao;
        QStringList logoApos;
        // The stopped task ends at its check after second 1; second 2 is
        // the restarted task's, counting down row 2.
        qint64 reinicioAposMs = -1;
        // At second 1 the callback deletes row 1 on the GUI thread and starts timing from the
        // delete. It then records the pending captions, whether the Esperar timer is active, and
        // GClicouNoBotao, each as text. At second 2, which belongs to the restarted task, it
        // records the milliseconds since the delete.
        relogio.aCada = [&](int AS) {
            if (AS == 2)
                reinicioAposMs = desdeAExclusao.elapsed();
            if (AS != 1)
                return;
            NaJanela([&] {
                Deletar(*canal.painel, canal.abas, canal.pendentes, {"1"});
                desdeAExclusao.start();
                logoApos << Legendas(canal.pendentes).join(",") << QString::number(canal.painel->Esperar->isActive())
                         << QString::number(canal.painel->GClicouNoBotao);
            });
        };
        canal.iniciar();
        // The end-of-queue box marks the restarted send's finish. AguardarFimDoEnvio then waits
        // for the panel's task to end before anything is checked.
        ASSERT_TRUE(EsperarAte([&] { return dialogos.Textos().contains(canal.fim); }, "the end-of-queue box"));
        AguardarFimDoEnvio(canal.painel);

        // Right after the delete the row is still listed and the restart waits.
        EXPECT_EQ(logoApos, (QStringList{"1,2", "1", "0"}));
        EXPECT_EQ(Coluna(canal.tabela, 1, "enviado"), "Deletado");
        EXPECT_EQ(Coluna(canal.tabela, 1, "tentativa_de_envio"), "") << "never processed";
        EXPECT_EQ(canal.entregas(), canal.entregaDaLinha2) << "the deleted row never went";
        EXPECT_EQ(Coluna(canal.tabela, 2, "enviado"), "True");
        // 950 rather than 1000 leaves room for timer slack while still proving the restart waited
        // about a second.
        EXPECT_GE(reinicioAposMs, 950) << "the restart comes a second after the delete";
        EXPECT_EQ(dialogos.Textos(), (QStringList{Deletadas, canal.fim}));
        // The deleted row now shows only under Excluidas, and no task is left running.
        EXPECT_EQ(Legendas(canal.excluidas), QStringList{"1"});
        EXPECT_EQ(canal.painel->TarefasAtivas(), 0);
        db.Executar("delete from mensagens_zap");
        db.Executar("delete from mensagens_email");
    }
}

TEST_F(DeletionDuringTheSendTest, ProcessedRowsLeaveTheirViewAtOnceAndTheSendGoesOnWithTheSecondsLeft)
{
    // Row 1 is already sent and so sits in Finalizadas, while row 2 is pending with a 3-second
    // count.
    fila.Zap(1, 2, "True");
    fila.Zap(2, 6, "False", 3, 0);
    Zap().updateTelaMensagensWhatsapp();
    QStringList logoApos;
    // At second 1, processed row 1 is deleted from Finalizadas. Its caption must be gone at once
    // while row 2 stays pending.
    relogio.aCada = [&](int AS) {
        if (AS == 1)
            NaJanela([&] {
                Deletar(Zap(), &Filho<QTabWidget>(Zap(), "Abas"),
                        &Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas"), {"1"});
                logoApos << Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas")).join(",")
                         << Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp")).join(",");
            });
    };
    Zap().IniciarContadores();
    ASSERT_TRUE(EsperarAte([&] { return dialogos.Textos().contains(FimZap); }, "the end-of-queue box"));
    AguardarFimDoEnvio(frmTelaPainelDeMensagensWhatsapp);

    EXPECT_EQ(logoApos, (QStringList{"", "2"}));
    // Deleting a processed row appends "Deletado" to its enviado value instead of replacing it.
    EXPECT_EQ(Coluna("mensagens_zap", 1, "enviado"), "TrueDeletado");
    // The clock stops at 3, the count of row 2 alone, so the delete did not make the send count
    // its seconds again.
    EXPECT_EQ(relogio.segundos, 3) << "the restart counts only the seconds left";
    EXPECT_EQ(EntregasZap(), QStringList{"556295554444"});
    EXPECT_EQ(dialogos.Textos(), (QStringList{Deletadas, FimZap}));
    EXPECT_TRUE(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas")) == QStringList{"2"});
}

TEST_F(DeletionDuringTheSendTest, DeleteRacingTheSendOfTheSameRow)
{
    // While row 1's text is on its way to the customer, the operator
    // deletes it: it cannot be called back, so it is completed, recorded as
    // sent and the operator is told; the send stops and starts again.
    fila.Zap(1, 2, "False");
    Zap().updateTelaMensagensWhatsapp();
    QStringList statusNaExclusao;
    // The reply handler deletes row 1 only on the first sendText request, guarded by
    // statusNaExclusao being empty. It does so on the GUI thread and records enviado as the
    // database held it at that moment.
    gateway.Responder("POST", "/message/sendText/.*", [&](const TFakeGateway::TRequisicao&) {
        if (statusNaExclusao.isEmpty())
            NaJanela([&] {
                Deletar(Zap(), &Filho<QTabWidget>(Zap(), "Abas"), &Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp"),
                        {"1"});
                statusNaExclusao << Coluna("mensagens_zap", 1, "enviado");
            });
        return TFakeGateway::Json(201, R"({"key":{}})");
    });
    Zap().IniciarContadores();
    ASSERT_TRUE(EsperarAte([&] { return dialogos.Textos().contains(FimZap); }, "the end-of-queue box"));
    AguardarFimDoEnvio(frmTelaPainelDeMensagensWhatsapp);

    const QString naoDeletada = "A Mensagem Nº 1 não foi deletada, pois já estava sendo enviada.";
    // The row was still False when the delete ran, yet it ends True with its outcome and attempt
    // recorded. The dialog explains why it was not deleted.
    EXPECT_EQ(statusNaExclusao, QStringList{"False"});
    EXPECT_EQ(Coluna("mensagens_zap", 1, "enviado"), "True");
    EXPECT_EQ(Coluna("mensagens_zap", 1, "status_telcel1"), "Sucesso");
    EXPECT_NE(Coluna("mensagens_zap", 1, "tentativa_de_envio"), "");
    EXPECT_EQ(EntregasZap(), QStringList{"556299998888"});
    // Three sendText requests reached that phone, so the race neither dropped nor repeated any
    // part of the message.
    EXPECT_EQ(TextosZap("556299998888").size(), 3) << "text, line and survey, once each";
    EXPECT_EQ(dialogos.Textos(), (QStringList{naoDeletada, FimZap}));
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas")), QStringList{"1"});
}

// While the send goes on, a row it finishes moves to the top of
// Finalizadas, above the one the operator ticked and focused there: the
// tick and the focus stay with their message, and a delete takes the
// message the operator ticked, and it only.
TEST_F(DeletionDuringTheSendTest, TicksStayWithTheirMessagesAsTheSendReloads)
{
    fila.Zap(1, 2, "True");
    fila.Zap(2, 6, "False", 1, 0);
    fila.Zap(3, 2, "False", 2, 0);
    Zap().updateTelaMensagensWhatsapp();
    QTreeWidget* finalizadas = &Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas");
    QStringList naExclusao;
    relogio.aCada = [&](int AS) {
        NaJanela([&] {
            if (AS == 1) {
                // At second 1, row 1 is ticked in Finalizadas and made the current item.
                Marcar(&Filho<QTabWidget>(Zap(), "Abas"), finalizadas, {"1"});
                finalizadas->setCurrentItem(finalizadas->topLevelItem(0));
            } else if (naExclusao.isEmpty() && Legendas(finalizadas).contains("2")) {
                QStringList marcadas;
                for (int i = 0; i < finalizadas->topLevelItemCount(); ++i)
                    if (finalizadas->topLevelItem(i)->checkState(0) == Qt::Checked)
                        marcadas << finalizadas->topLevelItem(i)->text(0);
                const QTreeWidgetItem* atual = finalizadas->currentItem();
                naExclusao << Legendas(finalizadas).join(",") << marcadas.join(",")
                           << (atual ? atual->text(0) : "none");
                Zap().BotaoDeletarMensagensClick();
            }
        });
    };
    Zap().IniciarContadores();
    ASSERT_TRUE(EsperarAte([&] { return dialogos.Textos().contains(FimZap); }, "the end-of-queue box"));
    AguardarFimDoEnvio(frmTelaPainelDeMensagensWhatsapp);

    // "2,1" shows row 2 listed above row 1, while the tick and the current item stay on message 1.
    EXPECT_EQ(naExclusao, (QStringList{"2,1", "1", "1"}));
    EXPECT_EQ(Coluna("mensagens_zap", 1, "enviado"), "TrueDeletado");
    EXPECT_EQ(Coluna("mensagens_zap", 2, "enviado"), "True");
    EXPECT_EQ(Coluna("mensagens_zap", 3, "enviado"), "True");
    EXPECT_EQ(dialogos.Textos(), (QStringList{Deletadas, FimZap}));
    // After the send, row 3 sits above row 2, and row 1 is gone from the view.
    EXPECT_EQ(Legendas(finalizadas), (QStringList{"3", "2"}));
}

TEST_F(DeletionDuringTheSendTest, TheSendTakesARowOnlyWhileNoDeleteHasMarkedIt)
{
    fila.Zap(1, 2, "False");
    fila.Zap(2, 2, "False");
    // Drives TLinhaEmEnvio directly on the WhatsApp table, without a panel. Deletar returns the
    // ids it actually deleted.
    TLinhaEmEnvio linha("mensagens_zap");
    // Deleted first: the send does not take it.
    EXPECT_EQ(linha.Deletar({1}, {}), QList<qint64>{1});
    EXPECT_FALSE(linha.Reservar("1"));
    // Taken first: the delete leaves it pending until it is given back.
    EXPECT_TRUE(linha.Reservar("2"));
    // A row the send holds is skipped by Deletar, which returns no id and leaves enviado False,
    // until Liberar gives the row back.
    EXPECT_EQ(linha.Deletar({2}, {}), QList<qint64>{});
    EXPECT_EQ(Coluna("mensagens_zap", 2, "enviado"), "False");
    linha.Liberar();
    EXPECT_EQ(linha.Deletar({2}, {}), QList<qint64>{2});
    EXPECT_EQ(Coluna("mensagens_zap", 2, "enviado"), "Deletado");
}

TEST_F(DeletionDuringTheSendTest, PartlySentRowDeletedKeepsWhatReachedEachPhoneAndSendsNoMore)
{
    // The gateway went away between the phones: phone 1 has its outcome,
    // phone 2 had its text only, and the row stays pending.
    db.Executar("update clientes set telcel2 = '62977776666', telcel2_contato = NULL where id = 2");
    fila.Zap(1, 2, "False");
    db.Executar("update mensagens_zap set status_telcel1 = 'Sucesso', status_telcel2 = 'Texto' where id = 1");
    fila.Zap(2, 6, "False");
    Zap().updateTelaMensagensWhatsapp();
    ASSERT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp")), (QStringList{"1", "2"}));
    // The delete runs with no send active. It keeps both phones' statuses and moves row 1 to
    // Excluidas.
    Deletar(Zap(), &Filho<QTabWidget>(Zap(), "Abas"), &Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp"), {"1"});
    EXPECT_EQ(Coluna("mensagens_zap", 1, "enviado"), "Deletado");
    EXPECT_EQ(Coluna("mensagens_zap", 1, "status_telcel1"), "Sucesso");
    EXPECT_EQ(Coluna("mensagens_zap", 1, "status_telcel2"), "Texto");
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensExcluidas")), QStringList{"1"});

    // A send started after the delete delivers only row 2, and nothing more reaches the partly
    // served phone.
    Zap().IniciarContadores();
    AguardarFimDoEnvio(frmTelaPainelDeMensagensWhatsapp);
    EXPECT_EQ(EntregasZap(), QStringList{"556295554444"});
    EXPECT_TRUE(TextosZap("556277776666").isEmpty()) << "phone 2 gets nothing more";
    EXPECT_EQ(Coluna("mensagens_zap", 1, "enviado"), "Deletado");
}

TEST_F(DeletionDuringTheSendTest, PreviewIsWhatTheSendSends)
{
    // The customer has two phones and a title whose second installment the
    // row was queued for: its due date, line and amount.
    db.Executar("update clientes set telcel2 = '62977776666', telcel2_contato = NULL where id = 2");
    // The due date is 35 days ahead, and the digitable line is computed for title 2001,
    // installment 2. Each preview box must contain both.
    const QString vencimento = FormatarData(QDate::currentDate().addDays(35));
    const QString linha = LinhaDigitavelDaAmostra("2001", 2);
    db.Executar(QString("insert into mensagens_zap (id, codcli, cobranca, tempo, tempo_mensagem_base, enviado, "
                        "tipo_da_cobranca, n_documento) values (1, 2, '%1', 0, 0, 'False', 'uma_por_vez', '2001')")
                    .arg(vencimento));
    db.Executar(QString("insert into mensagens_email (id, codcli, cobranca, enviado, tipo_da_cobranca, n_documento) "
                        "values (1, 2, '%1', 'False', 'uma_por_vez', '2001')")
                    .arg(vencimento));
    Zap().updateTelaMensagensWhatsapp();
    // Zero seconds lets the e-mail send go without a countdown.
    Filho<QLineEdit>(Email(), "Segundos").setText("0");
    Email().UpdateTelaMensagensEmail();
    Zap().MarcarTodos1Click();
    Email().MarcarTodos1Click();
    // The previews show three boxes: one per phone of the WhatsApp row, then the e-mail.
    Zap().BotaoVizualizarCobrancaClick();
    Email().BotaoVizualizarCobrancaClick();
    const QStringList previa = dialogos.Textos();
    ASSERT_EQ(previa.size(), 3);
    for (const QString& texto : previa) {
        EXPECT_TRUE(texto.contains(vencimento)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(linha)) << texto.toStdString();
    }

    Zap().IniciarContadores();
    AguardarFimDoEnvio(frmTelaPainelDeMensagensWhatsapp);
    Email().BotaoIniciarEnvioClick();
    AguardarFimDoEnvio(frmTelaPainelDeMensagensEmail);

    // The first text each phone got is its box of the preview, its line
    // breaks as WhatsApp takes them.
    ASSERT_FALSE(TextosZap("556299998888").isEmpty());
    ASSERT_FALSE(TextosZap("556277776666").isEmpty());
    // The first text each phone received must equal its preview box once CRLF is turned into LF.
    EXPECT_EQ(TextosZap("556299998888").first(), QString(previa[0]).replace("\r\n", "\n"));
    EXPECT_EQ(TextosZap("556277776666").first(), QString(previa[1]).replace("\r\n", "\n"));
    EXPECT_TRUE(previa[0].startsWith("Olá João,"));
    EXPECT_TRUE(previa[1].startsWith("Olá JOÃO D'ÁVILA,"));
    // The e-mail carries the preview's lines in its template.
    const QList<TMensagemRecebida> recebidas = servidor.Recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    // The expected body is the e-mail preview put into the account's template file. Both sides are
    // compared with carriage returns removed.
    const QString html = SetarMensagensHtml(previa[2],
                                            GetTemplateHtml(QDir(db.Pasta()).filePath("templates/Email.html")));
    EXPECT_EQ(QString(recebidas[0].Partes[0].Texto).remove('\r'), QString(html).remove('\r'));
}

TEST_F(DeletionDuringTheSendTest, ClosingAPanelNeverFreesItWhileItsTaskRuns)
{
    // Embedded, as the main window holds it.
    QWidget janelaPrincipal;
    // The panel is reparented into a shown widget, so closing it behaves as it does inside the
    // main window.
    Zap().setParent(&janelaPrincipal);
    janelaPrincipal.show();
    Zap().show();
    // A 1000-second count keeps the send in its countdown for the whole test.
    fila.Zap(1, 2, "False", 1000, 0);
    Zap().updateTelaMensagensWhatsapp();
    std::atomic<bool> dentro{false};
    std::atomic<bool> soltar{false};
    // The task holds still inside second 3 until released (or, should the
    // panel wait for it, for 3 s at most).
    relogio.aCada = [&](int AS) {
        if (AS == 3) {
            dentro = true;
            QElapsedTimer parado;
            parado.start();
            while (!soltar && parado.elapsed() < 3000)
                QThread::msleep(1);
        }
    };
    Zap().IniciarContadores();
    ASSERT_TRUE(EsperarAte([&] { return relogio.segundos >= 2; }, "two seconds of countdown"));
    // Closes the panel and flushes deferred deletes. It returns true while the global panel
    // pointer is still set, meaning the panel was not freed.
    const auto fecharEConferir = [&] {
        Zap().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return frmTelaPainelDeMensagensWhatsapp != nullptr;
    };

    // Sending: only hidden, and the send goes on.
    ASSERT_TRUE(fecharEConferir());
    EXPECT_TRUE(Zap().isHidden());
    EXPECT_TRUE(GEnviandoWhatsapp);
    ASSERT_TRUE(EsperarAte([&] { return dentro.load(); }, "the task inside second 3"));

    // Stopped, but its task is still inside its step: still not freed.
    Zap().BotaoCancelarEnvioClick();
    ASSERT_TRUE(fecharEConferir());
    EXPECT_EQ(Zap().TarefasAtivas(), 1);
    // Releasing the task lets it end. The cancelled row stays False and never counts as sent.
    soltar = true;
    AguardarFimDoEnvio(frmTelaPainelDeMensagensWhatsapp);
    EXPECT_EQ(Zap().TarefasAtivas(), 0);
    EXPECT_EQ(Coluna("mensagens_zap", 1, "enviado"), "False");

    // At rest it goes.
    EXPECT_FALSE(fecharEConferir());
}

TEST_F(DeletionDuringTheSendTest, TheOperatorActingBeforeTheRestartIsNotOverruled)
{
    struct TCaso {
        const char* nome;
        bool parar; // else start
    };
    // Each case stops or starts the send by clicking its button during the second between the
    // delete's stop and the automatic restart.
    for (const TCaso& caso : {TCaso{"Paralizar o Envio", true}, TCaso{"Iniciar o Envio", false}}) {
        SCOPED_TRACE(caso.nome);
        db.Executar("delete from mensagens_zap");
        fila.Zap(1, 2, "False", 3, 0);
        fila.Zap(2, 6, "False", 3, 0);
        Zap().updateTelaMensagensWhatsapp();
        dialogos.Limpar();
        janela.encerramentos = 0;
        relogio.segundos = 0;
        // At second 1, row 1 is deleted, which stops the send and arms the restart timer.
        relogio.aCada = [&](int AS) {
            if (AS == 1)
                NaJanela([&] {
                    Deletar(Zap(), &Filho<QTabWidget>(Zap(), "Abas"),
                            &Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp"), {"1"});
                });
        };
        Zap().IniciarContadores();
        // The click must land while the restart timer is armed and no task is running, the state
        // the delete leaves.
        ASSERT_TRUE(EsperarAte([&] { return Zap().Esperar->isActive() && Zap().TarefasAtivas() == 0; },
                               "the restart timer with no task running"));
        // Within the second before the restart.
        if (caso.parar)
            Filho<QPushButton>(Zap(), "BotaoCancelarEnvio").click();
        else
            Filho<QPushButton>(Zap(), "BotaoIniciarEnvio").click();
        // 1300 ms outlasts the one-second restart, so any restart the click failed to cancel would
        // have started by now.
        QTest::qWait(1300);
        AguardarFimDoEnvio(frmTelaPainelDeMensagensWhatsapp);

        EXPECT_FALSE(Zap().Esperar->isActive());
        if (caso.parar) {
            // The clock never got past second 1, so the stop held and nothing was delivered.
            EXPECT_EQ(relogio.segundos, 1) << "the send stays stopped";
            EXPECT_TRUE(EntregasZap().isEmpty());
            EXPECT_EQ(dialogos.Textos(), QStringList{Deletadas});
        } else {
            EXPECT_EQ(EntregasZap(), QStringList{"556295554444"});
            // Starting by hand consumes the pending restart: the send finishes once, and no box
            // refuses a second start.
            EXPECT_EQ(dialogos.Textos(), (QStringList{Deletadas, FimZap})) << "no refusal of a second start";
        }
    }
}

// While another computer (or another copy of the program) sends a channel,
// its send holds the channel's account table reserved: a pending row ticked
// here is not deleted, nor is anything else ticked with it, and the
// operator is told why. Processed rows go all the same; once that send is
// over, the pending row goes too.
TEST_F(DeletionWhileAnotherComputerSendsTest, PendingRowsAreDeletedOnlyWhileNoOtherComputerSendsTheirChannel)
{
    // Per channel: its table, its account table, the phrase naming its messages in the refusal,
    // and its panel widgets.
    struct TCanal {
        const char* nome;
        QString tabela;
        QString conta;
        QString mensagens;
        TPainelDeMensagens* painel;
        QTabWidget* abas;
        QTreeWidget* pendentes;
        QTreeWidget* finalizadas;
        std::function<QString(int, const QString&)> insercao;
        std::function<void()> recarregar;
    };
    TfrmTelaPainelDeMensagensWhatsapp& zap = *frmTelaPainelDeMensagensWhatsapp;
    TfrmTelaPainelDeMensagensEmail& email = *frmTelaPainelDeMensagensEmail;
    const QList<TCanal> canais = {
        {"WhatsApp", "mensagens_zap", "numero_zap", "as mensagens do Whatsapp", &zap, &Filho<QTabWidget>(zap, "Abas"),
         &Filho<QTreeWidget>(zap, "ListaMensagensWhatsapp"), &Filho<QTreeWidget>(zap, "ListaMensagensFinalizadas"),
         [](int AId, const QString& AEnviado) { return TFilaDeTeste::InsercaoZap(AId, 2, AEnviado); },
         [&] { zap.updateTelaMensagensWhatsapp(); }},
        {"e-mail", "mensagens_email", "email_zap", "os E-mails", &email, &Filho<QTabWidget>(email, "Abas"),
         &Filho<QTreeWidget>(email, "ListaMensagensEmail"), &Filho<QTreeWidget>(email, "ListaMensagensFinalizadas"),
         [](int AId, const QString& AEnviado) { return TFilaDeTeste::InsercaoEmail(AId, 2, AEnviado); },
         [&] { email.UpdateTelaMensagensEmail(); }},
    };
    for (const TCanal& canal : canais) {
        SCOPED_TRACE(canal.nome);
        // Rows 1 and 2 are pending and row 3 is processed. They are inserted through the remote
        // connection and then loaded into the panel.
        for (const auto& [id, enviado] : {std::pair{1, "False"}, std::pair{2, "False"}, std::pair{3, "True"}})
            remoto.Conexao().ExecutarComando(canal.insercao(id, enviado));
        canal.recarregar();
        dialogos.Limpar();

        // The second connection reserves the account table for as long as envioLaFora lives;
        // reset() gives the reservation back.
        std::shared_ptr<TReservaDeTabela> envioLaFora = outro.Reservar(canal.conta);
        Marcar(canal.abas, canal.pendentes, {"1", "2"});
        canal.painel->BotaoDeletarMensagensClick();
        EXPECT_EQ(dialogos.Textos(),
                  QStringList{QString("Outro computador (ou outra cópia do programa) está enviando %1 deste banco de "
                                      "dados agora.\r\nNenhuma mensagem foi deletada: as mensagens pendentes só podem "
                                      "ser deletadas quando aquele envio terminar.")
                                  .arg(canal.mensagens)});
        EXPECT_EQ(Status(canal.tabela, 1), "False");
        EXPECT_EQ(Status(canal.tabela, 2), "False");
        EXPECT_EQ(Legendas(canal.pendentes), (QStringList{"1", "2"}));

        // A processed row is still deleted while the other send holds the table, and that send's
        // reservation is left in place.
        Marcar(canal.abas, canal.finalizadas, {"3"});
        canal.painel->BotaoDeletarMensagensClick();
        EXPECT_EQ(Status(canal.tabela, 3), "TrueDeletado");
        EXPECT_FALSE(ReservaLivre(outro, canal.conta)) << "the other send keeps its hold";

        envioLaFora.reset();
        dialogos.Limpar();
        Marcar(canal.abas, canal.pendentes, {"1"});
        // Row 2 is unticked explicitly, whatever Marcar left from the earlier attempt, so only row
        // 1 goes.
        canal.pendentes->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        canal.painel->BotaoDeletarMensagensClick();
        EXPECT_EQ(dialogos.Textos(), QStringList{Deletadas});
        EXPECT_EQ(Status(canal.tabela, 1), "Deletado");
        EXPECT_EQ(Status(canal.tabela, 2), "False");
        // The delete reserves the account table itself and frees it afterwards, so the second
        // connection finds it free again.
        EXPECT_TRUE(ReservaLivre(outro, canal.conta)) << "the delete's hold is given back";
    }
}
