// What each queue row sends of its title, through both send loops: the
// title's own line and boleto, nothing when its boleto cannot be made, and
// no boleto ever written to disk.
#include "dispatch/envio/LacoDeEnvioDeTeste.h"
#include "support/ArquivosGravados.h"
#include "support/FilhosDaJanela.h"
#include "support/ImpressaoQt.h"
#include "support/TitulosDeTeste.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// What one customer received of a notice: every text, and the boleto.
struct TEntrega {
    QStringList Textos;
    QString NomeDoPdf;
    QByteArray Pdf;
};

// The bool parameter selects the channel: true runs every test on the WhatsApp panel, false on the
// e-mail panel.
class BoletoDaFilaTest : public TCanaisDeTeste<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override
    {
        TCanaisDeTeste::SetUp();
        if (EhWhatsapp())
            AbrirPainelDeTeste(frmTelaPainelDeMensagensWhatsapp);
        else
            AbrirPainelDeTeste(frmTelaPainelDeMensagensEmail);
    }
    void TearDown() override
    {
        EncerrarPaineis();
        TCanaisDeTeste::TearDown();
    }

    bool EhWhatsapp() const { return GetParam(); }
    QString Fila() const { return EhWhatsapp() ? "mensagens_zap" : "mensagens_email"; }
    TPainelDeMensagens* Painel() const
    {
        // The cast gives both branches of the conditional a single type, the common panel base.
        return EhWhatsapp() ? static_cast<TPainelDeMensagens*>(frmTelaPainelDeMensagensWhatsapp)
                            : frmTelaPainelDeMensagensEmail;
    }
    QTreeWidget* ComFalha() const
    {
        // Each branch looks up the same child name on whichever channel's panel is open.
        return EhWhatsapp()
                   ? &Filho<QTreeWidget>(*frmTelaPainelDeMensagensWhatsapp, "ListaMensagensFinalizadasComFalha")
                   : &Filho<QTreeWidget>(*frmTelaPainelDeMensagensEmail, "ListaMensagensFinalizadasComFalha");
    }

    QString Enfileirar(int ACodcli, const QString& ANumero) { return EnfileirarTitulo(db, Fila(), ACodcli, ANumero); }

    // Presses "Iniciar o Envio" over the rows queued and serves the task
    // until the queue is done.
    void EnviarTudo()
    {
        // Both channels reload the queue first, so rows inserted after SetUp are on the panel
        // before the send starts.
        if (EhWhatsapp()) {
            frmTelaPainelDeMensagensWhatsapp->updateTelaMensagensWhatsapp();
            frmTelaPainelDeMensagensWhatsapp->IniciarContadores();
        } else {
            frmTelaPainelDeMensagensEmail->UpdateTelaMensagensEmail();
            frmTelaPainelDeMensagensEmail->BotaoIniciarEnvioClick();
        }
        // Waits while the panel reports active tasks, then processes events five more times so
        // posted work runs.
        AguardarFimDoEnvio(Painel());
    }

    // What customer ACodcli received, on their phone or at their address.
    QList<TEntrega> Entregas(int ACodcli)
    {
        QList<TEntrega> entregas;
        if (EhWhatsapp()) {
            // The stored mobile number is normalised with ConvertNumber so it compares equal to
            // the "number" field the gateway received.
            const QString numero = TdtmUtils::ConvertNumber(
                db.Valor(QStringLiteral("select telcel from clientes where id = %1").arg(ACodcli)));
            TEntrega entrega;
            for (const auto& r : gateway.Requisicoes("POST", "/message/sendText/.*"))
                if (r.Json["number"].toString() == numero)
                    entrega.Textos << r.Json["text"].toString();
            // When several media posts go to the number, the last one's name and bytes are kept.
            for (const auto& r : gateway.Requisicoes("POST", "/message/sendMedia/.*"))
                if (r.Json["number"].toString() == numero) {
                    entrega.NomeDoPdf = r.Json["fileName"].toString();
                    entrega.Pdf = QByteArray::fromBase64(r.Json["media"].toString().toLatin1());
                }
            // On WhatsApp everything sent to one number folds into one entry, so this list has
            // zero or one element however many requests were made.
            if (!entrega.Textos.isEmpty() || !entrega.Pdf.isEmpty())
                entregas << entrega;
            return entregas;
        }
        // On e-mail each received message whose envelope includes the address is a separate entry,
        // so a duplicate send shows as a second entry.
        const QString endereco = db.Valor(QStringLiteral("select email from clientes where id = %1").arg(ACodcli));
        for (const TMensagemRecebida& m : servidor.Recebidas())
            if (m.DestinatariosEnvelope.contains(endereco)) {
                TEntrega entrega;
                for (const TParteRecebida& parte : m.Partes) {
                    // Only HTML parts count as text; if a message has several PDF parts, the last
                    // one wins.
                    if (parte.Tipo == QLatin1String("text/html"))
                        entrega.Textos << parte.Texto;
                    if (parte.Tipo == QLatin1String("application/pdf")) {
                        entrega.NomeDoPdf = parte.NomeDoArquivo;
                        entrega.Pdf = parte.Conteudo;
                    }
                }
                entregas << entrega;
            }
        return entregas;
    }

    QString Coluna(const QString& AId, const QString& AColuna)
    {
        // AId is inserted unquoted into the where clause.
        return db.Valor(QStringLiteral("select %1 from %2 where id = %3").arg(AColuna, Fila(), AId));
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Channels, BoletoDaFilaTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& AInfo) {
                             // Appends Whatsapp or Email to each test name.
                             return AInfo.param ? "Whatsapp" : "Email";
                         });

