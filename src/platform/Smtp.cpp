/*
 * Sends one HTML e-mail, with an optional PDF attachment, through libcurl's SMTP client and
 * explains any failure to the operator. EnviarMensagemSmtp validates the addresses and lets a
 * TSessao own the libcurl handle, lists and MIME tree until the transfer ends. It sets the
 * envelope, headers and body, then performs one transfer while GuardarRastro records commands and
 * replies in a TRastro. That trace and the libcurl code choose the sentence in OQueAconteceu and
 * decide whether the fault is the message's. The header helpers put non-ASCII text into
 * encoded-words and RFC 2231 parameters, and the server, kept in g_servidor under its mutex, comes
 * from the environment unless set.
 */
#include "platform/Smtp.h"
#include "platform/ConexaoCurl.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>
#include <mutex>

namespace {

// Built-in server, used unless the environment names another; port 587 is the submission port,
// where STARTTLS is expected.
constexpr auto HostEmbutido = "smtp.gmail.com";
constexpr int PortaEmbutida = 587;
// A transfer slower than one byte a second for this long is given up.
constexpr long SegundosSemProgresso = 60;
// Encoded-words stay within the 76 characters a header line should keep to.
constexpr int BytesPorPalavraCodificada = 39;
// Percent-encoded characters per piece of a long attachment name; a piece may end up to two
// shorter so that no %XX escape is split.
constexpr int CaracteresPorTrechoDeParametro = 60;

// Guards g_servidor, which any thread may read through ServidorSmtp while DefinirServidorSmtp
// replaces it.
std::mutex g_mutexServidor;
// Empty until IniciarServidorSmtp, DefinirServidorSmtp or the first ServidorSmtp call fills it.
std::optional<TServidorSmtp> g_servidor;

// Starts from the built-in host and port, with SegundosParaConectar left at its default. An unset
// or empty host variable, or a port variable that toInt cannot read, keeps the built-in value; an
// unset CA variable leaves ArquivoCa empty, meaning the system's store.
TServidorSmtp ServidorDoAmbiente()
{
    TServidorSmtp s{QString::fromLatin1(HostEmbutido), PortaEmbutida, QString()};
    if (const QString host = qEnvironmentVariable("MOLVARIN_SMTP_HOST"); !host.isEmpty())
        s.Host = host;
    bool ok = false;
    if (const int porta = qEnvironmentVariable("MOLVARIN_SMTP_PORT").toInt(&ok); ok)
        s.Porta = porta;
    s.ArquivoCa = qEnvironmentVariable("MOLVARIN_CA_FILE");
    return s;
}

// --- Header text -----------------------------------------------------------

bool AsciiImprimivel(const QString& ATexto)
{
    // Controls, DEL and every non-ASCII character make the text unfit to be written raw in a
    // header; an empty text counts as printable.
    for (QChar ch : ATexto)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7E)
            return false;
    return true;
}

// RFC 2047 "B" encoded-words, folded onto continuation lines. A word never
// splits a UTF-8 sequence, as each must decode on its own.
QByteArray PalavrasCodificadas(const QString& ATexto)
{
    const QByteArray utf8 = ATexto.toUtf8();
    QByteArray saida;
    qsizetype inicio = 0;
    // Each word takes at most 39 bytes: their Base64 is 52 characters, 64 with the 12 characters
    // of the markers, 65 with the leading space of a continuation line, under 76.
    while (inicio < utf8.size()) {
        qsizetype fim = qMin(inicio + BytesPorPalavraCodificada, utf8.size());
        // A byte of the form 10xxxxxx continues a UTF-8 sequence, so the cut moves back to the
        // lead byte; a 40-byte text whose 39th and 40th bytes form one character gives words of 38
        // and 2 bytes.
        while (fim < utf8.size() && (quint8(utf8[fim]) & 0xC0) == 0x80)
            --fim;
        // Continuation lines begin with a space, which is how a folded header goes on.
        if (!saida.isEmpty())
            saida += "\r\n ";
        saida += "=?UTF-8?B?" + utf8.mid(inicio, fim - inicio).toBase64() + "?=";
        inicio = fim;
    }
    return saida;
}

