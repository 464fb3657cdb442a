#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// The system's text forms are Brazilian whatever the host says: dates
// "dd/mm/yyyy", decimal comma, no thousands separator; only money printed for
// a person carries one.

QString FormatarData(const QDate& AData);
QString FormatarDataHora(const QDateTime& ADataHora);
// Short number text: 2.5 -> "2,5", 10 -> "10".
QString FormatarNumero(double AValor);
// Two decimals: 2.5 -> "2,50".
QString FormatarDuasCasas(double AValor);
// Money as a person reads it: 1234.56 -> "1.234,56".
QString FormatarDinheiro(double AValor);

// A stored text as a one-line view shows it: each control character (line
// breaks, tabs, bell, ...) becomes a blank.
QString TextoDeExibicao(const QString& ATexto);

// Conversions that fail with TErroConversao, naming the text, as the operator
// should see it.
QDate StrToDate(const QString& ATexto);
double StrToFloat(const QString& ATexto);
int StrToInt(const QString& ATexto);
bool TryStrToDate(const QString& ATexto, QDate& AData);
bool TryStrToInt(const QString& ATexto, int& AValor);
