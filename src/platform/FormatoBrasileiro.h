#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// The system's text forms are Brazilian whatever the host says: dates
// "dd/mm/yyyy", decimal comma, no thousands separator; only money printed for
// a person carries one.

QString FormatarData(const QDate& data);
QString FormatarDataHora(const QDateTime& dataHora);
// Short number text: 2.5 -> "2,5", 10 -> "10".
QString FormatarNumero(double valor);
// Two decimals: 2.5 -> "2,50".
QString FormatarDuasCasas(double valor);
// Money as a person reads it: 1234.56 -> "1.234,56".
QString FormatarDinheiro(double valor);

// A stored text as a one-line view shows it: each control character (line
// breaks, tabs, bell, ...) becomes a blank.
QString TextoDeExibicao(const QString& texto);

// Conversions that fail with TErroConversao, naming the text, as the operator
// should see it.
QDate StrToDate(const QString& texto);
double StrToFloat(const QString& texto);
int StrToInt(const QString& texto);
bool TryStrToDate(const QString& texto, QDate& data);
bool TryStrToInt(const QString& texto, int& valor);
