#include "platform/FormatoBrasileiro.h"
#include "platform/Erros.h"

#include <algorithm>
#include <cmath>

QString FormatarData(const QDate& data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

QString FormatarDataHora(const QDateTime& dataHora)
{
    if (dataHora.time() == QTime(0, 0))
        return FormatarData(dataHora.date());
    return dataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString FormatarNumero(double valor)
{
    return QString::number(valor, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString FormatarDuasCasas(double valor)
{
    return QString::number(valor, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString FormatarDinheiro(double valor)
{
    QString texto = FormatarDuasCasas(std::abs(valor));
    // A dot before each group of three digits left of ",00".
    for (qsizetype i = texto.size() - 6; i > 0; i -= 3)
        texto.insert(i, QLatin1Char('.'));
    return valor < 0 && texto != QLatin1String("0,00") ? QLatin1Char('-') + texto : texto;
}

QString TextoDeExibicao(const QString& texto)
{
    const auto controle = [](QChar c) { return c.category() == QChar::Other_Control; };
    if (std::none_of(texto.cbegin(), texto.cend(), controle))
        return texto;
    QString exibido = texto;
    std::replace_if(exibido.begin(), exibido.end(), controle, QLatin1Char(' '));
    return exibido;
}

bool TryStrToDate(const QString& texto, QDate& data)
{
    const QStringList partes = texto.trimmed().split(QLatin1Char('/'));
    if (partes.size() != 3)
        return false;
    bool okD = false, okM = false, okA = false;
    const int dia = partes[0].toInt(&okD);
    const int mes = partes[1].toInt(&okM);
    int ano = partes[2].toInt(&okA);
    if (!okD || !okM || !okA || partes[2].isEmpty())
        return false;
    if (partes[2].size() <= 2)
        ano += 2000;
    const QDate d(ano, mes, dia);
    if (!d.isValid())
        return false;
    data = d;
    return true;
}

QDate StrToDate(const QString& texto)
{
    QDate data;
    if (!TryStrToDate(texto, data))
        throw TErroConversao(QStringLiteral("'%1' não é uma data válida").arg(texto));
    return data;
}

double StrToFloat(const QString& texto)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || t.isEmpty())
        throw TErroConversao(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(texto));
    return v;
}

bool TryStrToInt(const QString& texto, int& valor)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (ok)
        valor = v;
    return ok;
}

int StrToInt(const QString& texto)
{
    int v = 0;
    if (!TryStrToInt(texto, v))
        throw TErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return v;
}