// Customers 10 and 11 share a document number and a due date: each gets the
// line, the amount and the boleto of their own title.
TEST_P(BoletoDaFilaTest, EachRowSendsItsOwnCustomersTitle)
{
    // Customers 10 and 11 are both queued with document "8001", so a lookup that ignores the
    // customer would send the same title twice.
    InserirDocumentoDeDoisClientes(db);
    Enfileirar(10, "8001");
    Enfileirar(11, "8001");
    EnviarTudo();

    struct TCaso {
        int codcli;
        QString linha, outraLinha, pagador, outroPagador, valor, outroValor;
    };
    // Each case pairs what must appear for that customer with the other customer's line, payer and
    // amount, which must not.
    for (const TCaso& c :
         {TCaso{10, LinhaDoCliente10, LinhaDoCliente11, "ANTÔNIO PRIMEIRO", "BEATRIZ SEGUNDA", "15,00", "16,00"},
          TCaso{11, LinhaDoCliente11, LinhaDoCliente10, "BEATRIZ SEGUNDA", "ANTÔNIO PRIMEIRO", "16,00", "15,00"}}) {
        SCOPED_TRACE(c.codcli);
        const QList<TEntrega> entregas = Entregas(c.codcli);
        ASSERT_EQ(entregas.size(), 1);
        const TEntrega& e = entregas.first();
        const QString textos = e.Textos.join('\n');
        EXPECT_TRUE(textos.contains(c.linha)) << textos.toStdString();
        EXPECT_FALSE(textos.contains(c.outraLinha));
        if (EhWhatsapp()) {
            // Being inside a longer text is not enough here; one WhatsApp message must be exactly
            // the line.
            EXPECT_TRUE(e.Textos.contains(c.linha)) << "the line as a message of its own";
        }
        EXPECT_EQ(e.NomeDoPdf, c.pagador + ".pdf");
        const QString pdf = TextoDoPdf(e.Pdf);
        // The payer appears as name and code, e.g. "ANTÔNIO PRIMEIRO (10)" for customer 10.
        EXPECT_TRUE(pdf.contains(QStringLiteral("%1 (%2)").arg(c.pagador).arg(c.codcli))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(c.valor));
        EXPECT_FALSE(pdf.contains(c.outroPagador));
        EXPECT_FALSE(pdf.contains(c.outroValor));
    }
}

