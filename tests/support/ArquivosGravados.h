#pragma once
#include <QString>
#include <QStringList>
#include <memory>

// The names of the files made in a folder (created, or moved in) while the
// object lives, also those gone again since: what a program wrote there, if
// only for a moment. The system tells each one: inotify on Linux
// (ArquivosGravados_unix.cpp), ReadDirectoryChangesW on Windows
// (ArquivosGravados_win.cpp).
class TArquivosGravados {
public:
    // Throws when the folder cannot be watched.
    explicit TArquivosGravados(const QString& APasta);
    ~TArquivosGravados();
    TArquivosGravados(const TArquivosGravados&) = delete;
    TArquivosGravados& operator=(const TArquivosGravados&) = delete;

    // Throws when the system lost count, having been told of more than it
    // could keep.
    QStringList Nomes();

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};
