#pragma once
#include <QString>
#include <memory>

// The four-number version compiled into the executable.
QString VersaoDoPrograma();

// A named mutex held for the life of the process by every running copy of the
// program at once, so that others (an installer, an update) can tell whether
// any copy runs. A copy is never refused by it and never waits for it; one
// that cannot take it runs all the same. Held until destroyed, or until the
// process ends in whatever way. Sistema_win.cpp holds it as the system's
// named mutex, Sistema_unix.cpp as one QLockFile per holder in the temp folder.
class TMutexNomeado {
public:
    explicit TMutexNomeado(const QString& ANome);
    ~TMutexNomeado();
    TMutexNomeado(const TMutexNomeado&) = delete;
    TMutexNomeado& operator=(const TMutexNomeado&) = delete;

    // Whether any process holds the mutex of that name now. On the way it
    // clears what holders that died have left, as the constructor does.
    static bool EmUso(const QString& ANome);

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

// Opens a web page in the default browser; a failure is not reported.
void AbrirPaginaWeb(const QString& AEndereco);
