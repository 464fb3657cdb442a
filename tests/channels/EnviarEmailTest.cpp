/*
 * Tests e-mail sending: filling the HTML template from marked message lines, reading the template
 * file, splitting address text, reading the account row, and sending one queued row through a
 * local test SMTP server. The fixture seeds an account row and one pending mensagens_email row,
 * writes a three-slot template under the test database's folder and builds a PDF payload. Each
 * send test points the SMTP setting at a fresh TServidorSmtpDeTeste through DefinirServidorSmtp,
 * and TearDown restores the previous setting. Results are read from five places: the returned
 * TResultadoEmail, the row's enviado column, what the server recorded, the boxes caught by
 * TDialogosRoteirizados, and m_enviados, which the success callback bumps.
 */
#include "channels/ContaEmail.h"
#include "channels/DiarioDeEnvio.h"
#include "channels/EnviarEmail.h"
#include "channels/PosseDoCanal.h"
#include "fakes/ServidorSmtpDeTeste.h"
#include "platform/Erros.h"
#include "platform/Smtp.h"
#include "platform/Tarefas.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/Esperar.h"
#include "support/ImpressaoQt.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

// Lets gtest print a TResultadoEmail by name in failure messages. It indexes the array by the
// enum's integer value, so only the values 0 to 3 can be printed, and the array's order must
// follow the enum's order.
void PrintTo(TResultadoEmail AR, std::ostream* AOs)
{
    static const char* const nomes[] = {"Enviado", "EmailInvalido", "FalhaNoEnvio", "Interrompido"};
    *AOs << nomes[int(AR)];
}

