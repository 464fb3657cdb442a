#pragma once
#include "platform/Resultado.h"
#include <QString>
#include <optional>

// The title a queue row was queued for. Customers' document numbers may
// coincide and a document's installments share its number: the customer and
// the number give the document's titles, and the row's due date picks the
// installment among them.
struct TTituloDaFila {
    QString CodCli;
    QString Numero;
    // The due date as the database gives it, as the row stores it.
    QString Vencimento;

    // The condition on np (as "np") that gives the customer's titles of the
    // document; none when the customer code is no whole number.
    std::optional<QString> CondicaoSql() const;
    // Places ATitulos, read with that condition and ordered by installment,
    // on the installment due on Vencimento; on the first one when none is.
    // Needs the column DATVENC.
    void EscolherParcela(TResultado& ATitulos) const;
};
