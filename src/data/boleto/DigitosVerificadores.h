#pragma once
#include <QString>

// Check digits of the bank payment slip (boleto). Every argument is a text of
// decimal digits only; the callers have already checked that.

// FEBRABAN modulo 10: weights 2,1,2,1... from the right, the digits of each
// product added; the digit that completes the sum to a multiple of ten.
int Modulo10(const QString& ADigitos);

// FEBRABAN modulo 11 of the bar code (the 43 digits without position 5):
// weights 2..9 from the right; 11 minus the remainder, and 1 where that would
// give 0, 10 or 11.
int Modulo11CodigoDeBarras(const QString& ADigitos);

// Sicoob's our-number check digit: cooperative (4 digits), beneficiary code
// (10 digits) and our-number (7 digits) weighted 3,1,9,7 repeated from the
// left; 11 minus the remainder, and 0 where the remainder is 0 or 1.
int DigitoNossoNumeroSicoob(const QString& ACooperativa4, const QString& ABeneficiario10, const QString& ANossoNumero7);