namespace {

// Creates the parent folders first, so a path under a missing templates/ folder can still be
// written. A failed open or a short write throws, so a broken setup stops the test instead of
// leaving it to read an older file.
void Gravar(const QString& ACaminho, const QByteArray& AConteudo)
{
    QDir().mkpath(QFileInfo(ACaminho).absolutePath());
    QFile f(ACaminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(AConteudo) != AConteudo.size())
        throw std::runtime_error("cannot write " + ACaminho.toStdString());
}

// The parameter is taken by value, so remove changes only the copy. Comparisons then ignore
// whether lines ended in CR LF or LF.
QString SemCr(QString ATexto)
{
    return ATexto.remove(u'\r');
}

// --- Filling the template --------------------------------------------------

struct TCasoDePreenchimento {
    const char* descricao;
    QString mensagens;
    QString html;
    QString esperado;
};

// Markers are upper-case MSGn= and may stand anywhere in a line, and the slots are filled in order
// from 1 to 9. Trace for "MSG2=dois MSG1=um": the lower marker MSG1 decides the line, only "MSG1="
// is removed, and "MSG2=dois um" goes into {Msg1}. No line is left for MSG2, so {Msg2} is emptied.
// Because of this order, a {Msg2} inside the value of MSG1 is filled afterwards, while a {Msg1}
// inside the value of MSG2 stays as written.
TEST(SetarMensagensHtml, FillsTheSlotsFromTheMarkedLines)
{
    const QString noveSlots = QStringLiteral("{Msg1}|{Msg2}|{Msg3}|{Msg4}|{Msg5}|{Msg6}|{Msg7}|{Msg8}|{Msg9}");
    const QList<TCasoDePreenchimento> casos = {
        {"lines in order", QStringLiteral("MSG1=Olá Maria,\r\nMSG2=Seu boleto vence amanhã.\r\nMSG9=Fim"), noveSlots,
         QStringLiteral("Olá Maria,|Seu boleto vence amanhã.|||||||Fim")},
        {"no marker: every slot emptied", QStringLiteral("Olá\r\nTexto solto"), noveSlots, QStringLiteral("||||||||")},
        {"CR alone and LF alone separate lines too", QStringLiteral("MSG1=a\rMSG2=b\nMSG3=c"),
         QStringLiteral("{Msg1}{Msg2}{Msg3}"), QStringLiteral("abc")},
        {"marker in the middle of a line", QStringLiteral("Veja: MSG3=o boleto"), QStringLiteral("[{Msg3}]"),
         QStringLiteral("[Veja: o boleto]")},
        {"two markers in a line: the lower one decides, the other stays", QStringLiteral("MSG2=dois MSG1=um"),
         QStringLiteral("{Msg1}/{Msg2}"), QStringLiteral("MSG2=dois um/")},
        {"the deciding marker is removed everywhere in the line", QStringLiteral("MSG4=a MSG4=b"),
         QStringLiteral("{Msg4}"), QStringLiteral("a b")},
        {"the later line with the same marker wins", QStringLiteral("MSG1=primeira\r\nMSG1=segunda"),
         QStringLiteral("{Msg1}"), QStringLiteral("segunda")},
        {"lower-case markers are not markers", QStringLiteral("msg1=ignorada\r\nMsg2=ignorada"),
         QStringLiteral("{Msg1}{Msg2}"), QString()},
        {"a slot written twice is filled twice", QStringLiteral("MSG5=x"), QStringLiteral("{Msg5}-{Msg5}"),
         QStringLiteral("x-x")},
        {"slot names are case-sensitive", QStringLiteral("MSG1=x"), QStringLiteral("{msg1}{MSG1}{Msg1}"),
         QStringLiteral("{msg1}{MSG1}x")},
        {"a value naming a later slot is filled in turn", QStringLiteral("MSG1={Msg2}\r\nMSG2=dois"),
         QStringLiteral("{Msg1}"), QStringLiteral("dois")},
        {"a value naming an earlier slot stays as written", QStringLiteral("MSG1=um\r\nMSG2={Msg1}"),
         QStringLiteral("{Msg2}"), QStringLiteral("{Msg1}")},
        {"values go in as they stand, HTML included", QStringLiteral("MSG1=<b>R$ 10 & juros</b>"),
         QStringLiteral("<p>{Msg1}</p>"), QStringLiteral("<p><b>R$ 10 & juros</b></p>")},
        {"text outside the slots is untouched", QStringLiteral("MSG1=x"),
         QStringLiteral("<p>\r\n {Msg10} {Msg} Msg1 </p>\r\n"), QStringLiteral("<p>\r\n {Msg10} {Msg} Msg1 </p>\r\n")},
    };
    for (const TCasoDePreenchimento& caso : casos) {
        // Puts the case's description on any failure inside this iteration, since every case runs
        // through the same EXPECT.
        SCOPED_TRACE(caso.descricao);
        EXPECT_EQ(SetarMensagensHtml(caso.mensagens, caso.html), caso.esperado);
    }
}

TEST(SetarMensagensHtml, TheShippedTemplateHasAllNineSlots)
{
    // Reads the template that ships in the resources folder, not a test copy, so a slot missing
    // from the real file fails here.
    const QString html = GetTemplateHtml(QStringLiteral(MOLVARIN_RESOURCES_DIR "/templates/Email.html"));
    QString mensagens;
    for (int n = 1; n <= 9; ++n)
        mensagens += QStringLiteral("MSG%1=valor número %1\r\n").arg(n);

    const QString preenchido = SetarMensagensHtml(mensagens, html);

    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(preenchido.count(QStringLiteral("valor número %1<").arg(n)), 1) << n;
    EXPECT_FALSE(preenchido.contains(QLatin1String("{Msg")));
    // Either spelling of the charset declaration is accepted, quoted or bare.
    EXPECT_TRUE(preenchido.contains(QLatin1String("charset=\"utf-8\"")) ||
                preenchido.contains(QLatin1String("charset=utf-8")));
}

// --- Reading the template --------------------------------------------------

struct TCasoDeTemplate {
    const char* descricao;
    QByteArray arquivo;
    QString esperado;
};

// Every line break, whether CR, LF or CR LF, becomes CR LF. The last line gains one even without a
// break, a UTF-8 byte-order mark is dropped, and an empty file yields an empty string rather than
// a lone CR LF.
TEST(GetTemplateHtml, ReadsUtf8AndEndsEveryLineWithCrLf)
{
    const QList<TCasoDeTemplate> casos = {
        {"LF lines", "<p>a</p>\n<p>b</p>\n", QStringLiteral("<p>a</p>\r\n<p>b</p>\r\n")},
        {"last line without a break", "<p>a</p>\r\n<p>b</p>", QStringLiteral("<p>a</p>\r\n<p>b</p>\r\n")},
        {"CR, LF and CR LF mixed, empty lines kept", "a\rb\n\nc\r\n", QStringLiteral("a\r\nb\r\n\r\nc\r\n")},
        {"byte-order mark skipped", "\xEF\xBB\xBF<p>Olá</p>", QStringLiteral("<p>Olá</p>\r\n")},
        {"UTF-8 text", "<p>Cobrança – não é 😀</p>\n", QStringLiteral("<p>Cobrança – não é 😀</p>\r\n")},
        {"empty file", "", QString()},
    };
    // One temporary folder holds a single Email.html, and each case writes over it before reading
    // it back.
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("Email.html"));
    for (const TCasoDeTemplate& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        Gravar(caminho, caso.arquivo);
        EXPECT_EQ(GetTemplateHtml(caminho), caso.esperado);
    }
}

