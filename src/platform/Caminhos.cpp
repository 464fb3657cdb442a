/*
 * Keeps one process-wide folder under a mutex; reading it while empty, even after it was set to an
 * empty string, fills it with the application's directory, and file names are joined onto it.
 */
#include "platform/Caminhos.h"
#include <QCoreApplication>
#include <QDir>
#include <mutex>

namespace {
std::mutex g_mutex;
QString g_pasta;
} // namespace

QString PastaDoExecutavel()
{
    std::lock_guard lock(g_mutex);
    if (g_pasta.isEmpty())
        g_pasta = QCoreApplication::applicationDirPath();
    return g_pasta;
}

void DefinirPastaDoExecutavel(const QString& APasta)
{
    std::lock_guard lock(g_mutex);
    g_pasta = APasta;
}

QString CaminhoNaPastaDoExecutavel(const QString& ANome)
{
    return QDir(PastaDoExecutavel()).filePath(ANome);
}