QByteArray TextoDeCabecalho(const QString& ATexto, qsizetype AEspacoNaLinha)
{
    // Written plain only when no reader could take it for an encoded-word and it fits the space
    // left on the line; for the subject that space is 78 minus the 9 characters of its label, 69,
    // so a 70-character ASCII subject is encoded too.
    if (AsciiImprimivel(ATexto) && !ATexto.contains(QLatin1String("=?")) && ATexto.size() <= AEspacoNaLinha)
        return ATexto.toLatin1();
    return PalavrasCodificadas(ATexto);
}

bool SoAtomosEEspacos(const QString& ATexto)
{
    // The atext specials plus the space: a name of only these and letters or digits needs no
    // quotes in a From header.
    static const QString especiaisPermitidos = QStringLiteral("!#$%&'*+-/=?^_`{|}~ ");
    for (QChar ch : ATexto)
        if (!(ch.isLetterOrNumber() || especiaisPermitidos.contains(ch)))
            return false;
    return true;
}

QByteArray EntreAspas(const QString& ATexto)
{
    QByteArray s = ATexto.toLatin1();
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled itself. Only printable ASCII reaches here, so toLatin1 loses nothing.
    s.replace("\\", "\\\\").replace("\"", "\\\"");
    return '"' + s + '"';
}

QByteArray NomeDeExibicao(const QString& ANome)
{
    // Non-ASCII text, or text that looks like an encoded-word, becomes encoded-words; otherwise a
    // comma or other special makes it quoted, e.g. Silva, Ana becomes "Silva, Ana".
    if (!AsciiImprimivel(ANome) || ANome.contains(QLatin1String("=?")))
        return PalavrasCodificadas(ANome);
    return SoAtomosEEspacos(ANome) ? ANome.toLatin1() : EntreAspas(ANome);
}

// The attachment's name as a Content-Disposition parameter: plain when it is
// printable ASCII, otherwise RFC 2231 percent-encoded UTF-8, cut into
// numbered pieces on lines of their own when long.
QByteArray ParametroNomeDoArquivo(const QString& ANome)
{
    if (AsciiImprimivel(ANome))
        return "filename=" + EntreAspas(ANome);
    // UTF-8 bytes outside the given set and letters, digits and -._~ become %XX escapes, e.g. é
    // becomes %C3%A9, leaving only characters an RFC 2231 value may hold.
    const QByteArray codificado = ANome.toUtf8().toPercentEncoding(QByteArray("!#$&+.^_`|~"), QByteArray(), '%');
    // A short name goes as one parameter, with the charset and an empty language before the value.
    if (codificado.size() <= CaracteresPorTrechoDeParametro)
        return "filename*=UTF-8''" + codificado;
    QByteArray saida;
    qsizetype inicio = 0;
    // Example: 130 encoded characters give pieces 0 to 59, 60 to 119 and 120 to 129, numbered 0, 1
    // and 2; only piece 0 carries the charset prefix.
    for (int n = 0; inicio < codificado.size(); ++n) {
        qsizetype fim = qMin(inicio + CaracteresPorTrechoDeParametro, codificado.size());
        // Never split a %XX escape.
        if (fim < codificado.size()) {
            // If the cut would leave % or %X at the end of the piece, it moves back before the %,
            // so the whole escape starts the next piece.
            if (codificado[fim - 1] == '%')
                fim -= 1;
            else if (fim >= 2 && codificado[fim - 2] == '%')
                fim -= 2;
        }
        // Each further piece follows a semicolon on a continuation line.
        if (n > 0)
            saida += ";\r\n ";
        saida += "filename*" + QByteArray::number(n) + "*=" + (n == 0 ? "UTF-8''" : "") +
                 codificado.mid(inicio, fim - inicio);
        inicio = fim;
    }
    return saida;
}

