#include "data/boleto/DigitosVerificadores.h"

namespace {
int Digito(QChar c)
{
    return c.unicode() - u'0';
}
}

int Modulo10(const QString& digitos)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        const int produto = Digito(digitos[i]) * peso;
        soma += produto / 10 + produto % 10;
        peso = peso == 2 ? 1 : 2;
    }
    return (10 - soma % 10) % 10;
}

int Modulo11CodigoDeBarras(const QString& digitos)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += Digito(digitos[i]) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int dv = 11 - soma % 11;
    return (dv == 0 || dv == 10 || dv == 11) ? 1 : dv;
}

int DigitoNossoNumeroSicoob(const QString& cooperativa4, const QString& beneficiario10,
                            const QString& nossoNumero7)
{
    static constexpr int pesos[] = {3, 1, 9, 7};
    const QString sequencia = cooperativa4 + beneficiario10 + nossoNumero7;
    int soma = 0;
    for (qsizetype i = 0; i < sequencia.size(); ++i)
        soma += Digito(sequencia[i]) * pesos[i % 4];
    const int resto = soma % 11;
    return resto <= 1 ? 0 : 11 - resto;
}