TEST(GetTemplateHtml, AMissingFileIsAnErrorNamingIt)
{
    QTemporaryDir pasta;
    // The templates subfolder is never created, so the file cannot exist.
    const QString caminho = pasta.filePath(QStringLiteral("templates/Email.html"));
    try {
        GetTemplateHtml(caminho);
        // FAIL returns from the test, so it is reached only when the call did not throw.
        FAIL() << "no error";
    } catch (const TErro& e) {
        EXPECT_TRUE(e.Texto().contains(caminho)) << e.Texto().toStdString();
    }
}

// --- Addresses and the account ---------------------------------------------

TEST(SepararEnderecos, CommasAndSemicolonsBothSeparate)
{
    // Both separators split the text, whitespace is trimmed and empty pieces are dropped. From
    // "Name <address>" only the address is kept. A piece that is not exactly one name with one
    // address is returned whole, line breaks included, so no address is ever taken out of it.
    const QList<std::pair<QString, QStringList>> casos = {
        {QStringLiteral("maria@example.com"), {QStringLiteral("maria@example.com")}},
        {QStringLiteral("joao@example.com;financeiro@example.com"),
         {QStringLiteral("joao@example.com"), QStringLiteral("financeiro@example.com")}},
        {QStringLiteral(" a@x.com , b@y.com;\tc@z.com ; "),
         {QStringLiteral("a@x.com"), QStringLiteral("b@y.com"), QStringLiteral("c@z.com")}},
        {QStringLiteral("Financeiro <fin@x.com>; a@y.com"), {QStringLiteral("fin@x.com"), QStringLiteral("a@y.com")}},
        {QStringLiteral(" ;, ; "), {}},
        // Nothing is picked out of a piece that is not a name and its address.
        {QStringLiteral("inj1@example.com>\r\nRCPT TO:<victim1@example.com>"),
         {QStringLiteral("inj1@example.com>\r\nRCPT TO:<victim1@example.com>")}},
        {QStringLiteral("Fin <fin@x.com> a@y.com"), {QStringLiteral("Fin <fin@x.com> a@y.com")}},
        {QStringLiteral("<a@x.com> <b@y.com>"), {QStringLiteral("<a@x.com> <b@y.com>")}},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(SepararEnderecos(texto), esperado) << texto.toStdString();
}

TEST(GetEmailESenha, ReadsTheAccountRowOrNothing)
{
    TBancoDeTeste db;
    // With no account row, every field comes back empty rather than raising.
    const QueryDadosEmail vazio = GetEmailESenha();
    EXPECT_TRUE(vazio.Email.isEmpty() && vazio.Senha.isEmpty() && vazio.Titulo.isEmpty() && vazio.SubTitulo.isEmpty());

    db.Executar(QStringLiteral("insert into email_zap (email, senha, titulo, sub_titulo) values "
                               "('a@b.com', 'p''w', 'Comércio', 'Cobrança')"));
    const QueryDadosEmail conta = GetEmailESenha();
    EXPECT_EQ(conta.Email, QStringLiteral("a@b.com"));
    // Compared with EXPECT_TRUE, not EXPECT_EQ, so a failure does not print the password.
    EXPECT_TRUE(conta.Senha == QStringLiteral("p'w")) << "the password differs";
    EXPECT_EQ(conta.Titulo, QStringLiteral("Comércio"));
    EXPECT_EQ(conta.SubTitulo, QStringLiteral("Cobrança"));
}

// --- Sending one queued e-mail ---------------------------------------------

const QString kNomePdf = QStringLiteral("JOÃO D'ÁVILA CONCEIÇÃO.pdf");
// The closing sentence of a box shown when a failure stops the send loop. Server and connection
// failures must end with it, and recipient failures must not contain it.
const QString kEnvioInterrompido = QStringLiteral("O envio dos e-mails foi interrompido. As mensagens ainda não "
                                                  "enviadas continuam pendentes e saem quando o envio for "
                                                  "iniciado novamente.");

class EnviarEmailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved so TearDown can restore whatever server setting was in force before the test.
        m_servidorAnterior = ServidorSmtp();
        db.Executar(QStringLiteral("insert into email_zap (email, senha, titulo, sub_titulo) values "
                                   "('cobranca@empresa.com.br', 'senha secreta', 'Comércio Molvarin Ltda', "
                                   "'Cobrança – seu boleto chegou')"));
        db.Executar(QStringLiteral("insert into mensagens_email (codcli, cobranca, enviado, tipo_da_cobranca, "
                                   "n_documento) values (2, '05/01/2030', 'False', 'uma_por_vez', '2001')"));
        m_id = db.Valor(QStringLiteral("select max(id) from mensagens_email"));
        // LF line ends on purpose: GetTemplateHtml turns them into CR LF.
        Gravar(CaminhoDoTemplate(), "<p>{Msg1}</p>\n<p>{Msg2}</p>\n<p>{Msg3}</p>\n");
        // High bytes in the header, then 40 runs of every byte from 0 to 255. Any transfer step
        // that alters bytes shows up in the attachment comparison.
        m_pdf = QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        for (int b = 0; b < 256 * 40; ++b)
            m_pdf += char(b % 256);
        m_pdf += "\n%%EOF\n";
    }

    void TearDown() override
    {
        // Boxes posted without waiting must reach the recorder, not a real box.
        QCoreApplication::processEvents();
        // Restored after the events are flushed, so the next test starts from the earlier setting.
        DefinirServidorSmtp(m_servidorAnterior);
    }

    QString CaminhoDoTemplate() const { return QDir(db.Pasta()).filePath(QStringLiteral("templates/Email.html")); }
    QString Status() { return db.Valor(QStringLiteral("select enviado from mensagens_email where id = ") + m_id); }
    QStringList Caixas()
    {
        // Boxes from the sending code are posted rather than shown at once, so events are
        // processed before reading the recorder.
        QCoreApplication::processEvents();
        return dialogos.Textos();
    }

    TResultadoEmail Enviar(const QString& AEmail, bool AGerarPdf = true)
    {
        // The first callback counts successful sends and the third is the check before each send.
        // The second is left empty here; the test for a closing program supplies one that returns
        // true.
        return EnviarEmail(AEmail, Mensagem(), {kNomePdf, m_pdf}, AGerarPdf, m_id,
                           {[this] { ++m_enviados; }, {}, antesDoEnvio});
    }

    // The text of the row's title, queued for customer 2's document 2001.
    QString Mensagem() const
    {
        // Three marked lines for the template's three slots. The sample's typable line fills the
        // third slot.
        return QStringLiteral(
                   "MSG1=Olá João D'Ávila,\r\nMSG2=Seu boleto vence em 05/01/2030.\r\nMSG3=Linha digitável: ") +
               m_linha;
    }

    TBancoDeTeste db;
    const QString m_linha = LinhaDigitavelDaAmostra(QStringLiteral("2001"));
    TDialogosRoteirizados dialogos;
    TServidorSmtp m_servidorAnterior;
    // What the send loop checks right before each e-mail goes.
    std::function<void()> antesDoEnvio;
    QString m_id;
    QByteArray m_pdf;
    // Atomic because one test runs Enviar on a worker task while the main thread reads the
    // counter.
    std::atomic<int> m_enviados{0};
};