// --- The libcurl session ---------------------------------------------------

// What the protocol trace tells: the last command and the server's answer
// to it (the answer after the message data counts as DATA's), and the
// recipients refused. The QUIT that closes a session is left out, so it
// does not hide what failed.
struct TRastro {
    QByteArray UltimoComando;
    QByteArray UltimaResposta;
    // The address inside the angle brackets of the last RCPT, so the answer to it can name it.
    QString DestinatarioPedido;
    QStringList Recusados;
    // Set when any refusal was a 4xx, which means the server may take that address later.
    bool AlgumRecusadoSoPorAgora = false;
    // Once QUIT is seen, every later line is ignored, so the answer to QUIT does not overwrite the
    // one that failed.
    bool Saindo = false;

    // The reply code is the first three characters; a line not starting with digits gives 0, which
    // every check here treats as no refusal.
    static int Codigo(const QByteArray& AResposta) { return AResposta.left(3).toInt(); }
    int CodigoDaResposta() const { return Codigo(UltimaResposta); }
};

int GuardarRastro(CURL*, curl_infotype ATipo, char* ADados, size_t ATamanho, void* ADestino)
{
    auto* rastro = static_cast<TRastro*>(ADestino);
    // The command or reply with its CRLF trimmed; libcurl hands SMTP commands as HEADER_OUT and
    // replies as HEADER_IN, and other kinds of trace data change nothing.
    const QByteArray linha = QByteArray(ADados, qsizetype(ATamanho)).trimmed();
    if (rastro->Saindo || linha.isEmpty())
        return 0;
    if (ATipo == CURLINFO_HEADER_OUT) {
        rastro->Saindo = linha == "QUIT";
        if (!rastro->Saindo) {
            // Only the verb is kept, upper-cased, e.g. MAIL FROM:<a@b> gives MAIL; the previous
            // answer is cleared so that a reply is never matched to an earlier command.
            rastro->UltimoComando = linha.split(' ').first().toUpper();
            rastro->UltimaResposta.clear();
            if (rastro->UltimoComando == "RCPT")
                rastro->DestinatarioPedido = QString::fromUtf8(
                    linha.mid(linha.indexOf('<') + 1).chopped(linha.endsWith('>') ? 1 : 0));
        }
    } else if (ATipo == CURLINFO_HEADER_IN) {
        rastro->UltimaResposta = linha;
        const int codigo = rastro->CodigoDaResposta();
        // A reply of 400 or more to RCPT is a refused recipient: 4xx for now, 5xx for good.
        if (rastro->UltimoComando == "RCPT" && codigo >= 400) {
            rastro->Recusados << QStringLiteral("%1 (%2)").arg(rastro->DestinatarioPedido, QString::fromUtf8(linha));
            rastro->AlgumRecusadoSoPorAgora |= codigo < 500;
        }
    }
    // libcurl expects 0 from a debug callback.
    return 0;
}

// Owns what one send allocates; the easy handle goes first, as it uses the
// others until it is cleaned up (it sends QUIT then).
struct TSessao {
    CURL* Curl = nullptr;
    curl_mime* Mime = nullptr;
    curl_slist* Cabecalhos = nullptr;
    curl_slist* Destinatarios = nullptr;

    TSessao() = default;
    TSessao(const TSessao&) = delete;
    TSessao& operator=(const TSessao&) = delete;
    ~TSessao()
    {
        if (Curl)
            curl_easy_cleanup(Curl);
        curl_mime_free(Mime);
        curl_slist_free_all(Cabecalhos);
        curl_slist_free_all(Destinatarios);
    }
};

