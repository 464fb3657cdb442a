/*
 * Tests EnviarMensagemSmtp against TServidorSmtpDeTeste, a local server that records each message
 * it takes in. For each message it keeps the TLS state, the login, the envelope, the headers and
 * the parsed parts. SmtpSendTest shares one server across the suite, and EnviarEReceber picks out
 * the one message added by each send. Other tests cover header texts that must come back exact in
 * 7-bit mail, and environment variables that redirect the built-in server. A table of failures
 * checks each error's text and RecusaDaMensagem, and a last test shows a partly refused send
 * returning its refused addresses.
 */
#include "fakes/CertificadoDeTeste.h"
#include "fakes/ServidorSmtpDeTeste.h"
#include "platform/Smtp.h"
#include "support/ImpressaoQt.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The header is followed by 200 runs of every byte from 0 to 255 (51200 bytes), then a mix of CR
// and LF and the end marker.
QByteArray PdfDeTeste()
{
    // Every byte value, CR and LF alone and in pairs, and more than one line
    // of Base64: whatever the transfer encoding does must come back exact.
    QByteArray pdf("%PDF-1.4\n%\xE2\xE3\xCF\xD3\r\n");
    for (int volta = 0; volta < 200; ++volta)
        for (int b = 0; b < 256; ++b)
            pdf += char(b);
    pdf += "\r\n\r\n\n\r%%EOF\n";
    return pdf;
}

// A minimal complete message that each test copies and edits; its HTML ends with CRLF.
TMensagemSmtp MensagemBasica()
{
    TMensagemSmtp m;
    m.Remetente = QStringLiteral("cobranca@empresa.com.br");
    m.NomeRemetente = QStringLiteral("Empresa");
    m.Destinatarios = {QStringLiteral("cliente@example.com")};
    m.Assunto = QStringLiteral("Boleto");
    m.Html = QStringLiteral("<p>Olá</p>\r\n");
    return m;
}

// True when every byte is at most 0x7F; the UTF-8 "á" in "Olá" (0xC3 0xA1) would make it false.
bool SeteBits(const QByteArray& ABytes)
{
    for (char ch : ABytes)
        if (quint8(ch) > 0x7F)
            return false;
    return true;
}

QString SemCr(QString ATexto)
{
    // Dropping CR makes the comparison ignore whether line ends arrive as CRLF or LF.
    return ATexto.remove(u'\r');
}

class SmtpSendTest : public ::testing::Test {
protected:
    // One server is started before the suite's first test and destroyed after its last, so
    // received messages pile up across tests.
    static void SetUpTestSuite() { s_servidor = std::make_unique<TServidorSmtpDeTeste>(); }
    static void TearDownTestSuite() { s_servidor.reset(); }

    static TMensagemRecebida EnviarEReceber(const TMensagemSmtp& AM)
    {
        // The count before the send identifies the new message: the send must add exactly one, and
        // that one is last in the list.
        const qsizetype antes = s_servidor->Recebidas().size();
        EnviarMensagemSmtp(s_servidor->Endereco(), QStringLiteral("cobranca@empresa.com.br"),
                           QStringLiteral("s3nh@ 'secreta'"), AM);
        const QList<TMensagemRecebida> recebidas = s_servidor->Recebidas();
        // Throwing here makes the calling test fail rather than compare against another test's
        // message.
        if (recebidas.size() != antes + 1)
            throw std::runtime_error("the server did not receive exactly one message");
        return recebidas.last();
    }

    static std::unique_ptr<TServidorSmtpDeTeste> s_servidor;
};
// Definition of the suite's static server pointer.
std::unique_ptr<TServidorSmtpDeTeste> SmtpSendTest::s_servidor;