TEST_F(EnviarEmailTest, SendsTheFilledTemplateWithThePdfAndMarksTheRowSent)
{
    TServidorSmtpDeTeste servidor;
    DefinirServidorSmtp(servidor.Endereco());

    // The account row gives the login, the sender and the subject. The message is multipart/mixed,
    // with a UTF-8 HTML part and the PDF attached under its accented file name.
    EXPECT_EQ(Enviar(QStringLiteral("joao@example.com")), TResultadoEmail::Enviado);

    EXPECT_EQ(Status(), QStringLiteral("True"));
    EXPECT_EQ(m_enviados, 1);
    EXPECT_TRUE(Caixas().isEmpty());
    const QList<TMensagemRecebida> recebidas = servidor.Recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    const TMensagemRecebida& r = recebidas.first();
    EXPECT_TRUE(r.Tls);
    EXPECT_EQ(r.Login, QStringLiteral("cobranca@empresa.com.br"));
    EXPECT_TRUE(r.Senha == QStringLiteral("senha secreta")) << "the password differs";
    EXPECT_EQ(r.EnderecoRemetente, QStringLiteral("cobranca@empresa.com.br"));
    EXPECT_EQ(r.NomeRemetente, QStringLiteral("Comércio Molvarin Ltda"));
    EXPECT_EQ(r.Assunto, QStringLiteral("Cobrança – seu boleto chegou"));
    EXPECT_EQ(r.Para, QStringList{QStringLiteral("joao@example.com")});
    EXPECT_EQ(r.Tipo, QStringLiteral("multipart/mixed"));
    EXPECT_TRUE(r.Defeitos.isEmpty()) << r.Defeitos.join(u'\n').toStdString();
    ASSERT_EQ(r.Partes.size(), 2);
    EXPECT_EQ(r.Partes[0].Tipo, QStringLiteral("text/html"));
    EXPECT_EQ(r.Partes[0].Charset, QStringLiteral("utf-8"));
    // The server may hand back the body with CR LF line ends, so CR is stripped before comparing
    // against LF text.
    EXPECT_EQ(SemCr(r.Partes[0].Texto),
              QStringLiteral("<p>Olá João D'Ávila,</p>\n<p>Seu boleto vence em 05/01/2030.</p>\n<p>Linha digitável: ") +
                  m_linha + QStringLiteral("</p>\n"));
    EXPECT_EQ(r.Partes[1].Tipo, QStringLiteral("application/pdf"));
    EXPECT_EQ(r.Partes[1].Disposicao, QStringLiteral("attachment"));
    EXPECT_EQ(r.Partes[1].NomeDoArquivo, kNomePdf);
    // EXPECT_TRUE keeps the PDF bytes out of the failure message.
    EXPECT_TRUE(r.Partes[1].Conteudo == m_pdf) << "the attachment's bytes changed";
}

