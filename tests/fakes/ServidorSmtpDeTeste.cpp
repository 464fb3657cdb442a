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

QJsonDocument LerJson(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + caminho.toStdString());
    return QJsonDocument::fromJson(f.readAll());
}

QStringList Textos(const QJsonValue& v)
{
    QStringList lista;
    for (const QJsonValue& item : v.toArray())
        lista << item.toString();
    return lista;
}

QByteArray Bytes(const QJsonValue& v)
{
    return QByteArray::fromBase64(v.toString().toLatin1());
}

TMensagemRecebida Mensagem(const QJsonObject& o)
{
    TMensagemRecebida m;
    m.RemetenteEnvelope = o[QStringLiteral("remetente_envelope")].toString();
    m.DestinatariosEnvelope = Textos(o[QStringLiteral("destinatarios_envelope")]);
    m.Login = o[QStringLiteral("login")].toString();
    m.Senha = o[QStringLiteral("senha")].toString();
    m.Tls = o[QStringLiteral("tls")].toBool();
    m.Bruta = Bytes(o[QStringLiteral("bruta_base64")]);
    m.NomeRemetente = o[QStringLiteral("de_nome")].toString();
    m.EnderecoRemetente = o[QStringLiteral("de_endereco")].toString();
    m.Para = Textos(o[QStringLiteral("para")]);
    m.Assunto = o[QStringLiteral("assunto")].toString();
    m.MessageId = o[QStringLiteral("message_id")].toString();
    m.Data = o[QStringLiteral("data")].toString();
    m.Cabecalhos = Textos(o[QStringLiteral("cabecalhos")]);
    m.Tipo = o[QStringLiteral("tipo")].toString();
    m.Defeitos = Textos(o[QStringLiteral("defeitos")]);
    for (const QJsonValue& v : o[QStringLiteral("partes")].toArray()) {
        const QJsonObject p = v.toObject();
        m.Partes << TParteRecebida{p[QStringLiteral("tipo")].toString(),
                                  p[QStringLiteral("charset")].toString(),
                                  p[QStringLiteral("disposicao")].toString(),
                                  p[QStringLiteral("nome_arquivo")].toString(),
                                  p[QStringLiteral("texto")].toString(),
                                  Bytes(p[QStringLiteral("conteudo_base64")])};
    }
    return m;
}

// --- The certificate -------------------------------------------------------

template <typename T, void (*Liberar)(T*)>
struct TLiberador {
    void operator()(T* p) const { Liberar(p); }
};
using TChave = std::unique_ptr<EVP_PKEY, TLiberador<EVP_PKEY, EVP_PKEY_free>>;
using TCertificado = std::unique_ptr<X509, TLiberador<X509, X509_free>>;

void Exigir(bool ok, const char* passo)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + passo + " failed");
}

void AcrescentarExtensao(X509* x, int nid, const char* valor)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    Exigir(ext != nullptr, "extension");
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
}

void GravarPem(const QString& caminho, const std::function<int(BIO*)>& escrever)
{
    BIO* bio = BIO_new_file(QFile::encodeName(caminho).constData(), "w");
    Exigir(bio != nullptr, "open file");
    const int ok = escrever(bio);
    BIO_free(bio);
    Exigir(ok == 1, "write PEM");
}

TArquivosDoCertificado GerarCertificado(const QString& pasta)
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
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(x.get(), nome);
    AcrescentarExtensao(x.get(), NID_basic_constraints, "critical,CA:TRUE");
    AcrescentarExtensao(x.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    AcrescentarExtensao(x.get(), NID_ext_key_usage, "serverAuth");
    AcrescentarExtensao(x.get(), NID_subject_key_identifier, "hash");
    AcrescentarExtensao(x.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    Exigir(X509_sign(x.get(), chave.get(), EVP_sha256()) > 0, "sign");

    TArquivosDoCertificado arquivos{QDir(pasta).filePath(QStringLiteral("servidor.crt")),
                                   QDir(pasta).filePath(QStringLiteral("servidor.key"))};
    GravarPem(arquivos.Certificado, [&](BIO* b) { return PEM_write_bio_X509(b, x.get()); });
    GravarPem(arquivos.Chave, [&](BIO* b) {
        return PEM_write_bio_PrivateKey(b, chave.get(), nullptr, nullptr, 0, nullptr, nullptr);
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

TServidorSmtpDeTeste::TServidorSmtpDeTeste(TOpcoesServidorSmtp opcoes)
{
    QStringList args{Script(), QStringLiteral("--pasta"), m_pasta.path()};
    if (opcoes.SemStarttls) {
        args << QStringLiteral("--sem-starttls");
    } else {
        const TArquivosDoCertificado& c = CertificadoDeTeste();
        args << QStringLiteral("--certificado") << c.Certificado << QStringLiteral("--chave") << c.Chave;
    }
    if (opcoes.RecusarLogin)
        args << QStringLiteral("--recusar-login");
    for (const QString& d : opcoes.DestinatariosRecusados)
        args << QStringLiteral("--recusar-destinatario") << d;
    if (opcoes.RecusarMensagem)
        args << QStringLiteral("--recusar-mensagem");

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

TServidorSmtp TServidorSmtpDeTeste::Endereco(bool confiarNoCertificado, bool noAr) const
{
    TServidorSmtp endereco = Endereco();
    if (!confiarNoCertificado)
        endereco.ArquivoCa.clear();
    if (!noAr)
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
