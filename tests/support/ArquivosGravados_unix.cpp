/*
 * Collects the names the kernel reports for files created in, or moved into, the watched folder,
 * through a non-blocking inotify descriptor. Each Nomes call drains what is pending and adds it to
 * the names kept from earlier calls.
 */
#include "support/ArquivosGravados.h"

#include <QFile>
#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

struct TArquivosGravados::TImpl {
    int fd = -1;
    QStringList nomes;

    ~TImpl()
    {
        if (fd >= 0)
            close(fd);
    }
};

TArquivosGravados::TArquivosGravados(const QString& APasta) : d(std::make_unique<TImpl>())
{
    // With IN_NONBLOCK, read fails instead of waiting when nothing is pending, which is what ends
    // the loop in Nomes.
    d->fd = inotify_init1(IN_NONBLOCK);
    if (d->fd < 0 || inotify_add_watch(d->fd, QFile::encodeName(APasta).constData(), IN_CREATE | IN_MOVED_TO) < 0)
        throw std::runtime_error("the folder cannot be watched: " + APasta.toStdString());
}

TArquivosGravados::~TArquivosGravados() = default;

QStringList TArquivosGravados::Nomes()
{
    alignas(inotify_event) char eventos[16384];
    for (ssize_t lidos; (lidos = read(d->fd, eventos, sizeof eventos)) > 0;)
        for (char* p = eventos; p < eventos + lidos;) {
            const auto* evento = reinterpret_cast<const inotify_event*>(p);
            if (evento->mask & IN_Q_OVERFLOW)
                throw std::runtime_error("the system lost count of the files made in the folder");
            if (evento->len > 0)
                d->nomes << QFile::decodeName(evento->name);
            // Each record is the fixed header plus len bytes of padded name, so the next record
            // starts after both.
            p += sizeof(inotify_event) + evento->len;
        }
    return d->nomes;
}