TEST_F(EnviarEmailTest, EveryAddressInTheTextReceivesTheOneEmail)
{
    TServidorSmtpDeTeste servidor;
    DefinirServidorSmtp(servidor.Endereco());

    // Both separators in one text still make one message. The envelope and the To header list all
    // three addresses in their order.
    EXPECT_EQ(Enviar(QStringLiteral("joao@example.com;financeiro@example.com, socio@example.org")),
              TResultadoEmail::Enviado);

    const QList<TMensagemRecebida> recebidas = servidor.Recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    const QStringList todos = {QStringLiteral("joao@example.com"), QStringLiteral("financeiro@example.com"),
                               QStringLiteral("socio@example.org")};
    EXPECT_EQ(recebidas.first().DestinatariosEnvelope, todos);
    EXPECT_EQ(recebidas.first().Para, todos);
    EXPECT_EQ(m_enviados, 1);
}

TEST_F(EnviarEmailTest, AddressesTheServerRefusesAreNamedAndTheOthersGetTheEmail)
{
    // The test server rejects this one recipient with 550. The send goes on for the addresses it
    // accepts.
    TServidorSmtpDeTeste servidor({false, false, {QStringLiteral("nao.existe@example.com")}});
    DefinirServidorSmtp(servidor.Endereco());

    EXPECT_EQ(Enviar(QStringLiteral("nao.existe@example.com;joao@example.com")), TResultadoEmail::Enviado);

    EXPECT_EQ(Status(), QStringLiteral("True"));
    EXPECT_EQ(m_enviados, 1);
    const QList<TMensagemRecebida> recebidas = servidor.Recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(recebidas.first().DestinatariosEnvelope, QStringList{QStringLiteral("joao@example.com")});
    const QStringList caixas = Caixas();
    ASSERT_EQ(caixas.size(), 1);
    // Only the refused address is named in the box, together with the server's reply code.
    EXPECT_TRUE(caixas.first().startsWith(QStringLiteral("Erro ao Enviar E-mail: O servidor recusou "
                                                         "nao.existe@example.com (550 ")))
        << caixas.first().toStdString();
    EXPECT_FALSE(caixas.first().contains(QStringLiteral("joao@")));
}

TEST_F(EnviarEmailTest, AMessageRefusedAfterItsDataMarksTheRowInvalid)
{
    // This server option refuses the message after its data, with 554. The row is then marked
    // invalid, not left pending.
    TServidorSmtpDeTeste servidor({false, false, {}, true});
    DefinirServidorSmtp(servidor.Endereco());

    EXPECT_EQ(Enviar(QStringLiteral("joao@example.com")), TResultadoEmail::EmailInvalido);

    EXPECT_EQ(Status(), QStringLiteral("E-mail Invalido"));
    const QStringList caixas = Caixas();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas.first().startsWith(QStringLiteral("Erro ao Enviar E-mail: ")));
    EXPECT_TRUE(caixas.first().contains(QStringLiteral("554"))) << caixas.first().toStdString();
    EXPECT_TRUE(servidor.Recebidas().isEmpty());
    EXPECT_EQ(m_enviados, 0);
}

