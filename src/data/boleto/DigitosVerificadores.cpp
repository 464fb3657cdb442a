/*
 * Works out the boleto's check digits by weighted digit sums: modulo 10 for the typeable line's
 * fields, modulo 11 for the bar code, and Sicoob's our-number digit. Each digit is read by
 * subtracting '0'.
 */
#include "data/boleto/DigitosVerificadores.h"

namespace {
int Digito(QChar AC)
{
    return AC.unicode() - u'0';
}
} // namespace

int Modulo10(const QString& ADigitos)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = ADigitos.size() - 1; i >= 0; --i) {
        const int produto = Digito(ADigitos[i]) * peso;
        // A product is at most 18, so this adds its two digits: 7*2 = 14 counts as 1+4 = 5.
        soma += produto / 10 + produto % 10;
        peso = peso == 2 ? 1 : 2;
    }
    // The outer % 10 gives 0, not 10, when the sum is already a multiple of ten.
    return (10 - soma % 10) % 10;
}

int Modulo11CodigoDeBarras(const QString& ADigitos)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = ADigitos.size() - 1; i >= 0; --i) {
        soma += Digito(ADigitos[i]) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int dv = 11 - soma % 11;
    return (dv == 0 || dv == 10 || dv == 11) ? 1 : dv;
}

int DigitoNossoNumeroSicoob(const QString& ACooperativa4, const QString& ABeneficiario10, const QString& ANossoNumero7)
{
    static constexpr int pesos[] = {3, 1, 9, 7};
    const QString sequencia = ACooperativa4 + ABeneficiario10 + ANossoNumero7;
    int soma = 0;
    for (qsizetype i = 0; i < sequencia.size(); ++i)
        soma += Digito(sequencia[i]) * pesos[i % 4];
    const int resto = soma % 11;
    return resto <= 1 ? 0 : 11 - resto;
}
