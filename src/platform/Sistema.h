#pragma once
#include <QString>

// The four-number version compiled into the executable.
QString VersaoDoPrograma();

// A named lock held for the life of the process. Nothing tests whether another
// process holds it too.
class TMutexNomeado {
public:
    explicit TMutexNomeado(const QString& ANome);
    ~TMutexNomeado();
    TMutexNomeado(const TMutexNomeado&) = delete;
    TMutexNomeado& operator=(const TMutexNomeado&) = delete;

private:
    int m_fd = -1;
};

// Opens a web page in the default browser; a failure is not reported.
void AbrirPaginaWeb(const QString& AEndereco);