// A row whose boleto cannot be made sends nothing at all, not even the text
// and the line; it fails with the reason and the queue goes on.
TEST_P(BoletoDaFilaTest, RowWhoseBoletoCannotBeMadeSendsNothingAndSaysWhy)
{
    struct TCaso {
        const char* nome;
        int codcli;
        // Queues the row; returns its id.
        std::function<QString()> enfileirar;
        QString motivo;
    };
    // Three ways to fail: a nosso número of "X"; the title renumbered in np from 6001 to 6009
    // after queueing; and customer 2's document moved onto a row of customer 1.
    const QList<TCaso> casos = {
        {"nosso número X", 14, [this] { return Enfileirar(14, "8301"); }, "Nosso número do boleto inválido: 'X'"},
        {"title no longer in the ERP", 6,
         [this] {
             const QString id = Enfileirar(6, "6001");
             db.Executar("update np set numero = '6009' where numero = '6001'");
             return id;
         },
         "não encontrado"},
        {"another customer's document", 1,
         [this] {
             const QString id = Enfileirar(2, "2001");
             db.Executar(QStringLiteral("update %1 set codcli = 1 where id = %2").arg(Fila(), id));
             return id;
         },
         "não encontrado"},
    };
    // Inserted once; the cases then run one after another on the same database and panel.
    InserirTituloSemBoletoPossivel(db);
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Cleared per case, so the first box recorded belongs to this case's send.
        dialogos.Limpar();
        const QString id = c.enfileirar();
        // A good row queued after the failing one shows whether the loop continued past the
        // failure.
        const QString seguinte = Enfileirar(2, "2001");

        EnviarTudo();

        // In the third case the check is on customer 1, because customer 2 legitimately receives
        // the following row.
        EXPECT_TRUE(Entregas(c.codcli).isEmpty()) << "nothing reached the customer";
        EXPECT_EQ(Coluna(seguinte, "enviado"), "True") << "the queue went on";
        // The attempt is stamped even though nothing was sent.
        EXPECT_NE(Coluna(id, "tentativa_de_envio"), "");
        if (EhWhatsapp()) {
            EXPECT_EQ(Coluna(id, "enviado"), "Numero Invalido");
            EXPECT_EQ(Coluna(id, "status_telcel1"), "Falha");
            EXPECT_TRUE(Coluna(id, "log_erro").startsWith("Boleto não gerado: "))
                << Coluna(id, "log_erro").toStdString();
            EXPECT_TRUE(Coluna(id, "log_erro").contains(c.motivo)) << Coluna(id, "log_erro").toStdString();
        } else {
            EXPECT_EQ(Coluna(id, "enviado"), "E-mail Invalido");
        }
        // The failed-list captions are row ids, so the failing row must be listed there.
        EXPECT_TRUE(Legendas(ComFalha()).contains(id));
        const QStringList caixas = dialogos.Textos();
        ASSERT_FALSE(caixas.isEmpty());
        EXPECT_TRUE(caixas.first().contains("não pôde ser gerado") && caixas.first().contains(c.motivo))
            << caixas.first().toStdString();
    }
}

// The boleto is made in memory: not even for a moment is a customer's
// boleto a file beside the program, where a crash or a close would leave it.
TEST_P(BoletoDaFilaTest, NoBoletoIsEverWrittenBesideTheProgram)
{
    Enfileirar(6, "6001");
    // Set up on the database's folder before the send, so files written during it are listed
    // afterwards.
    TArquivosGravados gravados(db.Pasta());
    EnviarTudo();

    ASSERT_EQ(Entregas(6).size(), 1);
    // "%PDF-" is the header every PDF file starts with.
    EXPECT_TRUE(Entregas(6).first().Pdf.startsWith("%PDF-"));
    for (const QString& nome : gravados.Nomes())
        EXPECT_FALSE(nome.contains(".pdf", Qt::CaseInsensitive)) << nome.toStdString();
}
