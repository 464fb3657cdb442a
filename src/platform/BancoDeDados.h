#pragma once
#include "platform/Resultado.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// One Firebird connection, owned by a thread of its own. Every statement is
// handed to that thread and the caller waits for it, so statements from any
// number of threads run one at a time. The connection opens at the first
// statement with the parameters then in force; changing a parameter closes it.
//
// Parameters are "Name=Value" lines, as the connection settings are kept:
// CharacterSet, User_Name, Password, Database and, for a server, Server and Port.
class BancoDeDados {
public:
    BancoDeDados();
    ~BancoDeDados();
    BancoDeDados(const BancoDeDados&) = delete;
    BancoDeDados& operator=(const BancoDeDados&) = delete;

    QStringList Params() const;
    QString Param(const QString& nome) const;
    void SetParam(const QString& nome, const QString& valor);
    void AddParam(const QString& nome, const QString& valor);
    void RemoverParam(const QString& nome);
    bool TemParam(const QString& nome) const;

    // Runs one SELECT and returns its rows.
    TResultado Consultar(const QString& sql);
    // Runs one INSERT, UPDATE or DELETE and commits it.
    void Executar(const QString& sql);
    // Closes the connection; the next statement opens it again.
    void Fechar();
    bool Aberto() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
