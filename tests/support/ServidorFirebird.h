#pragma once
#include <QString>
#include <QTemporaryDir>

// Debian's Firebird 3 server on 127.0.0.1:3050, started for the tests that
// reach a database as a server, and stopped with them. When a server already
// listens there it is used as it is.
class ServidorFirebird {
public:
    ServidorFirebird();
    ~ServidorFirebird();

    bool Disponivel() const { return m_disponivel; }
    QString Motivo() const { return m_motivo; }
    QString SenhaSysdba() const { return m_senha; }
    // A fresh copy of the fixture database that the server may open.
    QString NovoBanco();

private:
    QTemporaryDir m_pasta;
    QString m_arquivoPid;
    QString m_senha;
    QString m_motivo;
    bool m_disponivel = false;
    int m_bancos = 0;
};