TEST_F(EnviarEmailTest, TheAccountIsReadAnewForEveryEmail)
{
    TServidorSmtpDeTeste servidor;
    DefinirServidorSmtp(servidor.Endereco());
    ASSERT_EQ(Enviar(QStringLiteral("joao@example.com")), TResultadoEmail::Enviado);

    // Changing the account row between sends shows that the sender name and subject are read for
    // each e-mail, not kept from the first.
    db.Executar(QStringLiteral("update email_zap set titulo = 'Novo Nome', sub_titulo = 'Novo Assunto'"));
    ASSERT_EQ(Enviar(QStringLiteral("joao@example.com")), TResultadoEmail::Enviado);

    const QList<TMensagemRecebida> recebidas = servidor.Recebidas();
    ASSERT_EQ(recebidas.size(), 2);
    EXPECT_EQ(recebidas[1].NomeRemetente, QStringLiteral("Novo Nome"));
    EXPECT_EQ(recebidas[1].Assunto, QStringLiteral("Novo Assunto"));
    EXPECT_EQ(m_enviados, 2);
}

TEST_F(EnviarEmailTest, ABlankAddressMarksTheRowInvalidSilently)
{
    TServidorSmtpDeTeste servidor;
    DefinirServidorSmtp(servidor.Endereco());
    // Empty text, spaces, and whitespace mixed with the control byte 0x01 all count as blank. The
    // row is marked invalid with no box and nothing sent.
    for (const QString& endereco : {QString(), QStringLiteral("   "), QStringLiteral("\t\r\n \x01")}) {
        SCOPED_TRACE(endereco.toStdString());
        // Each case resets the row to pending, because the previous case marked it invalid.
        db.Executar(QStringLiteral("update mensagens_email set enviado = 'False'"));

        EXPECT_EQ(Enviar(endereco), TResultadoEmail::EmailInvalido);

        EXPECT_EQ(Status(), QStringLiteral("E-mail Invalido"));
        EXPECT_TRUE(Caixas().isEmpty());
    }
    EXPECT_TRUE(servidor.Recebidas().isEmpty());
    EXPECT_EQ(m_enviados, 0);
}

TEST_F(EnviarEmailTest, ARefusedOrUnusableRecipientMarksTheRowInvalidAndShowsTheError)
{
    TServidorSmtpDeTeste servidor({false, false, {QStringLiteral("nao.existe@example.com")}});
    DefinirServidorSmtp(servidor.Endereco());
    // Each case pairs the address text with a piece the box must show. An unusable piece is shown
    // exactly as written. When one piece of the text is unusable, nothing is sent, even to a good
    // address beside it.
    const QList<std::pair<QString, QString>> casos = {
        {QStringLiteral("nao.existe@example.com"), QStringLiteral("550")},
        {QStringLiteral("joao arroba example.com"), QStringLiteral("joao arroba example.com")},
        {QStringLiteral(" ; , "), QString()},
        // Never mined for an address the operator does not see.
        {QStringLiteral("inj1@example.com>\r\nRCPT TO:<victim1@example.com>"), QStringLiteral("inj1@example.com>")},
        {QStringLiteral("joao@example.com; inj1@example.com>\r\nRCPT TO:<victim1@example.com>"),
         QStringLiteral("inj1@example.com>")},
    };
    for (const auto& [endereco, trecho] : casos) {
        SCOPED_TRACE(endereco.toStdString());
        db.Executar(QStringLiteral("update mensagens_email set enviado = 'False'"));
        // Clears the recorded boxes so each case counts only its own.
        dialogos.Limpar();

        EXPECT_EQ(Enviar(endereco), TResultadoEmail::EmailInvalido);

        EXPECT_EQ(Status(), QStringLiteral("E-mail Invalido"));
        const QStringList caixas = Caixas();
        EXPECT_EQ(caixas.size(), 1);
        EXPECT_TRUE(caixas.value(0).startsWith(QStringLiteral("Erro ao Enviar E-mail: ")));
        EXPECT_TRUE(caixas.value(0).contains(trecho)) << caixas.value(0).toStdString();
        EXPECT_FALSE(caixas.value(0).contains(kEnvioInterrompido)) << "the loop goes on after it";
    }
    EXPECT_TRUE(servidor.Recebidas().isEmpty());
    EXPECT_EQ(m_enviados, 0);
}

