#pragma once
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

class TBancoDeDados;

// Debian's Firebird 3 server on 127.0.0.1:3050, for the tests that reach a
// database as a server. It is started, when none listens there yet, once for
// the whole test run (tests/support/servidor-firebird, a CTest fixture): the
// tests only use it, as many processes at once.
class TServidorFirebird {
public:
    TServidorFirebird();

    bool Disponivel() const { return m_disponivel; }
    QString Motivo() const { return m_motivo; }
    QString SenhaSysdba() const { return m_senha; }
    // A fresh copy of the fixture database that the server may open, in
    // the folder APasta of its own when given.
    QString NovoBanco(const QString& APasta = {});
    // Points ABanco at the database ACaminho on this server as SYSDBA,
    // reached on APorta (a forwarder's, to cut the way).
    void Apontar(TBancoDeDados& ABanco, const QString& ACaminho, quint16 APorta = 3050) const;

private:
    QTemporaryDir m_pasta;
    QString m_senha;
    QString m_motivo;
    bool m_disponivel = false;
    int m_bancos = 0;
};
