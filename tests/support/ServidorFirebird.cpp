/*
 * Sets up each test's access to the shared local Firebird server. The constructor reads the SYSDBA
 * password and probes the port, and when either fails it records why in the reason text. NovoBanco
 * copies the fixture database into the object's temporary folder, and Apontar fills a connection's
 * parameters with that path and the password.
 */
#include "support/ServidorFirebird.h"
#include "platform/BancoDeDados.h"
#include "support/BancoDeTeste.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

namespace {

bool Escutando()
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), 3050);
    // Only a connection made within 300 ms counts as a listening server.
    return s.waitForConnected(300);
}

QString LerSenhaSysdba()
{
    QFile f(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The value may be quoted or bare: a line ISC_PASSWORD="x" gives x, and a file without the key
    // gives an empty string.
    const auto m =
        QRegularExpression(QStringLiteral("ISC_PASSWORD=\"?([^\"\\n]*)\"?")).match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

TServidorFirebird::TServidorFirebird()
{
    m_senha = LerSenhaSysdba();
    if (m_senha.isEmpty()) {
        m_motivo = QStringLiteral("the Firebird server's SYSDBA.password cannot be read (not root?)");
        return;
    }
    // Read, write and execute for everyone, so the server process, running as another user, can
    // reach files here.
    QFile::setPermissions(m_pasta.path(), QFileDevice::Permissions(0x7777));
    m_disponivel = Escutando();
    if (!m_disponivel)
        m_motivo = QStringLiteral("no Firebird server listens on 127.0.0.1:3050 (ctest starts one as root)");
}

QString TServidorFirebird::NovoBanco(const QString& APasta)
{
    const QDir pasta(m_pasta.filePath(APasta));
    if (!pasta.exists()) {
        pasta.mkpath(QStringLiteral("."));
        QFile::setPermissions(pasta.path(), QFileDevice::Permissions(0x7777));
    }
    // The counter belongs to the object, so calls yield servidor1.fdb, servidor2.fdb and so on,
    // even across folders.
    const QString caminho = pasta.filePath(QStringLiteral("servidor%1.fdb").arg(++m_bancos));
    QFile::copy(ModeloDoBancoDeTeste(), caminho);
    QFile::setPermissions(caminho, QFileDevice::Permissions(0x6666));
    return caminho;
}

void TServidorFirebird::Apontar(TBancoDeDados& ABanco, const QString& ACaminho, quint16 APorta) const
{
    ABanco.SetParam(QStringLiteral("Database"), ACaminho);
    ABanco.SetParam(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    ABanco.SetParam(QStringLiteral("Port"), QString::number(APorta));
    ABanco.SetParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    ABanco.SetParam(QStringLiteral("Password"), m_senha);
}