TEST_F(SmtpSendTest, DeliversHtmlAndPdfAsMultipartMixedOverTlsWithLogin)
{
    TMensagemSmtp m = MensagemBasica();
    m.Destinatarios = {QStringLiteral("a@example.com"), QStringLiteral("b@example.org")};
    m.Html = QStringLiteral("<html><body>\r\n<p>Olá, João! Você deve R$ 1.234,56 — vencimento 05/01.</p>\r\n"
                            "<p>%1</p>\r\n</body></html>\r\n")
                 .arg(QString(300, u'x')); // a line longer than SMTP allows raw
    // The attachment is the full byte table above, so any change made by the encoding shows up.
    m.Anexo = TAnexoPdf{QStringLiteral("boleto.pdf"), PdfDeTeste()};

    const TMensagemRecebida r = EnviarEReceber(m);

    EXPECT_TRUE(r.Tls);
    EXPECT_EQ(r.Login, QStringLiteral("cobranca@empresa.com.br"));
    // EXPECT_TRUE instead of EXPECT_EQ keeps the password out of the failure output.
    EXPECT_TRUE(r.Senha == QStringLiteral("s3nh@ 'secreta'")) << "the password differs";
    EXPECT_EQ(r.RemetenteEnvelope, QStringLiteral("cobranca@empresa.com.br"));
    EXPECT_EQ(r.DestinatariosEnvelope, m.Destinatarios);
    EXPECT_EQ(r.Para, m.Destinatarios);
    EXPECT_EQ(r.EnderecoRemetente, QStringLiteral("cobranca@empresa.com.br"));
    EXPECT_EQ(r.Tipo, QStringLiteral("multipart/mixed"));
    EXPECT_TRUE(r.Defeitos.isEmpty()) << r.Defeitos.join(u'\n').toStdString();
    // The whole raw message must be 7-bit even though the HTML has accents and the PDF is binary.
    EXPECT_TRUE(SeteBits(r.Bruta));
    EXPECT_TRUE(r.Bruta.contains("\r\nDate: ")) << r.Bruta.left(600).toStdString();
    ASSERT_EQ(r.Partes.size(), 2);
    EXPECT_EQ(r.Partes[0].Tipo, QStringLiteral("text/html"));
    EXPECT_EQ(r.Partes[0].Charset, QStringLiteral("utf-8"));
    EXPECT_EQ(SemCr(r.Partes[0].Texto), SemCr(m.Html));
    EXPECT_EQ(r.Partes[1].Tipo, QStringLiteral("application/pdf"));
    EXPECT_EQ(r.Partes[1].Disposicao, QStringLiteral("attachment"));
    EXPECT_EQ(r.Partes[1].NomeDoArquivo, QStringLiteral("boleto.pdf"));
    // EXPECT_TRUE keeps the 51 KB attachment from being printed on a mismatch.
    EXPECT_TRUE(r.Partes[1].Conteudo == m.Anexo->Conteudo) << "the attachment's bytes changed";
}

TEST_F(SmtpSendTest, EveryMessageCarriesItsOwnMessageIdAndItsDate)
{
    const TMensagemRecebida a = EnviarEReceber(MensagemBasica());
    const TMensagemRecebida b = EnviarEReceber(MensagemBasica());
    for (const TMensagemRecebida& r : {a, b}) {
        // Each header name must appear exactly once in the received header list.
        EXPECT_EQ(r.Cabecalhos.count(QStringLiteral("Message-ID")), 1) << r.Cabecalhos.join(u',').toStdString();
        EXPECT_EQ(r.Cabecalhos.count(QStringLiteral("Date")), 1);
        // The Message-ID must be wrapped in angle brackets and end in the sender's domain.
        EXPECT_TRUE(r.MessageId.startsWith(u'<') && r.MessageId.endsWith(QStringLiteral("@empresa.com.br>")))
            << r.MessageId.toStdString();
        // Date must parse as RFC 2822 and lie within 120 seconds of now, in either direction.
        const QDateTime data = QDateTime::fromString(r.Data, Qt::RFC2822Date);
        ASSERT_TRUE(data.isValid()) << r.Data.toStdString();
        EXPECT_LE(qAbs(data.secsTo(QDateTime::currentDateTime())), 120) << r.Data.toStdString();
    }
    // Two sends of the same message still get different IDs.
    EXPECT_NE(a.MessageId, b.MessageId);
}

TEST_F(SmtpSendTest, WithoutAttachmentSendsTheHtmlAlone)
{
    const TMensagemRecebida r = EnviarEReceber(MensagemBasica());
    ASSERT_EQ(r.Partes.size(), 1);
    EXPECT_EQ(r.Partes[0].Tipo, QStringLiteral("text/html"));
}

TEST_F(SmtpSendTest, AnAccentedDomainTravelsInItsAsciiForm)
{
    TMensagemSmtp m = MensagemBasica();
    // Only the domain has an accent; the local part stays ASCII.
    m.Destinatarios = {QStringLiteral("joao@exâmple.com.br")};

    const TMensagemRecebida r = EnviarEReceber(m);

    // The envelope and the To header both carry the domain in its "xn--" ASCII form, and the raw
    // message stays 7-bit.
    EXPECT_EQ(r.DestinatariosEnvelope, QStringList{QStringLiteral("joao@xn--exmple-xta.com.br")});
    EXPECT_EQ(r.Para, QStringList{QStringLiteral("joao@xn--exmple-xta.com.br")});
    EXPECT_TRUE(SeteBits(r.Bruta));
}

