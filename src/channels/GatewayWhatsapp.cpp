/*
 * Builds every request to the WhatsApp gateway and reads its JSON answers. Each public request
 * function picks a method, a path (often ending in the percent-encoded instance name) and an
 * optional JSON body, and hands them to Requisitar. Requisitar joins the path to GUrlDaApi, puts
 * GChaveDaApi in the header and waits on ExecutarRequisicao. All requests share these two globals,
 * so IniciarValoresDoGateway has to run before the first request. Answers are read back through
 * LerMembro, which parses the whole body on each call and walks a dotted member path.
 */
#include "channels/GatewayWhatsapp.h"
#include "data/dmUtils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QUrl>

QString GUrlDaApi;
QString GChaveDaApi;

namespace {

const QString UrlDeFabrica = QStringLiteral("https://api.gatewayzap.com.br");
const QString ChaveDeFabrica = QStringLiteral(
    "66bErXOorzPDwxSygL6y0jRiz3jc3MvSMeRt869NH4vCxIj3X42MGzwkdLUKIq7HtedF5cJyODN");
// Where WhatsApp's user accounts live: a chat with a person is "<number>@<domain>".
const QString DominioDeUsuarios = QStringLiteral("s.whatsapp.net");

// An environment variable that is set but empty counts as unset, so the built-in value is used.
QString VariavelDeAmbiente(const char* ANome, const QString& APadrao)
{
    const QString valor = qEnvironmentVariable(ANome);
    return valor.isEmpty() ? APadrao : valor;
}

TRespostaRest Requisitar(TMetodoHttp AMetodo, const QString& ACaminho,
                         const std::optional<QJsonObject>& ACorpo = std::nullopt)
{
    TRequisicaoRest r;
    r.Metodo = AMetodo;
    // ACaminho must not begin with "/", because one is inserted here: "instance/create" becomes
    // the base address, "/", then "instance/create".
    r.Url = GUrlDaApi + QLatin1Char('/') + ACaminho;
    // The key goes into the header as UTF-8 bytes, on every request.
    r.Cabecalhos = {{"apikey", GChaveDaApi.toUtf8()}};
    // With no body, CorpoJson is left unset; the GET and DELETE requests in this file pass none.
    if (ACorpo)
        r.CorpoJson = QJsonDocument(*ACorpo).toJson(QJsonDocument::Compact);
    return ExecutarRequisicao(r);
}

// The operator types messages with Windows line ends; WhatsApp wants one
// line feed per break.
QString QuebrasDeLinha(const QString& ATexto)
{
    QString t = ATexto;
    // Only CR LF pairs are replaced, so "a\r\nb" becomes "a\nb", while a lone CR or LF is left as
    // it is.
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The path of a request about instance AInstancia. The name holds the
// account's password as stored, which may hold "/", "?", "#", "%" or blanks:
// it is percent-encoded, and the gateway reads it back as it stands.
QString CaminhoDaInstancia(const char* ARecurso, const QString& AInstancia)
{
    // toPercentEncoding leaves only letters, digits and "-._~" as they are, so "123-a/b c" becomes
    // "123-a%2Fb%20c". The result is pure ASCII, so fromLatin1 reads it exactly.
    return QLatin1String(ARecurso) + QString::fromLatin1(QUrl::toPercentEncoding(AInstancia));
}

QJsonObject CorpoDeTexto(const QString& ANumero, const QString& ATexto)
{
    return {{"number", ANumero}, {"text", QuebrasDeLinha(ATexto)}};
}

} // namespace

void IniciarValoresDoGateway()
{
    GUrlDaApi = VariavelDeAmbiente("MOLVARIN_GATEWAY_URL", UrlDeFabrica);
    GChaveDaApi = VariavelDeAmbiente("MOLVARIN_GATEWAY_KEY", ChaveDeFabrica);
    // If MOLVARIN_CA_FILE is unset, empty text is passed on as the certificate file.
    DefinirArquivoDeCertificados(qEnvironmentVariable("MOLVARIN_CA_FILE"));
}

QString NomeDaInstancia(const QueryTelefoneSenha& AConta)
{
    return TdtmUtils::ConvertNumber(AConta.NumeroDeTelefone) + QLatin1Char('-') + AConta.Senha;
}

QString GetInstancia()
{
    // The account is queried again on every call, so a change of number or password reaches the
    // very next request.
    return NomeDaInstancia(GetTelefoneESenha(ConsultaTelefoneESenha));
}

TRespostaRest GetEstadoDaConexao(const QString& AInstancia)
{
    return Requisitar(TMetodoHttp::Get, CaminhoDaInstancia("instance/connectionState/", AInstancia));
}

TRespostaRest GetFotoDePerfil(const QString& AInstancia, const QString& ANumero)
{
    return Requisitar(TMetodoHttp::Post, CaminhoDaInstancia("chat/fetchProfilePictureUrl/", AInstancia),
                      QJsonObject{{"number", ANumero}});
}

TRespostaRest CriarInstancia(const QString& AInstancia)
{
    return Requisitar(TMetodoHttp::Post, QStringLiteral("instance/create"),
                      QJsonObject{{"instanceName", AInstancia}, {"qrcode", true}, {"integration", "WHATSAPP-BAILEYS"}});
}

TRespostaRest ConectarInstancia(const QString& AInstancia)
{
    return Requisitar(TMetodoHttp::Get, CaminhoDaInstancia("instance/connect/", AInstancia));
}

TRespostaRest DesconectarInstancia(const QString& AInstancia)
{
    return Requisitar(TMetodoHttp::Delete, CaminhoDaInstancia("instance/logout/", AInstancia));
}

TRespostaRest VerificarNumero(const QString& AInstancia, const QString& ANumero)
{
    return Requisitar(TMetodoHttp::Post, CaminhoDaInstancia("chat/fetchProfile/", AInstancia),
                      QJsonObject{{"number", ANumero}});
}

TRespostaRest EnviarTexto(const QString& AInstancia, const QString& ANumero, const QString& ATexto)
{
    return Requisitar(TMetodoHttp::Post, CaminhoDaInstancia("message/sendText/", AInstancia),
                      CorpoDeTexto(ANumero, ATexto));
}

TRespostaRest EnviarTextoComAtraso(const QString& AInstancia, const QString& ANumero, const QString& ATexto)
{
    QJsonObject corpo = CorpoDeTexto(ANumero, ATexto);
    // The delay is in milliseconds: 1000 is one second.
    corpo.insert("delay", 1000);
    return Requisitar(TMetodoHttp::Post, CaminhoDaInstancia("message/sendText/", AInstancia), corpo);
}

TRespostaRest EnviarDocumentoPdf(const QString& AInstancia, const QString& ANumero, const QByteArray& AConteudo,
                                 const QString& ANomeDoArquivo)
{
    return Requisitar(TMetodoHttp::Post, CaminhoDaInstancia("message/sendMedia/", AInstancia),
                      QJsonObject{{"number", ANumero},
                                  {"mediatype", "document"},
                                  {"mimetype", "application/pdf"},
                                  {"media", QString::fromLatin1(AConteudo.toBase64())},
                                  {"fileName", ANomeDoArquivo}});
}

TRespostaRest BuscarMensagens(const QString& AInstancia, const QString& ANumero)
{
    const QJsonObject chave{{"remoteJid", ANumero + QLatin1Char('@') + DominioDeUsuarios}};
    return Requisitar(TMetodoHttp::Post, CaminhoDaInstancia("chat/findMessages/", AInstancia),
                      QJsonObject{{"offset", 100}, {"where", QJsonObject{{"key", chave}}}});
}

namespace {

QJsonValue LerMembro(const TRespostaRest& AResposta, const QString& ACaminho)
{
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(AResposta.Conteudo, &erro);
    // A parse error, or a top level that is an array or a scalar, raises with the first 100
    // characters of the answer.
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        throw TErro(QStringLiteral("A resposta da API não é um objeto JSON: %1").arg(AResposta.Texto().left(100)));
    QJsonValue valor = doc.object();
    // "instance.state" is split into "instance" and then "state". Every level must be an object
    // that holds the next name. An empty path splits into one empty name, which must then exist as
    // a member named "".
    for (const QString& nome : ACaminho.split(QLatin1Char('.'))) {
        if (!valor.isObject() || !valor.toObject().contains(nome))
            throw TErro(QStringLiteral("A resposta da API não tem o campo \"%1\".").arg(ACaminho));
        valor = valor.toObject().value(nome);
    }
    return valor;
}

} // namespace

QString LerTexto(const TRespostaRest& AResposta, const QString& ACaminho)
{
    const QJsonValue valor = LerMembro(AResposta, ACaminho);
    // Only a JSON null reads as empty text; a missing member has already raised in LerMembro.
    if (valor.isNull())
        return QString();
    if (valor.isObject() || valor.isArray())
        throw TErro(QStringLiteral("O campo \"%1\" da resposta da API não é um texto.").arg(ACaminho));
    // Scalars are converted through QVariant, so a boolean true reads as "true" and the number 3
    // reads as "3".
    return valor.toVariant().toString();
}

QJsonArray LerRegistrosDeMensagens(const TRespostaRest& AResposta)
{
    const QString caminho = QStringLiteral("messages.records");
    const QJsonValue valor = LerMembro(AResposta, caminho);
    // A missing "messages" or "records" raises in LerMembro; one that is present but is not an
    // array raises here.
    if (!valor.isArray())
        throw TErro(QStringLiteral("O campo \"%1\" da resposta da API não é uma lista.").arg(caminho));
    return valor.toArray();
}

QString ParteBase64DoQrCode(const QString& ATexto)
{
    // "data:image/png;base64,XYZ" yields "XYZ". A text with no comma is returned whole.
    const qsizetype virgula = ATexto.indexOf(QLatin1Char(','));
    return virgula < 0 ? ATexto : ATexto.mid(virgula + 1);
}
