#include "fakes/ServidorSmtpDeTeste.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <arpa/inet.h>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int MilissegundosParaSubir = 15000;

// The Debian interpreter carries python3-aiosmtpd; one earlier on PATH may not.
QString Interpretador()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

QString Script()
{
    return QDir(QStringLiteral(MOLVARIN_FIXTURES_DIR "/../fakes")).absoluteFilePath(QStringLiteral("servidor_smtp.py"));
}

QJsonDocument LerJson(const QString& ACaminho)
{
    QFile f(ACaminho);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + ACaminho.toStdString());
    return QJsonDocument::fromJson(f.readAll());
}

QStringList Textos(const QJsonValue& AV)
{
    QStringList lista;
    for (const QJsonValue& item : AV.toArray())
        lista << item.toString();
    return lista;
}

QByteArray Bytes(const QJsonValue& AV)
{
    return QByteArray::fromBase64(AV.toString().toLatin1());
}

TMensagemRecebida Mensagem(const QJsonObject& AO)
{
    TMensagemRecebida m;
    m.RemetenteEnvelope = AO[QStringLiteral("remetente_envelope")].toString();
    m.DestinatariosEnvelope = Textos(AO[QStringLiteral("destinatarios_envelope")]);
    m.Login = AO[QStringLiteral("login")].toString();
    m.Senha = AO[QStringLiteral("senha")].toString();
    m.Tls = AO[QStringLiteral("tls")].toBool();
    m.Bruta = Bytes(AO[QStringLiteral("bruta_base64")]);
    m.NomeRemetente = AO[QStringLiteral("de_nome")].toString();
    m.EnderecoRemetente = AO[QStringLiteral("de_endereco")].toString();
    m.Para = Textos(AO[QStringLiteral("para")]);
    m.Assunto = AO[QStringLiteral("assunto")].toString();
    m.MessageId = AO[QStringLiteral("message_id")].toString();
    m.Data = AO[QStringLiteral("data")].toString();
    m.Cabecalhos = Textos(AO[QStringLiteral("cabecalhos")]);
    m.Tipo = AO[QStringLiteral("tipo")].toString();
    m.Defeitos = Textos(AO[QStringLiteral("defeitos")]);
    for (const QJsonValue& v : AO[QStringLiteral("partes")].toArray()) {
        const QJsonObject p = v.toObject();
        m.Partes << TParteRecebida{
            p[QStringLiteral("tipo")].toString(),       p[QStringLiteral("charset")].toString(),
            p[QStringLiteral("disposicao")].toString(), p[QStringLiteral("nome_arquivo")].toString(),
            p[QStringLiteral("texto")].toString(),      Bytes(p[QStringLiteral("conteudo_base64")])};
    }
    return m;
}

// --- The certificate -------------------------------------------------------

template <typename T, void (*Liberar)(T*)>
struct TLiberador {
    void operator()(T* AP) const { Liberar(AP); }
};
using TChave = std::unique_ptr<EVP_PKEY, TLiberador<EVP_PKEY, EVP_PKEY_free>>;
using TCertificado = std::unique_ptr<X509, TLiberador<X509, X509_free>>;

void Exigir(bool AOk, const char* APasso)
{
    if (!AOk)
        throw std::runtime_error(std::string("test certificate: ") + APasso + " failed");
}

void AcrescentarExtensao(X509* AX, int ANid, const char* AValor)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, AX, AX, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, ANid, AValor);
    Exigir(ext != nullptr, "extension");
    X509_add_ext(AX, ext, -1);
    X509_EXTENSION_free(ext);
}

void GravarPem(const QString& ACaminho, const std::function<int(BIO*)>& AEscrever)
{
    BIO* bio = BIO_new_file(QFile::encodeName(ACaminho).constData(), "w");
    Exigir(bio != nullptr, "open file");
    const int ok = AEscrever(bio);
    BIO_free(bio);
    Exigir(ok == 1, "write PEM");
}

