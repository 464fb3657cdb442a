/*
 * Runs two workstation processes against one database on the Firebird server, each from its own
 * temporary folder whose settings point at that database. SetUp creates the database, seeds the
 * WhatsApp sender and the e-mail sender, installs both folders and makes the fake gateway accept
 * every request. Each test queues three rows per channel, starts processes through Estacao with
 * environment variables aiming them at the fake gateway and SMTP server, and reads their standard
 * output. The lines printed decide which workstation sent and which was refused;
 * ConferirCadaLinhaUmaVez then checks that the fakes received each row exactly once.
 */
#include "data/Configuracao.h"
#include "data/TelaConexao.h"
#include "dispatch/paineis/PainelDeTeste.h"
#include "fakes/CertificadoDeTeste.h"
#include "fakes/FakeGateway.h"
#include "fakes/ServidorSmtpDeTeste.h"
#include "platform/Caminhos.h"
#include "support/Esperar.h"
#include "support/GatewayDeTeste.h"
#include "support/ImpressaoQt.h"
#include "support/ServidorFirebird.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <utility>

namespace {

// Two installations of the program, each in a folder of its own with its own
// "CONFIG.ini", on one database of the Firebird server: two workstations.
// Each runs as a process of its own (tests/dispatch/estacao) and presses its
// panel's "Iniciar o Envio" once.
class TwoWorkstationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!servidor.Disponivel())
            GTEST_SKIP() << servidor.Motivo().toStdString();
        caminho = servidor.NovoBanco();
        // The test's own connection container is pointed at the new database to seed it and later
        // query it.
        servidor.Apontar(banco.Banco, caminho);
        banco.ExecutarComando("insert into numero_zap values ('62999990000', '1234')");
        banco.ExecutarComando("insert into email_zap (email, senha, titulo, sub_titulo) values "
                              "('cobranca@empresa.com.br', 'senha', 'Comércio', 'Seu boleto')");
        for (QTemporaryDir* pasta : {&pastaA, &pastaB})
            Instalar(pasta->path());

        GatewayAceitaTudo(gateway);
    }
    void TearDown() override { banco.Banco.Fechar(); }

    // The settings dialog's "Cliente / Rede Interna" and the e-mail template.
    void Instalar(const QString& APasta)
    {
        // The program folder is switched first, so the settings written next go into this
        // installation's CONFIG.ini.
        DefinirPastaDoExecutavel(APasta);
        DadosArqIni dados;
        dados.CaminhoBancoDeDados = caminho;
        dados.TipoDeConexao = 1;
        dados.Servidor = "127.0.0.1";
        dados.Porta = "3050";
        dados.Usuario = "SYSDBA";
        dados.Senha = servidor.SenhaSysdba();
        SetDadosArqIni(dados);
        QDir(APasta).mkpath("templates");
        // The e-mail channel renders from this template, so each installation needs its own copy.
        QFile::copy(MOLVARIN_RESOURCES_DIR "/templates/Email.html", APasta + "/templates/Email.html");
    }

    // Pending rows: titles of customers 2 and 1 (one mobile phone each) and 1 again.
    void Enfileirar(int ATempo)
    {
        // Rows get ids 1, 2 and 3 for customers 2, 1 and 1; each is inserted into both queues with
        // the same id and both time columns set to ATempo.
        const std::pair<int, const char*> linhas[] = {{2, "2001"}, {1, "1002"}, {1, "1001"}};
        int id = 0;
        for (const auto& [codcli, documento] : linhas) {
            ++id;
            banco.ExecutarComando(TFilaDeTeste::InsercaoZap(id, codcli, "False", ATempo, ATempo, documento));
            banco.ExecutarComando(TFilaDeTeste::InsercaoEmail(id, codcli, "False", documento));
        }
    }

    // Arguments, in order: folder, channel, real milliseconds per counted second, seconds per
    // e-mail, and optionally a file whose creation releases the press.
    std::unique_ptr<QProcess> Estacao(const QString& APasta, const QString& ACanal, int AMsPorSegundo,
                                      int ASegundosPorEmail, const QString& ALargada = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("QT_QPA_PLATFORM", "offscreen");
        ambiente.insert("MOLVARIN_GATEWAY_URL", gateway.Url());
        ambiente.insert("MOLVARIN_GATEWAY_KEY", "ChaveDeTeste");
        ambiente.insert("MOLVARIN_SMTP_HOST", "127.0.0.1");
        ambiente.insert("MOLVARIN_SMTP_PORT", QString::number(smtp.Porta()));
        ambiente.insert("MOLVARIN_CA_FILE", CertificadoDeTeste().Certificado);
        p->setProcessEnvironment(ambiente);
        // Standard error goes straight to the test's output; only standard output is kept for
        // Saida.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList argumentos{APasta, ACanal, QString::number(AMsPorSegundo), QString::number(ASegundosPorEmail)};
        if (!ALargada.isEmpty())
            argumentos << ALargada;
        p->start(MOLVARIN_ESTACAO_DE_ENVIO, argumentos);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    // What a workstation printed, once it has ended.
    static QStringList Saida(QProcess& AP)
    {
        EXPECT_TRUE(AP.waitForFinished(120000)) << "the workstation did not end";
        EXPECT_EQ(AP.exitCode(), 0);
        // One entry per printed line, empty lines dropped.
        return QString::fromUtf8(AP.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    static bool AguardarLinha(QProcess& AP, const QString& ALinha, QStringList& ALidas)
    {
        // Lines read while waiting are appended to ALidas, so the caller can prepend them to what
        // Saida returns later.
        return EsperarAte(
            [&] {
                while (AP.canReadLine())
                    ALidas << QString::fromUtf8(AP.readLine()).trimmed();
                return ALidas.contains(ALinha);
            },
            "the workstation to print " + ALinha.toStdString(), std::chrono::seconds(60));
    }

    // First column of the first row, or an empty string when the query returns no rows.
    QString Valor(const QString& ASql) { return banco.QryResult(ASql).Linhas().value(0).value(0); }

    // Boleto documents the gateway received, per phone.
    std::map<QString, int> BoletosPorTelefone()
    {
        std::map<QString, int> r;
        for (const auto& req : gateway.Requisicoes("POST", "/message/sendMedia/.*"))
            ++r[req.Json["number"].toString()];
        return r;
    }
    std::map<QString, int> EmailsPorDestinatario()
    {
        std::map<QString, int> r;
        for (const TMensagemRecebida& m : smtp.Recebidas())
            ++r[m.DestinatariosEnvelope.join(",")];
        return r;
    }
    // Every row of the queue once: the gateway's or the mail server's count.
    void ConferirCadaLinhaUmaVez(const QString& ACanal)
    {
        if (ACanal == "whatsapp") {
            // Customer 1 has two rows and customer 2 one, hence counts of 2 and 1 per phone.
            const std::map<QString, int> esperado{{"551187654321", 2}, {"556299998888", 1}};
            EXPECT_EQ(BoletosPorTelefone(), esperado);
            // Three rows times three texts each gives 9.
            EXPECT_EQ(gateway.Requisicoes("POST", "/message/sendText/.*").size(), 9) << "text, line and survey per row";
            EXPECT_EQ(gateway.Requisicoes("POST", "/chat/fetchProfile/.*").size(), 3) << "one number check per row";
            EXPECT_EQ(Valor("select count(*) from mensagens_zap where enviado = 'True' and status_telcel1 = 'Sucesso'"),
                      "3");
        } else {
            const std::map<QString, int> esperado{{"joao@example.com,financeiro@example.com", 1},
                                                  {"maria@example.com", 2}};
            EXPECT_EQ(EmailsPorDestinatario(), esperado);
            EXPECT_EQ(Valor("select count(*) from mensagens_email where enviado = 'True'"), "3");
        }
    }
    static QString Recusa(const QString& ACanal)
    {
        return QString("CAIXA Mensagem: Outro computador (ou outra cópia do programa) já está enviando %1 deste banco "
                       "de dados!|Este envio só poderá ser iniciado quando aquele terminar.")
            .arg(ACanal == "whatsapp" ? "as mensagens do Whatsapp" : "os E-mails");
    }
    // What the workstation that sends prints: the first WhatsApp message's
    // question (answered Cancel), then the end of the queue.
    static QStringList Enviou(const QString& ACanal)
    {
        // Only WhatsApp asks about sending the first message early; e-mail goes straight to its
        // end box.
        if (ACanal == "whatsapp")
            return {"INICIADO", "CAIXA Confirmar: Deseja enviar a Primeira mensagem sem esperar o tempo necessário?",
                    "CAIXA Mensagem: Envio das Mensagens via Whatsapp finalizado!", "FIM"};
        return {"INICIADO", "CAIXA Mensagem: Envio dos E-mails finalizado!", "FIM"};
    }

    TServidorFirebird servidor;
    QString caminho;
    TfrmTelaConexao banco;
    QTemporaryDir pastaA;
    QTemporaryDir pastaB;
    QTemporaryDir pastaDoTeste;
    TFakeGateway gateway;
    TServidorSmtpDeTeste smtp;
};

} // namespace

TEST_F(TwoWorkstationsTest, BothPressStartTogetherAndEveryRowGoesOnce)
{
    Enfileirar(1);
    for (const QString canal : {"whatsapp", "email"}) {
        SCOPED_TRACE(canal.toStdString());
        // Both workstations get the same file path; the file's creation below is the single press
        // they both wait for.
        const QString largada = pastaDoTeste.filePath("largada-" + canal);
        auto a = Estacao(pastaA.path(), canal, 200, 1, largada);
        auto b = Estacao(pastaB.path(), canal, 200, 1, largada);
        // Both have their panel open and wait for the press.
        QThread::msleep(1500);
        QFile(largada).open(QIODevice::WriteOnly);
        const QStringList saidaA = Saida(*a);
        const QStringList saidaB = Saida(*b);

        // Whichever printed "INICIADO" is the sender; the other must show the refusal box, then
        // "RECUSADO" and "FIM".
        const bool aEnviou = saidaA.contains("INICIADO");
        const QStringList& enviou = aEnviou ? saidaA : saidaB;
        const QStringList& recusada = aEnviou ? saidaB : saidaA;
        EXPECT_EQ(enviou, Enviou(canal)) << enviou.join("\n").toStdString();
        EXPECT_EQ(recusada, (QStringList{Recusa(canal), "RECUSADO", "FIM"})) << recusada.join("\n").toStdString();
        ConferirCadaLinhaUmaVez(canal);
    }
}

TEST_F(TwoWorkstationsTest, StartWhileTheOtherCountsDownIsRefusedAndSendsNothing)
{
    // Each message waits 10 seconds, a quarter of a real second each: the
    // first goes well after the second workstation has come and gone.
    Enfileirar(5);
    for (const QString canal : {"whatsapp", "email"}) {
        SCOPED_TRACE(canal.toStdString());
        auto a = Estacao(pastaA.path(), canal, 250, 10);
        QStringList lidasA;
        ASSERT_TRUE(AguardarLinha(*a, "INICIADO", lidasA)) << lidasA.join("\n").toStdString();
        const auto segundosGuardados = [&] {
            return Valor("select sum(tempo + tempo_mensagem_base) from mensagens_zap");
        };
        if (canal == "whatsapp") {
            // Once the stored total is no longer 30, the countdown is under way and the channel is
            // held.
            ASSERT_TRUE(EsperarAte([&] { return segundosGuardados() != "30"; }, "the first second off the queue"));
        }
        // Counts taken before the second workstation starts; they must be unchanged once it has
        // ended.
        const qsizetype mensagens = gateway.Requisicoes("POST", "/message/.*").size();
        const qsizetype emails = smtp.Recebidas().size();

        auto b = Estacao(pastaB.path(), canal, 250, 10);
        const QStringList saidaB = Saida(*b);
        EXPECT_EQ(saidaB, (QStringList{Recusa(canal), "RECUSADO", "FIM"})) << saidaB.join("\n").toStdString();
        EXPECT_EQ(gateway.Requisicoes("POST", "/message/.*").size(), mensagens) << "nothing sent meanwhile";
        EXPECT_EQ(smtp.Recebidas().size(), emails);

        // Lines read while waiting for "INICIADO" plus the rest, compared as one sequence.
        const QStringList saidaA = lidasA + Saida(*a);
        EXPECT_EQ(saidaA, Enviou(canal)) << saidaA.join("\n").toStdString();
        ConferirCadaLinhaUmaVez(canal);
    }
}

TEST_F(TwoWorkstationsTest, HolderKilledLeavesTheChannelToTheOther)
{
    // The holder would wait 6 or 10 real seconds before its first message.
    Enfileirar(3);
    for (const QString canal : {"whatsapp", "email"}) {
        SCOPED_TRACE(canal.toStdString());
        auto a = Estacao(pastaA.path(), canal, 1000, 10);
        QStringList lidasA;
        ASSERT_TRUE(AguardarLinha(*a, "INICIADO", lidasA)) << lidasA.join("\n").toStdString();
        // Keeps the holder inside its wait, with nothing sent yet, when it is killed.
        QThread::msleep(1500);
        // Dead at once, with no chance to let anything go: SIGKILL, or
        // TerminateProcess on Windows.
        a->kill();
        ASSERT_TRUE(a->waitForFinished(10000));
        // Confirms the process died from the kill rather than ending on its own.
        EXPECT_EQ(a->exitStatus(), QProcess::CrashExit);

        // No cleaning by hand: the server dropped the dead workstation's
        // connection, and with it the reservation.
        auto b = Estacao(pastaB.path(), canal, 5, 0);
        const QStringList saidaB = Saida(*b);
        EXPECT_EQ(saidaB, Enviou(canal)) << saidaB.join("\n").toStdString();
        // The counts must be exactly one per row, so the killed holder sent nothing before it
        // died.
        ConferirCadaLinhaUmaVez(canal);
    }
}
