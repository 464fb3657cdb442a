#pragma once
#include "platform/Resultado.h"
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

class TComandosPreparados;
class TReservaDeTabela;

// One Firebird connection, owned by a thread of its own. Every statement is
// handed to that thread and the caller waits for it, so statements from any
// number of threads run one at a time. The connection opens at the first
// statement with the parameters then in force; changing a parameter closes it.
// A statement that finds the connection lost (the network broke, the server
// restarted) fails with the client library's text and closes it, so the next
// statement opens it again. Through a server, each round trip of a statement
// is bounded (LimiteDeResposta, TDadosDeConexaoFirebird): one without an
// answer in time fails with TErroBancoSemResposta and closes the connection
// in the same way, so no caller waits on a network gone quiet.
//
// Parameters are "Name=Value" lines, as the connection settings are kept:
// CharacterSet (WIN1252, the only one spoken), User_Name, Password, Database
// and, for a server, Server and Port. Without a server the client library
// opens the file itself.
class TBancoDeDados {
public:
    TBancoDeDados();
    ~TBancoDeDados();
    TBancoDeDados(const TBancoDeDados&) = delete;
    TBancoDeDados& operator=(const TBancoDeDados&) = delete;

    QStringList Params() const;
    QString Param(const QString& ANome) const;
    void SetParam(const QString& ANome, const QString& AValor);
    void AddParam(const QString& ANome, const QString& AValor);
    void RemoverParam(const QString& ANome);
    bool TemParam(const QString& ANome) const;
    // How long a server's round trip may go unanswered; like a parameter,
    // a change takes effect at the next statement.
    void SetLimiteDeResposta(std::chrono::milliseconds ALimite);

    // Runs one SELECT and returns its rows.
    TResultado Consultar(const QString& ASql);

    // What a batch of rows becomes on the reading thread.
    using TEntrega = std::function<void()>;
    // Runs one SELECT and hands its rows over a batch at a time while the
    // rest are still being fetched. APreparar runs for each batch, in order,
    // on a thread of the read other than the caller's, and may run further
    // statements while the SELECT stays open: the database thread runs them
    // between rows. What it returns runs on the calling thread, in the same
    // order, while the next batch is fetched. Returns once every batch has
    // been handed over. An error on either side stops the reading and is
    // raised here, after the batches before it were handed over.
    // AEnquantoEspera, if given, runs on the calling thread first, once the
    // SELECT is on its way: an engine that sorts gives no row until it has
    // sorted them all. AAoLerTudo, if given, runs there after the last batch,
    // while the statement and its transaction are being closed; an error in
    // closing them is still raised afterwards. AAoEsperar, if given, runs
    // there whenever nothing handed over is left to run, a short step each
    // time, until it answers that it had nothing to do; then again once
    // something more was handed over. An error it raises stops the reading as
    // one of the batches' would.
    void LerEmLotes(const QString& ASql, const std::function<TEntrega(TResultado&& ALote)>& APreparar,
                    const TEntrega& AEnquantoEspera = {}, const TEntrega& AAoLerTudo = {},
                    const std::function<bool()>& AAoEsperar = {});
    // Runs one INSERT, UPDATE or DELETE and commits it.
    void Executar(const QString& ASql);
    // Runs the commands in order in one transaction and commits them
    // together; when one fails, none of them is kept. No other statement
    // runs on the connection in between.
    void ExecutarJuntos(const QStringList& AComandos);
    // Reserves ATabela for this program (TReservaDeTabela) on an attachment
    // of its own, with the parameters in force; nothing when the database is
    // a file opened here, which no other process can open meanwhile. Fails
    // at once with TErroTabelaReservada when another holds the table.
    std::shared_ptr<TReservaDeTabela> Reservar(const QString& ATabela);
    // Runs one INSERT, UPDATE or DELETE of ATabela and commits it. While this
    // program holds the table's reservation, it runs within the reservation;
    // otherwise a reservation held elsewhere refuses it at once with
    // TErroTabelaReservada, instead of holding it up until that one ends.
    void ExecutarNaTabela(const QString& ATabela, const QString& ASql);
    // Closes the connection; the next statement opens it again.
    void Fechar();
    bool Aberto() const;
    // Prepares INSERT, UPDATE or DELETE commands whose values are "?"
    // parameters, once, on the connection (opened if need be), to be run as
    // often as needed through what it returns.
    TComandosPreparados Preparar(const QStringList& AComandos);

private:
    friend class TComandosPreparados;
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

// Commands prepared once on a TBancoDeDados's connection and run many times
// with their values as parameters, so that the engine parses each text once
// and no value is quoted: each value is a text, sent in WIN1252, which the
// engine converts to the parameter's type as it converts a quoted literal.
// The statements live on the database thread, on the attachment they were
// prepared on, and are freed there once this goes; the database outlives it.
class TComandosPreparados {
public:
    // One run of a command: its place among those prepared, and its values,
    // one for each "?" in order.
    struct TExecucao {
        qsizetype Comando;
        QStringList Valores;
    };

    TComandosPreparados(TComandosPreparados&&) noexcept;
    TComandosPreparados& operator=(TComandosPreparados&&) noexcept;
    ~TComandosPreparados();

    // Runs them in order in one transaction and commits them together; when
    // one fails, none of them is kept. No other statement runs on the
    // connection in between.
    void ExecutarJuntos(const QList<TExecucao>& AExecucoes);

private:
    friend class TBancoDeDados;
    explicit TComandosPreparados(TBancoDeDados& ABanco);

    struct TImpl;
    std::unique_ptr<TImpl> d;
};
