#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <utility>

// A document as its titles come back with it: its number, without the
// trailing blanks the engine's comparisons ignore, and its customer.
using TDocumento = std::pair<QString, qlonglong>;

// One title as read for queuing.
struct QueryResultDadosCliente {
    QString CodigoCliente;
    QString ParcelaAtual;
    QString ParcelasTotais;
    QString DataDeVencimento;
    QString Valor;
    QString NomeCliente;
    QString TelCelCliente1;
    QString TelCelCliente2;
    QString EmailCliente;
    QString NumeroDocumento;
};

TDocumento Documento(const QString& ANumero, qlonglong ACodCli);

// The open titles of the documents, by document; none for a document whose
// customer is on the do-not-charge list. A document's titles come by name
// and, where names tie, by installment count, installment, value and due
// date: the order the engine gives them when the document is read on its
// own. A few statements read them however many documents there are, each
// reading np once where np.numero has no index.
QHash<TDocumento, QList<QueryResultDadosCliente>> TitulosDosDocumentos(const QList<TDocumento>& ADocumentos);