// A failure that says nothing about the recipient leaves the row pending,
// so that the loop can stop without spending the queue.
TEST_F(EnviarEmailTest, AServerOrConnectionFailureLeavesTheRowPendingAndShowsTheError)
{
    struct TCaso {
        const char* descricao;
        TOpcoesServidorSmtp opcoes;
        bool confiarNoCertificado;
        bool servidorNoAr;
        QString trecho;
    };
    // The first two option values select which step the test server refuses, as the case names
    // state. The other two values either leave the server's certificate untrusted or point at a
    // server that is not running.
    const QList<TCaso> casos = {
        {"login refused", {false, true, {}}, true, true, QStringLiteral("535")},
        {"STARTTLS refused", {true, false, {}}, true, true, QStringLiteral("STARTTLS")},
        {"certificate not trusted", {}, false, true, QStringLiteral("certificate")},
        {"server down", {}, true, false, QStringLiteral("onnect")},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        TServidorSmtpDeTeste servidor(caso.opcoes);
        // Each case builds its own server and setting, so one case's options never reach the next.
        const TServidorSmtp endereco = servidor.Endereco(caso.confiarNoCertificado, caso.servidorNoAr);
        DefinirServidorSmtp(endereco);
        dialogos.Limpar();

        EXPECT_EQ(Enviar(QStringLiteral("joao@example.com")), TResultadoEmail::FalhaNoEnvio);

        EXPECT_EQ(Status(), QStringLiteral("False"));
        const QStringList caixas = Caixas();
        EXPECT_EQ(caixas.size(), 1);
        EXPECT_TRUE(caixas.value(0).startsWith(QStringLiteral("Erro ao Enviar E-mail: ")));
        // Matched without regard to case, since the wording of the failure text differs between
        // connection errors.
        EXPECT_TRUE(caixas.value(0).contains(caso.trecho, Qt::CaseInsensitive)) << caixas.value(0).toStdString();
        EXPECT_TRUE(caixas.value(0).endsWith(kEnvioInterrompido)) << caixas.value(0).toStdString();
        EXPECT_TRUE(servidor.Recebidas().isEmpty());
    }
    EXPECT_EQ(m_enviados, 0);
}

// The send loop's check right before the e-mail goes: once it forbids it,
// nothing reaches the server and the row stays pending, with no box: the
// loop tells the operator why it stopped.
TEST_F(EnviarEmailTest, TheCheckBeforeTheSendStopsItWithTheRowPending)
{
    TServidorSmtpDeTeste servidor;
    DefinirServidorSmtp(servidor.Endereco());
    // The check raises TErroEnvioInterrompido. It leaves Enviar unchanged, and no box is shown.
    antesDoEnvio = [] { throw TErroEnvioInterrompido(QStringLiteral("o canal foi perdido")); };

    EXPECT_THROW(Enviar(QStringLiteral("joao@example.com")), TErroEnvioInterrompido);

    EXPECT_EQ(Status(), QStringLiteral("False"));
    EXPECT_TRUE(servidor.Recebidas().isEmpty());
    EXPECT_TRUE(Caixas().isEmpty());
    EXPECT_EQ(m_enviados, 0);
}

// The server took the e-mail and the database does not take its outcome:
// the send stops, the outcome waits in the journal, and once it is written
// (as the send loop does before its next e-mail) the row is no longer
// pending: the e-mail is not sent again.
TEST_F(EnviarEmailTest, AnOutcomeTheDatabaseDoesNotRecordIsKeptInTheJournal)
{
    TServidorSmtpDeTeste servidor;
    DefinirServidorSmtp(servidor.Endereco());
    // A row in recusar makes the trigger refuse every update of mensagens_email, so the server
    // takes the e-mail but the outcome cannot be written.
    db.Executar(QStringLiteral("create exception registro_recusado 'registro recusado'"));
    db.Executar(QStringLiteral("create table recusar (x integer)"));
    db.Executar(QStringLiteral("insert into recusar values (1)"));
    db.Executar(QStringLiteral("create trigger recusar_registro for mensagens_email before update as begin "
                               "if (exists (select 1 from recusar)) then exception registro_recusado; end"));

    EXPECT_THROW(Enviar(QStringLiteral("joao@example.com")), TErroEnvioInterrompido);
    EXPECT_EQ(servidor.Recebidas().size(), 1);
    EXPECT_EQ(Status(), QStringLiteral("False"));
    // The outcome waits in the e-mail channel's journal file, and the row still reads as pending.
    EXPECT_TRUE(QFile::exists(TDiarioDeEnvio::Arquivo(QStringLiteral("email"))));

    db.Executar(QStringLiteral("delete from recusar"));
    // A journal built anew, as after a restart, applies the kept outcome once the refusal is
    // lifted. It also stamps tentativa_de_envio and then deletes the file.
    TDiarioDeEnvio(QStringLiteral("email")).Aplicar();
    EXPECT_EQ(Status(), QStringLiteral("True"));
    EXPECT_NE(db.Valor(QStringLiteral("select tentativa_de_envio from mensagens_email where id = ") + m_id), "")
        << "stamped with the time it was sent";
    EXPECT_FALSE(QFile::exists(TDiarioDeEnvio::Arquivo(QStringLiteral("email"))));
}

