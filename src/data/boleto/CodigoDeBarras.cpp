/*
 * Builds the 44-digit FEBRABAN bar code from bank, due date, amount and the bank's free field,
 * then rearranges it into the 47-digit typeable line and its printed form. The due date becomes a
 * four-digit factor and the amount a ten-digit count of cents. Either one raises TErro when it
 * does not fit, so the code never carries an overflowing field. LinhaDigitavelDoCodigo expects a
 * code built here and does not check its input.
 */
#include "data/boleto/CodigoDeBarras.h"
#include "data/boleto/DigitosVerificadores.h"
#include "platform/Erros.h"
#include "platform/FormatoBrasileiro.h"

#include <cmath>

namespace {
const QDate kBaseAntiga(1997, 10, 7);
const QDate kReinicio(2025, 2, 22);
constexpr int kFatorNoReinicio = 1000;
constexpr int kFatorMaximo = 9999;
constexpr qint64 kCentavosMaximos = 9'999'999'999;
} // namespace

int FatorDeVencimento(const QDate& AVencimento)
{
    if (!AVencimento.isValid())
        throw TErro(QStringLiteral("Data de vencimento inválida para o código de barras."));
    // Before kReinicio the factor counts days from kBaseAntiga. From kReinicio on it is 1000 plus
    // the days since kReinicio, so a date 10 days after it gives 1010. The check below rejects
    // dates before the base and factors above 9999.
    const qint64 fator = AVencimento < kReinicio ? kBaseAntiga.daysTo(AVencimento)
                                                 : kFatorNoReinicio + kReinicio.daysTo(AVencimento);
    if (fator < 0 || fator > kFatorMaximo)
        throw TErro(QStringLiteral("Vencimento %1 fora da faixa do fator de vencimento do código de barras.")
                        .arg(FormatarData(AVencimento)));
    return int(fator);
}

qint64 ValorEmCentavos(double AValor)
{
    // Rounding to the nearest cent keeps 0.29 * 100 (28.999…) from becoming 28; NaN and infinities
    // fail the isfinite test.
    const double centavos = std::round(AValor * 100.0);
    if (!std::isfinite(centavos) || centavos < 0 || centavos > double(kCentavosMaximos))
        throw TErro(QStringLiteral("Valor %1 não cabe no código de barras do boleto.").arg(FormatarDuasCasas(AValor)));
    return qint64(centavos);
}

QString MontarCodigoDeBarras(const QString& ABanco, const QDate& AVencimento, double AValor, const QString& ACampoLivre)
{
    // The check digit is worked out over these 43 digits and then inserted at index 4, right after
    // bank and currency.
    const QString semDigito = ABanco + QLatin1Char('9') +
                              QStringLiteral("%1").arg(FatorDeVencimento(AVencimento), 4, 10, QLatin1Char('0')) +
                              QStringLiteral("%1").arg(ValorEmCentavos(AValor), 10, 10, QLatin1Char('0')) + ACampoLivre;
    const int dv = Modulo11CodigoDeBarras(semDigito);
    return semDigito.left(4) + QString::number(dv) + semDigito.mid(4);
}

QString LinhaDigitavelDoCodigo(const QString& ACodigo)
{
    // Field sizes: 9+1, 10+1 and 10+1 digits, then 1 and 14, giving 10+11+11+1+14 = 47.
    auto comDigito = [](const QString& ACampo) { return ACampo + QString::number(Modulo10(ACampo)); };
    return comDigito(ACodigo.left(4) + ACodigo.mid(19, 5)) // bank, currency, free field 1-5
           + comDigito(ACodigo.mid(24, 10))                // free field 6-15
           + comDigito(ACodigo.mid(34, 10))                // free field 16-25
           + ACodigo.mid(4, 1)                             // the bar code's own check digit
           + ACodigo.mid(5, 14);                           // factor and amount
}

QString FormatarLinhaDigitavel(const QString& AL)
{
    // Splits the 47 digits as 5.5 5.6 5.6 1 14, which match the three fields of 10, 11 and 11
    // digits, the check digit, and factor plus amount.
    return AL.left(5) + QLatin1Char('.') + AL.mid(5, 5) + QLatin1Char(' ') + AL.mid(10, 5) + QLatin1Char('.') +
           AL.mid(15, 6) + QLatin1Char(' ') + AL.mid(21, 5) + QLatin1Char('.') + AL.mid(26, 6) + QLatin1Char(' ') +
           AL.mid(32, 1) + QLatin1Char(' ') + AL.mid(33);
}
