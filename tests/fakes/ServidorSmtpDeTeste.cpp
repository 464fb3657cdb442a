/*
 * Starts a Python SMTP server script as a child process, turning TOpcoesServidorSmtp into
 * command-line flags and reading the port from the first line it prints. Results come back through
 * the temporary folder passed as --pasta: Recebidas parses the mensagem-*.json files,
 * AuthsRecebidos reads auth.json, Retidas counts retida-* files, and Reter creates or removes a
 * file named reter. Binary content travels in the JSON as base64. The destructor ends the process,
 * and m_pasta removes the folder afterwards.
 */
#include "fakes/ServidorSmtpDeTeste.h"
#include "fakes/CertificadoDeTeste.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <stdexcept>

namespace {

// How long the interpreter has to start and print its port line before the constructor gives up.
constexpr int MilissegundosParaSubir = 15000;

// The first of the interpreters that may carry aiosmtpd: on Debian its own
// (python3-aiosmtpd; one earlier on PATH may lack it), on Windows the one
// installed from python.org, or its launcher.
QString Interpretador()
{
#ifdef Q_OS_WIN
    const QStringList nomes{QStringLiteral("python"), QStringLiteral("py")};
#else
    const QStringList nomes{QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")};
#endif
    // The first name found wins; outside Windows the absolute path is tried before a PATH lookup.
    for (const QString& nome : nomes)
        if (const QString caminho = QStandardPaths::findExecutable(nome); !caminho.isEmpty())
            return caminho;
    throw std::runtime_error("the test SMTP server needs Python: none of " +
                             nomes.join(QStringLiteral(", ")).toStdString() + " was found");
}

QString Script()
{
    // The macro must expand to a string literal, because it is joined to "/../fakes" at compile
    // time.
    return QDir(QStringLiteral(MOLVARIN_FIXTURES_DIR "/../fakes")).absoluteFilePath(QStringLiteral("servidor_smtp.py"));
}

QJsonDocument LerJson(const QString& ACaminho)
{
    QFile f(ACaminho);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + ACaminho.toStdString());
    // Only an unreadable file throws; malformed JSON gives a null document whose object() is
    // empty, so every field reads as empty or false.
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
    // Base64 text is pure ASCII, so converting it to Latin-1 loses nothing.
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
        // Aggregate initialisation: the six values must follow TParteRecebida's field order, Tipo
        // to Conteudo.
        m.Partes << TParteRecebida{
            p[QStringLiteral("tipo")].toString(),       p[QStringLiteral("charset")].toString(),
            p[QStringLiteral("disposicao")].toString(), p[QStringLiteral("nome_arquivo")].toString(),
            p[QStringLiteral("texto")].toString(),      Bytes(p[QStringLiteral("conteudo_base64")])};
    }
    return m;
}

} // namespace

int PortaSemServidor()
{
    QTcpServer servidor;
    // Port 0 lets the system pick a free port; the listener closes when servidor goes out of
    // scope, leaving nothing on that port, though another process could take it later.
    if (!servidor.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port on 127.0.0.1");
    return servidor.serverPort();
}

TServidorSmtpDeTeste::TServidorSmtpDeTeste(TOpcoesServidorSmtp AOpcoes)
{
    // m_pasta is a member, so the folder already exists before the arguments are built.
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
    // Reads standard output in 50 ms steps until a full line arrives, the deadline passes or the
    // process exits.
    while (!saida.contains('\n') && !prazo.hasExpired() && m_processo.state() != QProcess::NotRunning) {
        m_processo.waitForReadyRead(50);
        saida += m_processo.readAllStandardOutput();
    }
    // With no newline, indexOf gives -1 and left returns all the output. For "PORTA 2525\n" the
    // line is "PORTA 2525" and mid(6) gives 2525.
    const QByteArray linha = saida.left(saida.indexOf('\n')).trimmed();
    if (!linha.startsWith("PORTA ")) {
        // The process is killed and waited for before its standard error is read, so all of it is
        // available for the message.
        m_processo.kill();
        m_processo.waitForFinished();
        throw std::runtime_error("the test SMTP server did not start: " +
                                 m_processo.readAllStandardError().toStdString());
    }
    m_porta = linha.mid(6).toInt();
}

TServidorSmtpDeTeste::~TServidorSmtpDeTeste()
{
    // Standard input is closed first; if the process has not ended within 2 seconds it is killed.
    m_processo.closeWriteChannel();
    if (!m_processo.waitForFinished(2000)) {
        m_processo.kill();
        m_processo.waitForFinished();
    }
}

TServidorSmtp TServidorSmtpDeTeste::Endereco() const
{
    // The certificate path is filled in even when the server was started with SemStarttls.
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
    // QDir::Name sorts by file name, so the list follows the files' names.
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
    // A missing auth.json reads as no AUTH commands, giving an empty list.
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
        // Removing a file that is not there just returns false, which is ignored.
        arquivo.remove();
    }
}

int TServidorSmtpDeTeste::Retidas() const
{
    return int(QDir(m_pasta.path()).entryList({QStringLiteral("retida-*")}, QDir::Files).size());
}
