#include "platform/Sistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QRegularExpression>
#include <atomic>

// Each holder keeps a lock file of its own, named after its process and its
// number there, so holders never contend: the mutex is held while any of the
// files is. A file whose process has died, however it died, is free to take.

namespace {

QString ArquivoDoDetentor(const QString& ANome)
{
    static std::atomic<int> ultimo{0};
    return QDir::temp().filePath(
        QStringLiteral("%1-%2-%3.lock").arg(ANome).arg(QCoreApplication::applicationPid()).arg(++ultimo));
}

} // namespace

struct TMutexNomeado::TImpl {
    explicit TImpl(const QString& AArquivo) : trava(AArquivo) {}
    QLockFile trava; // removes its file when destroyed
};

TMutexNomeado::TMutexNomeado(const QString& ANome) : d(std::make_unique<TImpl>(ArquivoDoDetentor(ANome)))
{
    EmUso(ANome); // clears what holders that died have left
    d->trava.tryLock(0);
}

TMutexNomeado::~TMutexNomeado() = default;

bool TMutexNomeado::EmUso(const QString& ANome)
{
    const QDir temp = QDir::temp();
    const QRegularExpression deste(QRegularExpression::anchoredPattern(QRegularExpression::escape(ANome) +
                                                                       QStringLiteral("-\\d+-\\d+\\.lock")));
    bool emUso = false;
    for (const QString& arquivo : temp.entryList({ANome + QStringLiteral("-*.lock")}, QDir::Files)) {
        if (!deste.match(arquivo).hasMatch())
            continue;
        QLockFile trava(temp.filePath(arquivo));
        // Only a dead holder frees a file (which goes with this lock); its age
        // says nothing.
        trava.setStaleLockTime(0);
        emUso = !trava.tryLock(0) || emUso;
    }
    return emUso;
}