curl_slist* Acrescentar(curl_slist* ALista, const QByteArray& AItem)
{
    curl_slist* nova = curl_slist_append(ALista, AItem.constData());
    // A null from curl_slist_append becomes a TErroSmtp that blames the sending side, not the
    // message.
    if (!nova)
        throw TErroSmtp(QStringLiteral("Memória insuficiente para montar o e-mail."), false);
    return nova;
}

// An accented domain in its ASCII form, as the envelope carries it too; a
// local part is left alone (only a server with SMTPUTF8 takes it accented).
QByteArray EnderecoNoCabecalho(const QString& AEndereco)
{
    // The last @ splits the address; a printable ASCII address, or a domain toAce cannot convert,
    // is written unchanged as UTF-8.
    const qsizetype arroba = AEndereco.lastIndexOf(u'@');
    const QByteArray ace = QUrl::toAce(AEndereco.mid(arroba + 1));
    if (AsciiImprimivel(AEndereco) || ace.isEmpty())
        return AEndereco.toUtf8();
    return AEndereco.left(arroba + 1).toUtf8() + ace;
}

QByteArray Entre(const QString& AEndereco)
{
    // The envelope form for MAIL FROM and RCPT TO; an empty sender gives <>.
    return '<' + AEndereco.toUtf8() + '>';
}

void MontarCorpo(TSessao& AS, const TMensagemSmtp& AM)
{
    // The MIME tree is freed by TSessao; CURLOPT_MIMEPOST makes libcurl build the message body
    // from its parts and send it after the headers set by MontarCabecalhos.
    AS.Mime = curl_mime_init(AS.Curl);
    curl_mimepart* html = curl_mime_addpart(AS.Mime);
    const QByteArray corpo = AM.Html.toUtf8();
    curl_mime_data(html, corpo.constData(), size_t(corpo.size()));
    curl_mime_type(html, "text/html; charset=utf-8");
    // Quoted-printable keeps the encoded lines short whatever the HTML's line lengths, while the
    // ASCII markup stays readable.
    curl_mime_encoder(html, "quoted-printable");

    if (AM.Anexo) {
        curl_mimepart* pdf = curl_mime_addpart(AS.Mime);
        curl_mime_data(pdf, AM.Anexo->Conteudo.constData(), size_t(AM.Anexo->Conteudo.size()));
        curl_mime_type(pdf, "application/pdf");
        curl_mime_encoder(pdf, "base64");
        // Given here rather than through curl_mime_filename, which would
        // write a non-ASCII name as raw bytes.
        curl_slist* cabecalho = Acrescentar(nullptr, "Content-Disposition: attachment;\r\n " +
                                                         ParametroNomeDoArquivo(AM.Anexo->NomeDoArquivo));
        // The final 1 hands the list to the part, so curl_mime_free in TSessao frees it with the
        // tree, and it does not join Cabecalhos.
        curl_mime_headers(pdf, cabecalho, 1);
    }
    curl_easy_setopt(AS.Curl, CURLOPT_MIMEPOST, AS.Mime);
}

// A new identifier for every message, on the sender's domain, as mail
// clients make them; receiving servers and filters expect one.
QByteArray IdentificadorDaMensagem(const QString& ARemetente)
{
    // A sender with no @ after its first character, or a domain toAce cannot convert, gets
    // localhost after the @.
    const qsizetype arroba = ARemetente.lastIndexOf(u'@');
    const QByteArray dominio = arroba > 0 ? QUrl::toAce(ARemetente.mid(arroba + 1)) : QByteArray();
    return '<' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
           (dominio.isEmpty() ? QByteArray("localhost") : dominio) + '>';
}

