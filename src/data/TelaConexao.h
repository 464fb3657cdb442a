#pragma once
#include "platform/BancoDeDados.h"
#include "platform/Resultado.h"
#include <QList>
#include <QStringList>
#include <QWidget>

struct DadosArqIni;

// Never shown: holds the one database connection that every part of the
// system uses. Statements may come from any thread; they run one at a time.
class TfrmTelaConexao : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTelaConexao(QWidget* AParent = nullptr);
    ~TfrmTelaConexao() override;

    // True when a database path is configured; no connection is attempted.
    bool BancoIsConnected() const;
    // Runs one SELECT; the rows come back as a value.
    TResultado QryResult(const QString& AConsultaSQL);
    // The same, for look-ups made while another result is being read.
    TResultado QryResultAlt(const QString& AConsultaSql);
    // Runs one INSERT, UPDATE or DELETE and commits it. Never returns false:
    // a failure is raised with the driver's text.
    bool ExecutarComando(const QString& AComando);
    // Runs the commands in one transaction: committed together, or none of
    // them when one fails (raised with the driver's text).
    void ExecutarComandos(const QStringList& AComandos);
    // The rows of a SELECT as lists of texts, in column order.
    QList<QStringList> GetQueryResults(const QString& AConsultaSQL);
    // Applies settings to the connection parameters; the next statement
    // opens the connection with them.
    void AplicarDados(const DadosArqIni& ADados);

    TBancoDeDados Banco;
};

// The form variable: the connection container created at start-up.
extern TfrmTelaConexao* frmTelaConexao;

// The shared command routines, used by every subsystem.
bool ExecutarComando(const QString& AComando);
void ExecutarComandos(const QStringList& AComandos);