// Display name, subject and attachment name as a standard mail reader
// decodes them, with the raw message kept to 7 bits.
struct TCasoDeCabecalho {
    // Label shown by SCOPED_TRACE when a case fails.
    const char* descricao;
    QString nome;
    QString assunto;
    QString arquivo;
};

TEST_F(SmtpSendTest, HeaderTextsArriveDecodedExactly)
{
    // The cases cover plain ASCII, and specials that need quoting: a comma, quotes, a backslash,
    // parentheses and a subject shaped like an encoded word that must stay literal. They also
    // cover accented text, texts long enough with four-byte characters to span several header
    // lines, and an empty name and subject.
    const QList<TCasoDeCabecalho> casos = {
        {"plain ASCII", QStringLiteral("Empresa Modelo"), QStringLiteral("Boleto de cobranca"),
         QStringLiteral("MARIA.pdf")},
        {"ASCII specials", QStringLiteral("Silva, Souza \"&\" Cia. (Matriz)"),
         QStringLiteral("Aviso: =?nao e palavra codificada?="), QStringLiteral("a \"b\" \\ c;d.pdf")},
        {"accents", QStringLiteral("Comércio Molvarin Ltda"), QStringLiteral("Cobrança – Ação necessária"),
         QStringLiteral("JOÃO D'ÁVILA CONCEIÇÃO.pdf")},
        {"long, with four-byte characters",
         QStringLiteral("Distribuidora São João das Águas Claras de Goiânia e Região Metropolitana 🚚"),
         QStringLiteral("Lembrete de vencimento: sua parcela de número 12 vence amanhã, não esqueça 📅✅ "
                        "— atenção às condições de pagamento após o vencimento"),
         QStringLiteral("Boleto João D'Ávila Conceição — parcela 1 de 2 — vencimento em março 📄 e mais "
                        "um texto para passar de uma linha.pdf")},
        {"empty name and subject", QString(), QString(), QStringLiteral("x.pdf")},
    };
    for (const TCasoDeCabecalho& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        TMensagemSmtp m = MensagemBasica();
        m.NomeRemetente = caso.nome;
        m.Assunto = caso.assunto;
        // Each case sends a small PDF, so the attachment name goes through the same check.
        m.Anexo = TAnexoPdf{caso.arquivo, QByteArray("%PDF-1.4 x")};

        const TMensagemRecebida r = EnviarEReceber(m);

        EXPECT_EQ(r.NomeRemetente, caso.nome);
        EXPECT_EQ(r.EnderecoRemetente, m.Remetente);
        EXPECT_EQ(r.Assunto, caso.assunto);
        ASSERT_EQ(r.Partes.size(), 2);
        EXPECT_EQ(r.Partes[1].NomeDoArquivo, caso.arquivo);
        EXPECT_TRUE(r.Defeitos.isEmpty()) << r.Defeitos.join(u'\n').toStdString();
        EXPECT_TRUE(SeteBits(r.Bruta)) << r.Bruta.left(800).toStdString();
        // Lines are split on LF, so the CR left at each end counts toward the 998 bytes.
        for (const QByteArray& linha : r.Bruta.split('\n'))
            EXPECT_LE(linha.size(), 998) << "a line longer than SMTP allows";
    }
}

TEST(SmtpServer, TheEnvironmentCanPointTheBuiltInServerElsewhere)
{
    // The configured server is saved here and restored at the end; every check before the restore
    // is an EXPECT, so the restore is always reached.
    const TServidorSmtp anterior = ServidorSmtp();
    for (const char* nome : {"MOLVARIN_SMTP_HOST", "MOLVARIN_SMTP_PORT", "MOLVARIN_CA_FILE"})
        qunsetenv(nome);
    IniciarServidorSmtp();
    // With the three variables unset, the built-in defaults are smtp.gmail.com on port 587 with no
    // CA file.
    EXPECT_EQ(ServidorSmtp().Host, QStringLiteral("smtp.gmail.com"));
    EXPECT_EQ(ServidorSmtp().Porta, 587);
    EXPECT_TRUE(ServidorSmtp().ArquivoCa.isEmpty());

    TServidorSmtpDeTeste servidor;
    qputenv("MOLVARIN_SMTP_HOST", "127.0.0.1");
    qputenv("MOLVARIN_SMTP_PORT", QByteArray::number(servidor.Porta()));
    // The test certificate is given as the CA file, so the client trusts the local server's TLS.
    qputenv("MOLVARIN_CA_FILE", CertificadoDeTeste().Certificado.toUtf8());
    IniciarServidorSmtp();
    // The variables are cleared right after IniciarServidorSmtp, and the send still reaches the
    // local server: the values are taken once, at start.
    for (const char* nome : {"MOLVARIN_SMTP_HOST", "MOLVARIN_SMTP_PORT", "MOLVARIN_CA_FILE"})
        qunsetenv(nome);

    EXPECT_NO_THROW(EnviarMensagemSmtp(ServidorSmtp(), QStringLiteral("u@empresa.com.br"), QStringLiteral("s"),
                                       MensagemBasica()));
    EXPECT_EQ(servidor.Recebidas().size(), 1);
    DefinirServidorSmtp(anterior);
}

