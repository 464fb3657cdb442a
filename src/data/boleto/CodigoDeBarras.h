#pragma once
#include <QDate>
#include <QString>

// The FEBRABAN bar code of a bank payment slip and its typeable line.

// Due-date factor: days since 1997-10-07; from 2025-02-22 the count restarts
// at 1000 (factor 9999 was reached on 2025-02-21). Dates outside the two
// cycles (before 1997-10-07, after 2049-10-13) raise TErro.
int FatorDeVencimento(const QDate& AVencimento);

// The amount in cents, as the bar code's ten digits hold it; a negative
// amount or one of more than ten digits raises TErro.
qint64 ValorEmCentavos(double AValor);

// 44 digits: bank (3), currency 9, check digit, factor (4), amount (10) and
// the bank's 25-digit free field.
QString MontarCodigoDeBarras(const QString& ABanco, const QDate& AVencimento, double AValor,
                             const QString& ACampoLivre);

// The 47 digits of the typeable line of a 44-digit bar code.
QString LinhaDigitavelDoCodigo(const QString& ACodigoDeBarras);

// "AAAAA.AAAAA BBBBB.BBBBBB CCCCC.CCCCCC D EEEEEEEEEEEEEE", as printed.
QString FormatarLinhaDigitavel(const QString& ALinhaDigitavel);
