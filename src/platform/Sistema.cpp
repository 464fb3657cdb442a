#include "platform/Sistema.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString VersaoDoPrograma()
{
#ifdef MOLVARIN_VERSAO
    return QStringLiteral(MOLVARIN_VERSAO);
#else
    return QStringLiteral("0.0.0.0");
#endif
}

TMutexNomeado::TMutexNomeado(const QString& ANome)
{
    const QByteArray caminho = QDir::temp().filePath(ANome + QStringLiteral(".mutex")).toLocal8Bit();
    m_fd = ::open(caminho.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_SH | LOCK_NB);
}

TMutexNomeado::~TMutexNomeado()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void AbrirPaginaWeb(const QString& AEndereco)
{
    QDesktopServices::openUrl(QUrl(AEndereco));
}
