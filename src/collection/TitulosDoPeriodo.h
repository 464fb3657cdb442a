#pragma once
#include <QString>

// The statement that lists the titles a collection may take: the open titles
// due in the period (both ends included) of active customers admitted by the
// CPF/CNPJ list and absent from the do-not-charge list, one row per customer
// and document number with the smallest name among its titles, by that name.
// The dates are texts in the short date format. A non-empty name prefix
// keeps the titles whose customer name starts with it, taken literally: its
// LIKE wildcards match themselves.
QString SqlTitulosDoPeriodo(const QString& AInicio, const QString& AFim, const QString& APrefixoDoNome = {});
