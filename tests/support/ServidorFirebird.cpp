#include "support/ServidorFirebird.h"
#include "support/BancoDeTeste.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <sys/types.h>

namespace {

bool Escutando()
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), 3050);
    return s.waitForConnected(300);
}

QString LerSenhaSysdba()
{
    QFile f(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const auto m = QRegularExpression(QStringLiteral("ISC_PASSWORD=\"?([^\"\\n]*)\"?")).match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

ServidorFirebird::ServidorFirebird()
{
    m_senha = LerSenhaSysdba();
    if (m_senha.isEmpty()) {
        m_motivo = QStringLiteral("the Firebird server's SYSDBA.password cannot be read (not root?)");
        return;
    }
    QFile::setPermissions(m_pasta.path(), QFileDevice::Permissions(0x7777));
    if (!Escutando()) {
        // In a session of its own: the server signals its parent's group,
        // which must not reach the test program.
        m_arquivoPid = m_pasta.filePath(QStringLiteral("firebird.pid"));
        QProcess::startDetached(QStringLiteral("setsid"), {QStringLiteral("/usr/sbin/fbguard"), QStringLiteral("-daemon"),
                                                          QStringLiteral("-onetime"), QStringLiteral("-pidfile"), m_arquivoPid});
        for (int i = 0; i < 100 && !Escutando(); ++i)
            QThread::msleep(100);
    }
    m_disponivel = Escutando();
    if (!m_disponivel)
        m_motivo = QStringLiteral("the Firebird server did not start on 127.0.0.1:3050");
}

ServidorFirebird::~ServidorFirebird()
{
    if (m_arquivoPid.isEmpty())
        return;
    QFile f(m_arquivoPid);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const pid_t pid = pid_t(f.readAll().trimmed().toLongLong());
    f.close();
    if (pid <= 0 || ::kill(pid, SIGTERM) != 0)
        return;
    for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i)
        QThread::msleep(100);
}

QString ServidorFirebird::NovoBanco()
{
    const QString caminho = m_pasta.filePath(QStringLiteral("servidor%1.fdb").arg(++m_bancos));
    QFile::copy(ModeloDoBancoDeTeste(), caminho);
    QFile::setPermissions(caminho, QFileDevice::Permissions(0x6666));
    return caminho;
}