TArquivosDoCertificado GerarCertificado(const QString& APasta)
{
    TChave chave(EVP_EC_gen("P-256"));
    Exigir(chave != nullptr, "key");
    TCertificado x(X509_new());
    X509_set_version(x.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), long(::getpid()));
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), 7L * 24 * 3600);
    X509_set_pubkey(x.get(), chave.get());
    X509_NAME* nome = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(x.get(), nome);
    AcrescentarExtensao(x.get(), NID_basic_constraints, "critical,CA:TRUE");
    AcrescentarExtensao(x.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    AcrescentarExtensao(x.get(), NID_ext_key_usage, "serverAuth");
    AcrescentarExtensao(x.get(), NID_subject_key_identifier, "hash");
    AcrescentarExtensao(x.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    Exigir(X509_sign(x.get(), chave.get(), EVP_sha256()) > 0, "sign");

    TArquivosDoCertificado arquivos{QDir(APasta).filePath(QStringLiteral("servidor.crt")),
                                    QDir(APasta).filePath(QStringLiteral("servidor.key"))};
    GravarPem(arquivos.Certificado, [&](BIO* AB) { return PEM_write_bio_X509(AB, x.get()); });
    GravarPem(arquivos.Chave, [&](BIO* AB) {
        return PEM_write_bio_PrivateKey(AB, chave.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return arquivos;
}

} // namespace

const TArquivosDoCertificado& CertificadoDeTeste()
{
    static std::once_flag once;
    static QTemporaryDir pasta;
    static TArquivosDoCertificado arquivos;
    std::call_once(once, [] { arquivos = GerarCertificado(pasta.path()); });
    return arquivos;
}

int PortaSemServidor()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    ::close(s);
    return ntohs(endereco.sin_port);
}

TServidorSmtpDeTeste::TServidorSmtpDeTeste(TOpcoesServidorSmtp AOpcoes)
{
    QStringList args{Script(), QStringLiteral("--pasta"), m_pasta.path()};
    if (AOpcoes.SemStarttls) {
        args << QStringLiteral("--sem-starttls");
    } else {
        const TArquivosDoCertificado& c = CertificadoDeTeste();
        args << QStringLiteral("--certificado") << c.Certificado << QStringLiteral("--chave") << c.Chave;
    }
    if (AOpcoes.RecusarLogin)
        args << QStringLiteral("--recusar-login");
    for (const QString& d : AOpcoes.DestinatariosRecusados)
        args << QStringLiteral("--recusar-destinatario") << d;
    if (AOpcoes.RecusarMensagem)
        args << QStringLiteral("--recusar-mensagem");
    if (AOpcoes.Mudo)
        args << QStringLiteral("--mudo");
    if (!AOpcoes.Saudacao.isEmpty())
        args << QStringLiteral("--saudacao") << AOpcoes.Saudacao;

    m_processo.start(Interpretador(), args);
    QDeadlineTimer prazo(MilissegundosParaSubir);
    QByteArray saida;
    while (!saida.contains('\n') && !prazo.hasExpired() && m_processo.state() != QProcess::NotRunning) {
        m_processo.waitForReadyRead(50);
        saida += m_processo.readAllStandardOutput();
    }
    const QByteArray linha = saida.left(saida.indexOf('\n')).trimmed();
    if (!linha.startsWith("PORTA ")) {
        m_processo.kill();
        m_processo.waitForFinished();
        throw std::runtime_error("the test SMTP server did not start: " +
                                 m_processo.readAllStandardError().toStdString());
    }
    m_porta = linha.mid(6).toInt();
}

TServidorSmtpDeTeste::~TServidorSmtpDeTeste()
{
    m_processo.closeWriteChannel();
    if (!m_processo.waitForFinished(2000)) {
        m_processo.kill();
        m_processo.waitForFinished();
    }
}

TServidorSmtp TServidorSmtpDeTeste::Endereco() const
{
    return TServidorSmtp{QStringLiteral("127.0.0.1"), m_porta, CertificadoDeTeste().Certificado};
}

TServidorSmtp TServidorSmtpDeTeste::Endereco(bool AConfiarNoCertificado, bool ANoAr) const
{
    TServidorSmtp endereco = Endereco();
    if (!AConfiarNoCertificado)
        endereco.ArquivoCa.clear();
    if (!ANoAr)
        endereco.Porta = PortaSemServidor();
    return endereco;
}

QList<TMensagemRecebida> TServidorSmtpDeTeste::Recebidas() const
{
    QList<TMensagemRecebida> mensagens;
    const QStringList arquivos =
        QDir(m_pasta.path()).entryList({QStringLiteral("mensagem-*.json")}, QDir::Files, QDir::Name);
    for (const QString& nome : arquivos)
        mensagens << Mensagem(LerJson(QDir(m_pasta.path()).filePath(nome)).object());
    return mensagens;
}

QList<bool> TServidorSmtpDeTeste::AuthsRecebidos() const
{
    QList<bool> auths;
    const QString caminho = QDir(m_pasta.path()).filePath(QStringLiteral("auth.json"));
    if (QFile::exists(caminho))
        for (const QJsonValue& v : LerJson(caminho).array())
            auths << v.toBool();
    return auths;
}

void TServidorSmtpDeTeste::Reter(bool ARetendo)
{
    QFile arquivo(QDir(m_pasta.path()).filePath(QStringLiteral("reter")));
    if (ARetendo) {
        if (!arquivo.open(QIODevice::WriteOnly))
            throw std::runtime_error("the test SMTP server's folder is not writable");
    } else {
        arquivo.remove();
    }
}

int TServidorSmtpDeTeste::Retidas() const
{
    return int(QDir(m_pasta.path()).entryList({QStringLiteral("retida-*")}, QDir::Files).size());
}
