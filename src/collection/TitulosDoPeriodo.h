#pragma once
#include <QList>
#include <QString>

// One title offered for collection: a row of the collection list.
struct QueryDadosCliente {
    QString CodCli;
    QString Nomcli;
    QString NumeroPromissoria;
    QString Telcel1;
    QString Telcel2;
    QString Email;
};

// The statement that reads the titles a collection may take: the open titles
// due in the period (both ends included) of active customers absent from the
// do-not-charge list, one row per customer and document number with the
// smallest name among its titles, by that name, with the customer's CPF/CNPJ
// (CPF_CNPJ; SEM_CPF_CNPJ is true where it is NULL). The dates are texts in
// the short date format. A non-empty name prefix keeps the titles whose
// customer name starts with it, a "%" or "_" in it matching as LIKE's
// wildcards do. The CPF/CNPJ list is not part of it, whatever its length.
QString SqlTitulosDoPeriodo(const QString& AInicio, const QString& AFim, const QString& APrefixoDoNome = {});

// The rows of that statement whose customer the CPF/CNPJ list admits, in the
// statement's order.
QList<QueryDadosCliente> TitulosDoPeriodo(const QString& AInicio, const QString& AFim,
                                          const QString& APrefixoDoNome = {});