// Every way a send can fail: nothing is delivered, the error says in
// Portuguese what happened before the library's text, and only a fault of
// the message itself says so.
struct TCasoDeFalha {
    // Shown by SCOPED_TRACE when the case fails.
    const char* descricao;
    // How the test server misbehaves in this case.
    TOpcoesServidorSmtp opcoes;
    QStringList destinatarios;
    // When false, the client is given an address whose certificate it does not trust.
    bool confiarNoCertificado;
    // When false, the address has no server listening.
    bool servidorNoAr;
    // Expected value of RecusaDaMensagem(): true only where the message or its addresses were at
    // fault.
    bool recusaDaMensagem;
    QString oQueAconteceu; // in the text's first line
    QString trechoDoTexto; // the library's or the server's words, after it
};

TEST(SmtpFailures, SayWhatHappenedAndTellAFaultOfTheMessageFromEveryOtherFailure)
{
    const QStringList umBom = {QStringLiteral("cliente@example.com")};
    const QString enderecoRecusado = QStringLiteral("O servidor de e-mail recusou o endereço do cliente.");
    const QString enderecoInvalido = QStringLiteral("Endereço de e-mail inválido: ");
    TOpcoesServidorSmtp mudo;
    mudo.Mudo = true;
    TOpcoesServidorSmtp saudacaoEstranha;
    saudacaoEstranha.Saudacao = QStringLiteral("554 Servico indisponivel");
    // Recipient, message and address problems expect RecusaDaMensagem true, while login, STARTTLS,
    // certificate, connection, timeout and greeting failures expect false. An empty trechoDoTexto
    // skips the second check, since contains of an empty string is true.
    const QList<TCasoDeFalha> casos = {
        {"recipient refused",
         {false, false, {QStringLiteral("nao.existe@example.com")}},
         {QStringLiteral("nao.existe@example.com")},
         true,
         true,
         true,
         enderecoRecusado,
         QStringLiteral("550")},
        {"both recipients refused",
         {false, false, {QStringLiteral("nao.existe@example.com"), QStringLiteral("outro@example.com")}},
         {QStringLiteral("nao.existe@example.com"), QStringLiteral("outro@example.com")},
         true,
         true,
         true,
         enderecoRecusado,
         QStringLiteral("outro@example.com (550")},
        {"message refused once the server had its data",
         {false, false, {}, true},
         umBom,
         true,
         true,
         true,
         QStringLiteral("O servidor de e-mail recusou a mensagem."),
         QStringLiteral("554")},
        {"accented local part the server cannot take",
         {},
         {QStringLiteral("joão@example.com")},
         true,
         true,
         true,
         enderecoRecusado,
         QStringLiteral("500")},
        {"address without a domain",
         {},
         {QStringLiteral("fulano sem arroba")},
         true,
         true,
         true,
         enderecoInvalido,
         QStringLiteral("fulano sem arroba")},
        {"domain of one label",
         {},
         {QStringLiteral("fulano@example")},
         true,
         true,
         true,
         enderecoInvalido,
         QStringLiteral("fulano@example")},
        {"two at signs",
         {},
         {QStringLiteral("a@b@example.com")},
         true,
         true,
         true,
         enderecoInvalido,
         QStringLiteral("a@b@example.com")},
        {"address smuggling a command",
         {},
         {QStringLiteral("a@example.com>\r\nRCPT TO:<b@example.com")},
         true,
         true,
         true,
         enderecoInvalido,
         QString()},
        {"no recipient at all", {}, {}, true, true, true, QStringLiteral("Nenhum destinatário informado."), QString()},
        {"login refused",
         {false, true, {}},
         umBom,
         true,
         true,
         false,
         QStringLiteral("O servidor de e-mail recusou o login da conta de envio. Confira o e-mail e a senha"),
         QStringLiteral("Login denied (535")},
        {"STARTTLS not offered",
         {true, false, {}},
         umBom,
         true,
         true,
         false,
         QStringLiteral("não ofereceu conexão segura (STARTTLS)"),
         QStringLiteral("STARTTLS")},
        {"certificate not trusted",
         {},
         umBom,
         false,
         true,
         false,
         QStringLiteral("A conexão segura (TLS) com o servidor de e-mail 127.0.0.1:"),
         QStringLiteral("certificate")},
        {"server down",
         {},
         umBom,
         true,
         false,
         false,
         QStringLiteral("Não foi possível conectar ao servidor de e-mail 127.0.0.1:"),
         QStringLiteral("Couldn't connect to server")},
        {"server that never answers", mudo, umBom, true, true, false,
         QStringLiteral("não respondeu a tempo. Verifique a conexão com a internet"), QStringLiteral("timed out")},
        {"server that does not greet", saudacaoEstranha, umBom, true, true, false,
         QStringLiteral("deu uma resposta inesperada"), QStringLiteral("unexpected smtp-server response: 554")},
    };
    for (const TCasoDeFalha& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        TServidorSmtpDeTeste servidor(caso.opcoes);
        TServidorSmtp endereco = servidor.Endereco(caso.confiarNoCertificado, caso.servidorNoAr);
        // A server that never answers would otherwise hold the case for the usual connect time;
        // one second is enough.
        if (caso.opcoes.Mudo)
            endereco.SegundosParaConectar = 1;
        TMensagemSmtp m = MensagemBasica();
        m.Destinatarios = caso.destinatarios;
        m.Anexo = TAnexoPdf{QStringLiteral("boleto.pdf"), PdfDeTeste()};

        try {
            // Every case sends the full PDF as well, so a case fails on its own fault and not on
            // the attachment.
            EnviarMensagemSmtp(endereco, QStringLiteral("cobranca@empresa.com.br"), QStringLiteral("senha"), m);
            ADD_FAILURE() << "the send did not fail";
        } catch (const TErroSmtp& e) {
            EXPECT_EQ(e.RecusaDaMensagem(), caso.recusaDaMensagem);
            // The Portuguese description must appear in the first line, before any text from the
            // library or the server.
            const QString primeiraLinha = e.Texto().section(u'\n', 0, 0);
            EXPECT_TRUE(primeiraLinha.contains(caso.oQueAconteceu)) << e.Texto().toStdString();
            EXPECT_TRUE(e.Texto().contains(caso.trechoDoTexto, Qt::CaseInsensitive)) << e.Texto().toStdString();
        }
        // Whatever the failure, the server records no delivered message.
        EXPECT_TRUE(servidor.Recebidas().isEmpty());
        // The password never crosses a connection that is not encrypted,
        // nor one to a server whose certificate failed.
        for (bool comTls : servidor.AuthsRecebidos()) {
            EXPECT_TRUE(comTls);
        }
        if (!caso.confiarNoCertificado) {
            // With an untrusted certificate the client must not log in at all.
            EXPECT_TRUE(servidor.AuthsRecebidos().isEmpty());
        }
    }
}

TEST(SmtpRefusals, ARecipientRefusedDoesNotKeepTheMessageFromTheOthers)
{
    TServidorSmtpDeTeste servidor({false, false, {QStringLiteral("nao.existe@example.com")}});
    TMensagemSmtp m = MensagemBasica();
    m.Destinatarios = {QStringLiteral("cliente@example.com"), QStringLiteral("nao.existe@example.com"),
                       QStringLiteral("socio@example.org")};

    // A partial refusal does not throw: the refused addresses come back, each followed by the
    // server's reply in parentheses.
    const QStringList recusados = EnviarMensagemSmtp(servidor.Endereco(), QStringLiteral("cobranca@empresa.com.br"),
                                                     QStringLiteral("senha"), m);

    ASSERT_EQ(recusados.size(), 1);
    EXPECT_TRUE(recusados.first().startsWith(QStringLiteral("nao.existe@example.com (550 ")))
        << recusados.first().toStdString();
    const QList<TMensagemRecebida> recebidas = servidor.Recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    // The single delivered message went to the two accepted recipients, in their original order.
    EXPECT_EQ(recebidas.first().DestinatariosEnvelope,
              (QStringList{QStringLiteral("cliente@example.com"), QStringLiteral("socio@example.org")}));
}

} // namespace
