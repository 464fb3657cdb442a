/*
 * Expands a digit string into the module widths of an Interleaved 2 of 5 symbol. Digits are taken
 * in pairs: the first digit's pattern gives five bar widths and the second's gives five space
 * widths, interleaved bar, space. Each pair therefore yields ten elements, and the whole symbol
 * has 4 + 5 × digits + 3 elements, so 44 digits give 227.
 */
#include "data/boleto/Intercalado2de5.h"
#include "platform/Erros.h"

namespace {
// A wide element spans three narrow units.
constexpr int kLargo = 3;
// Wide (true) or narrow element of each digit, in symbol order.
constexpr bool kPadroes[10][5] = {
    {false, false, true, true, false}, {true, false, false, false, true}, {false, true, false, false, true},
    {true, true, false, false, false}, {false, false, true, false, true}, {true, false, true, false, false},
    {false, true, true, false, false}, {false, false, false, true, true}, {true, false, false, true, false},
    {false, true, false, true, false},
};
} // namespace

QList<int> LargurasIntercalado2de5(const QString& ADigitos)
{
    // Both checks come before the loop, which reads ADigitos[i + 1] and indexes kPadroes by digit
    // value.
    if (ADigitos.size() % 2 != 0)
        throw TErro(QStringLiteral("Código intercalado 2 de 5 com número ímpar de dígitos: %1").arg(ADigitos));
    for (QChar c : ADigitos)
        if (c < u'0' || c > u'9')
            throw TErro(QStringLiteral("Código intercalado 2 de 5 com caractere que não é dígito: %1").arg(ADigitos));

    QList<int> larguras{1, 1, 1, 1}; // start: narrow bar, space, bar, space
    for (qsizetype i = 0; i < ADigitos.size(); i += 2) {
        const auto& barras = kPadroes[ADigitos[i].unicode() - u'0'];
        const auto& espacos = kPadroes[ADigitos[i + 1].unicode() - u'0'];
        for (int k = 0; k < 5; ++k) {
            larguras << (barras[k] ? kLargo : 1) << (espacos[k] ? kLargo : 1);
        }
    }
    larguras << kLargo << 1 << 1; // stop: wide bar, narrow space, narrow bar
    return larguras;
}