void MontarCabecalhos(TSessao& AS, const TMensagemSmtp& AM)
{
    QByteArray de = "From: ";
    if (!AM.NomeRemetente.isEmpty())
        de += NomeDeExibicao(AM.NomeRemetente) + ' ';
    de += '<' + EnderecoNoCabecalho(AM.Remetente) + '>';
    QByteArrayList para;
    for (const QString& d : AM.Destinatarios)
        para += EnderecoNoCabecalho(d);
    const QByteArray rotuloAssunto = "Subject: ";
    AS.Cabecalhos = Acrescentar(AS.Cabecalhos, de);
    // The header only shows the recipients; the envelope in EnviarMensagemSmtp is what delivers to
    // them.
    AS.Cabecalhos = Acrescentar(AS.Cabecalhos, "To: " + para.join(", "));
    AS.Cabecalhos = Acrescentar(AS.Cabecalhos, rotuloAssunto + TextoDeCabecalho(AM.Assunto, 78 - rotuloAssunto.size()));
    // Local time with its offset, in the RFC 2822 form.
    AS.Cabecalhos = Acrescentar(AS.Cabecalhos,
                                "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    AS.Cabecalhos = Acrescentar(AS.Cabecalhos, "Message-ID: " + IdentificadorDaMensagem(AM.Remetente));
    // For SMTP libcurl sends this list as the message's top-level headers; it must live until the
    // transfer ends, which TSessao ensures.
    curl_easy_setopt(AS.Curl, CURLOPT_HTTPHEADER, AS.Cabecalhos);
}

void Validar(const TMensagemSmtp& AM)
{
    // An empty sender passes and goes as the null envelope sender <>; a malformed sender is a
    // sending-side fault, while a missing or malformed recipient is blamed on the message.
    if (!AM.Remetente.isEmpty() && !EnderecoBemFormado(AM.Remetente))
        throw TErroSmtp(QStringLiteral("Endereço do remetente inválido: \"%1\"").arg(AM.Remetente), false);
    if (AM.Destinatarios.isEmpty())
        throw TErroSmtp(QStringLiteral("Nenhum destinatário informado."), true);
    for (const QString& d : AM.Destinatarios)
        if (!EnderecoBemFormado(d))
            throw TErroSmtp(QStringLiteral("Endereço de e-mail inválido: \"%1\"").arg(d), true);
}

// What the operator is told of a failed send, and what to do about it, from
// the library's code and the command the server answered last.
QString OQueAconteceu(CURLcode ACodigo, const TRastro& ARastro, const TServidorSmtp& AServidor,
                      const TMensagemSmtp& AMensagem)
{
    const QString servidor = QStringLiteral("%1:%2").arg(AServidor.Host).arg(AServidor.Porta);
    const QString tenteMaisTarde = QStringLiteral("Tente novamente mais tarde.");
    const QString verifiqueARede = QStringLiteral("Verifique a conexão com a internet e tente novamente.");
    const int resposta = ARastro.CodigoDaResposta();
    // A 4xx reply is temporary, so the advice is to try later; a 5xx one is final.
    const bool soPorAgora = resposta >= 400 && resposta < 500;

    // The server's answers come before the libcurl code: a failure that stopped at RCPT blames the
    // recipients, and one temporary refusal among them is enough to advise a later try.
    if (ARastro.UltimoComando == "RCPT")
        return ARastro.AlgumRecusadoSoPorAgora
                   ? QStringLiteral("O servidor de e-mail não aceitou o endereço do cliente por enquanto. ") +
                         tenteMaisTarde
                   : QStringLiteral("O servidor de e-mail recusou o endereço do cliente. Confira o e-mail no "
                                    "cadastro do cliente.");
    if (ARastro.UltimoComando == "DATA" && resposta >= 400)
        return soPorAgora
                   ? QStringLiteral("O servidor de e-mail não aceitou a mensagem por enquanto. ") + tenteMaisTarde
                   : QStringLiteral("O servidor de e-mail recusou a mensagem. Confira o texto da mensagem.");
    if (ARastro.UltimoComando == "MAIL" && resposta >= 400)
        return soPorAgora
                   ? QStringLiteral("O servidor de e-mail não aceitou o remetente por enquanto. ") + tenteMaisTarde
                   : QStringLiteral("O servidor de e-mail recusou o remetente %1. Confira o e-mail da conta "
                                    "de envio.")
                         .arg(AMensagem.Remetente);

    // Without a telling server answer the libcurl code chooses the sentence; login, name lookup,
    // connection, time-out, dropped connection, missing STARTTLS and TLS failures each have their
    // own.
    switch (ACodigo) {
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("O servidor de e-mail recusou o login da conta de envio. Confira o e-mail e a senha "
                              "da conta.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("O servidor de e-mail %1 não foi encontrado. ").arg(AServidor.Host) + verifiqueARede;
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Não foi possível conectar ao servidor de e-mail %1. ").arg(servidor) + verifiqueARede;
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor de e-mail %1 não respondeu a tempo. ").arg(servidor) + verifiqueARede;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("A conexão com o servidor de e-mail %1 caiu. ").arg(servidor) + verifiqueARede;
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("O servidor de e-mail %1 não ofereceu conexão segura (STARTTLS), e nada é enviado "
                              "sem ela. ")
                   .arg(servidor) +
               tenteMaisTarde;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
        return QStringLiteral("A conexão segura (TLS) com o servidor de e-mail %1 falhou. Confira se a data e a "
                              "hora deste computador estão certas e tente novamente.")
            .arg(servidor);
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("O servidor de e-mail %1 deu uma resposta inesperada. ").arg(servidor) + tenteMaisTarde;
    default: break;
    }
    // Anything else: a temporary answer still says so, and every other failure gets the general
    // sentence.
    if (soPorAgora)
        return QStringLiteral("O servidor de e-mail recusou o envio por enquanto. ") + tenteMaisTarde;
    return QStringLiteral("O e-mail não pôde ser enviado. ") + tenteMaisTarde;
}

QByteArray UrlDoServidor(const TServidorSmtp& AServidor)
{
    const QString host = AServidor.Host.contains(u':') ? u'[' + AServidor.Host + u']' : AServidor.Host;
    return QStringLiteral("smtp://%1:%2").arg(host).arg(AServidor.Porta).toUtf8();
}

} // namespace

bool EnderecoBemFormado(const QString& AEndereco)
{
    // Characters a local part may hold only when quoted; quoted local parts are not accepted here.
    static const QString proibidosNoLocal = QStringLiteral("()<>[]:;@\\,\"");
    const qsizetype arroba = AEndereco.indexOf(u'@');
    if (arroba <= 0 || AEndereco.indexOf(u'@', arroba + 1) >= 0)
        return false;
    const QString local = AEndereco.left(arroba);
    if (local.startsWith(u'.') || local.endsWith(u'.') || local.contains(QLatin1String("..")))
        return false;
    for (QChar ch : local)
        if (ch.unicode() <= 0x20 || ch.unicode() == 0x7F || proibidosNoLocal.contains(ch))
            return false;
    const QStringList rotulos = AEndereco.mid(arroba + 1).split(u'.');
    // A domain without a dot, such as localhost, is refused.
    if (rotulos.size() < 2)
        return false;
    for (const QString& rotulo : rotulos) {
        if (rotulo.isEmpty() || rotulo.startsWith(u'-') || rotulo.endsWith(u'-'))
            return false;
        // Letters include accented ones, so an internationalized domain passes.
        for (QChar ch : rotulo)
            if (!ch.isLetterOrNumber() && ch != u'-')
                return false;
    }
    return true;
}

void IniciarServidorSmtp()
{
    DefinirServidorSmtp(ServidorDoAmbiente());
}

TServidorSmtp ServidorSmtp()
{
    std::lock_guard trava(g_mutexServidor);
    // Reads the environment on first use, so a caller that never ran IniciarServidorSmtp gets the
    // same server.
    if (!g_servidor)
        g_servidor = ServidorDoAmbiente();
    return *g_servidor;
}

void DefinirServidorSmtp(const TServidorSmtp& AServidor)
{
    std::lock_guard trava(g_mutexServidor);
    g_servidor = AServidor;
}

QStringList EnviarMensagemSmtp(const TServidorSmtp& AServidor, const QString& AUsuario, const QString& ASenha,
                               const TMensagemSmtp& AMensagem)
{
    Validar(AMensagem);

    // The debug callback writes here through CURLOPT_DEBUGDATA; declared before the session, it is
    // destroyed after it, while curl_easy_cleanup may still trace the QUIT.
    TRastro rastro;
    // Handed to NovaConexaoCurl with the new handle and read back by TextoDoErroCurl after a
    // failure.
    char detalhe[CURL_ERROR_SIZE];
    TSessao s;
    s.Curl = NovaConexaoCurl("smtp", AServidor.SegundosParaConectar, AServidor.ArquivoCa, detalhe);
    if (!s.Curl)
        throw TErroSmtp(QStringLiteral("Não foi possível iniciar o cliente de e-mail."), false);
    CURL* c = s.Curl;

    const QByteArray url = UrlDoServidor(AServidor);
    const QByteArray login = AUsuario.toUtf8();
    const QByteArray palavraPasse = ASenha.toUtf8();
    const QByteArray remetente = Entre(AMensagem.Remetente);

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Fewer than 1 byte a second for SegundosSemProgresso seconds aborts the transfer with
    // CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, SegundosSemProgresso);
    // STARTTLS on the plain port is required: without it nothing is sent.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_USERNAME, login.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, palavraPasse.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.constData());
    // Each recipient goes in angle brackets; the list must outlive the transfer, so the session
    // owns it.
    for (const QString& d : AMensagem.Destinatarios)
        s.Destinatarios = Acrescentar(s.Destinatarios, Entre(d));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, s.Destinatarios);
    // A recipient refused does not keep the message from the others.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
    MontarCabecalhos(s, AMensagem);
    MontarCorpo(s, AMensagem);

    // The trace only serves to tell a refused recipient apart; it needs
    // VERBOSE, and goes nowhere else.
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, GuardarRastro);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &rastro);
    // VERBOSE is needed for libcurl to call the debug callback at all.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    // One attempt only; nothing here retries.
    const CURLcode codigo = curl_easy_perform(c);
    // Success holds even with recipients refused; the caller gets those with the server's answers.
    if (codigo == CURLE_OK)
        return rastro.Recusados;

    const int resposta = rastro.CodigoDaResposta();
    QString texto = TextoDoErroCurl(codigo, detalhe);
    // The detail adds the recipients' answers after a RCPT failure, or else the last server answer
    // of 400 or more.
    if (rastro.UltimoComando == "RCPT")
        texto += QStringLiteral(" (%1)").arg(rastro.Recusados.join(QStringLiteral("; ")));
    else if (resposta >= 400)
        texto += QStringLiteral(" (%1)").arg(QString::fromUtf8(rastro.UltimaResposta));
    // Refused for good by every recipient, or once the server had the data:
    // this message will not go, the next one may.
    const bool recusaDaMensagem = (rastro.UltimoComando == "RCPT" &&
                                   rastro.Recusados.size() == AMensagem.Destinatarios.size() &&
                                   !rastro.AlgumRecusadoSoPorAgora) ||
                                  (rastro.UltimoComando == "DATA" && resposta >= 500 && resposta < 600);
    // Example: three recipients all answered 550 give three refusals and no temporary one, so the
    // fault is the message's; if one of them answered 450 instead, it is the sending side's, as
    // the same message may go later.
    throw TErroSmtp(QStringLiteral("%1\nDetalhe: %2").arg(OQueAconteceu(codigo, rastro, AServidor, AMensagem), texto),
                    recusaDaMensagem);
}