TEST_F(EnviarEmailTest, AMissingTemplateLeavesTheRowPending)
{
    TServidorSmtpDeTeste servidor;
    DefinirServidorSmtp(servidor.Endereco());
    // Without the template the send fails before connecting. The box names the file, and the row
    // stays pending.
    QFile::remove(CaminhoDoTemplate());

    EXPECT_EQ(Enviar(QStringLiteral("joao@example.com")), TResultadoEmail::FalhaNoEnvio);

    EXPECT_EQ(Status(), QStringLiteral("False"));
    const QStringList caixas = Caixas();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas.first().startsWith(QStringLiteral("Erro ao Enviar E-mail: ")));
    EXPECT_TRUE(caixas.first().contains(QStringLiteral("Email.html"))) << caixas.first().toStdString();
    EXPECT_TRUE(caixas.first().endsWith(kEnvioInterrompido)) << caixas.first().toStdString();
    EXPECT_TRUE(servidor.Recebidas().isEmpty());
}

TEST_F(EnviarEmailTest, WithoutThePdfNothingIsAttached)
{
    TServidorSmtpDeTeste servidor;
    DefinirServidorSmtp(servidor.Endereco());

    // With AGerarPdf false, the PDF passed in is not attached, and only the HTML part goes.
    EXPECT_EQ(Enviar(QStringLiteral("joao@example.com"), false), TResultadoEmail::Enviado);

    EXPECT_EQ(Status(), QStringLiteral("True"));
    const QList<TMensagemRecebida> recebidas = servidor.Recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    ASSERT_EQ(recebidas.first().Partes.size(), 1);
    EXPECT_EQ(recebidas.first().Partes.first().Tipo, QStringLiteral("text/html"));
}

TEST_F(EnviarEmailTest, WhenTheProgramClosesNothingIsSentOrWritten)
{
    TServidorSmtpDeTeste servidor;
    DefinirServidorSmtp(servidor.Endereco());
    // A second callback that returns true stands for a closing program. EnviarEmail returns
    // Interrompido without sending, writing or showing anything.
    const TAcompanhamentoEmail acompanhamento{[this] { ++m_enviados; }, [] { return true; }, {}};

    EXPECT_EQ(EnviarEmail(QStringLiteral("joao@example.com"), Mensagem(), {kNomePdf, m_pdf}, true, m_id,
                          acompanhamento),
              TResultadoEmail::Interrompido);

    EXPECT_EQ(Status(), QStringLiteral("False"));
    EXPECT_TRUE(Caixas().isEmpty());
    EXPECT_TRUE(servidor.Recebidas().isEmpty());
    EXPECT_EQ(m_enviados, 0);
}

TEST_F(EnviarEmailTest, TheErrorBoxDoesNotHoldUpTheSendTask)
{
    // These server options refuse the login, so the send ends with an error box.
    TServidorSmtpDeTeste servidor({false, true, {}});
    DefinirServidorSmtp(servidor.Endereco());
    std::atomic<bool> terminou{false};
    // Sends on a worker task while the main thread processes no events. A sender that waited for
    // its box to close would never finish.
    IniciarTarefa([&] {
        Enviar(QStringLiteral("joao@example.com"));
        terminou = true;
    });

    // The main thread runs no events meanwhile: a sender that waited for its
    // box would never end.
    QDeadlineTimer prazo(15000);
    // Polls for up to 15 seconds instead of blocking, so a stuck sender fails the test instead of
    // hanging it.
    while (!terminou && !prazo.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(terminou);
    // Waits for the task to end before the box is read.
    EsperarTarefas();

    // The box was posted from the task and reaches the recorder only now, when Caixas processes
    // events.
    const QStringList caixas = Caixas();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas.first().startsWith(QStringLiteral("Erro ao Enviar E-mail: ")));
}

} // namespace
