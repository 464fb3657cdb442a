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
}

int FatorDeVencimento(const QDate& vencimento)
{
    if (!vencimento.isValid())
        throw TErro(QStringLiteral("Data de vencimento inválida para o código de barras."));
    const qint64 fator = vencimento < kReinicio ? kBaseAntiga.daysTo(vencimento)
                                                : kFatorNoReinicio + kReinicio.daysTo(vencimento);
    if (fator < 0 || fator > kFatorMaximo)
        throw TErro(QStringLiteral("Vencimento %1 fora da faixa do fator de vencimento do código de barras.")
                       .arg(FormatarData(vencimento)));
    return int(fator);
}

qint64 ValorEmCentavos(double valor)
{
    const double centavos = std::round(valor * 100.0);
    if (!std::isfinite(centavos) || centavos < 0 || centavos > double(kCentavosMaximos))
        throw TErro(QStringLiteral("Valor %1 não cabe no código de barras do boleto.").arg(FormatarDuasCasas(valor)));
    return qint64(centavos);
}

QString MontarCodigoDeBarras(const QString& banco, const QDate& vencimento, double valor,
                             const QString& campoLivre)
{
    const QString semDigito = banco + QLatin1Char('9')
        + QStringLiteral("%1").arg(FatorDeVencimento(vencimento), 4, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(ValorEmCentavos(valor), 10, 10, QLatin1Char('0'))
        + campoLivre;
    const int dv = Modulo11CodigoDeBarras(semDigito);
    return semDigito.left(4) + QString::number(dv) + semDigito.mid(4);
}

QString LinhaDigitavelDoCodigo(const QString& codigo)
{
    auto comDigito = [](const QString& campo) { return campo + QString::number(Modulo10(campo)); };
    return comDigito(codigo.left(4) + codigo.mid(19, 5))   // bank, currency, free field 1-5
        + comDigito(codigo.mid(24, 10))                    // free field 6-15
        + comDigito(codigo.mid(34, 10))                    // free field 16-25
        + codigo.mid(4, 1)                                 // the bar code's own check digit
        + codigo.mid(5, 14);                               // factor and amount
}

QString FormatarLinhaDigitavel(const QString& l)
{
    return l.left(5) + QLatin1Char('.') + l.mid(5, 5) + QLatin1Char(' ')
        + l.mid(10, 5) + QLatin1Char('.') + l.mid(15, 6) + QLatin1Char(' ')
        + l.mid(21, 5) + QLatin1Char('.') + l.mid(26, 6) + QLatin1Char(' ')
        + l.mid(32, 1) + QLatin1Char(' ') + l.mid(33);
}
