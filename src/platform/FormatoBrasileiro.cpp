#include "platform/FormatoBrasileiro.h"
#include "platform/Erros.h"

#include <algorithm>
#include <cmath>

QString FormatarData(const QDate& AData)
{
    return AData.toString(QStringLiteral("dd/MM/yyyy"));
}

QString FormatarDataHora(const QDateTime& ADataHora)
{
    // A value at exactly midnight counts as having no time, so a date stored as a timestamp prints
    // as a bare dd/MM/yyyy.
    if (ADataHora.time() == QTime(0, 0))
        return FormatarData(ADataHora.date());
    return ADataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString FormatarNumero(double AValor)
{
    return QString::number(AValor, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString FormatarDuasCasas(double AValor)
{
    return QString::number(AValor, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString FormatarDinheiro(double AValor)
{
    // The dots go in on the absolute value, before any sign: 1234567.8 gives "1234567,80" of size
    // 10, so dots go in at 4 and then 1, giving "1.234.567,80".
    QString texto = FormatarDuasCasas(std::abs(AValor));
    // A dot before each group of three digits left of ",00".
    for (qsizetype i = texto.size() - 6; i > 0; i -= 3)
        texto.insert(i, QLatin1Char('.'));
    // A negative value that rounds to 0,00 loses its sign, so -0.001 prints "0,00".
    return AValor < 0 && texto != QLatin1String("0,00") ? QLatin1Char('-') + texto : texto;
}

QString TextoDeExibicao(const QString& ATexto)
{
    const auto controle = [](QChar AC) { return AC.category() == QChar::Other_Control; };
    if (std::none_of(ATexto.cbegin(), ATexto.cend(), controle))
        return ATexto;
    QString exibido = ATexto;
    std::replace_if(exibido.begin(), exibido.end(), controle, QLatin1Char(' '));
    return exibido;
}

bool TryStrToDate(const QString& ATexto, QDate& AData)
{
    const QStringList partes = ATexto.trimmed().split(QLatin1Char('/'));
    if (partes.size() != 3)
        return false;
    bool okD = false, okM = false, okA = false;
    const int dia = partes[0].toInt(&okD);
    const int mes = partes[1].toInt(&okM);
    int ano = partes[2].toInt(&okA);
    if (!okD || !okM || !okA || partes[2].isEmpty())
        return false;
    // A year of one or two digits is placed in 2000-2099, so 24 becomes 2024; a longer year is
    // taken as written.
    if (partes[2].size() <= 2)
        ano += 2000;
    const QDate d(ano, mes, dia);
    if (!d.isValid())
        return false;
    AData = d;
    return true;
}

QDate StrToDate(const QString& ATexto)
{
    QDate data;
    if (!TryStrToDate(ATexto, data))
        throw TErroConversao(QStringLiteral("'%1' não é uma data válida").arg(ATexto));
    return data;
}

double StrToFloat(const QString& ATexto)
{
    QString t = ATexto.trimmed();
    // Only the comma is swapped, so a dot also works as the decimal point, but thousands dots
    // fail: "1.234,5" becomes "1.234.5" and is rejected.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || t.isEmpty())
        throw TErroConversao(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(ATexto));
    return v;
}

bool TryStrToInt(const QString& ATexto, int& AValor)
{
    bool ok = false;
    // Surrounding blanks are ignored; text outside the int range fails instead of wrapping.
    const int v = ATexto.trimmed().toInt(&ok);
    if (ok)
        AValor = v;
    return ok;
}

int StrToInt(const QString& ATexto)
{
    int v = 0;
    if (!TryStrToInt(ATexto, v))
        throw TErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(ATexto));
    return v;
}
