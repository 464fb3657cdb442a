#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Every value a statement is built with passes through this unit: texts
// quoted, numbers and names checked, so nothing typed or read can change
// what a statement does.

// A text value written into a statement: between single quotes, each quote
// doubled. No statement is built with a text that did not pass through here.
QString QuotedStr(const QString& ATexto);

// Whether the database (WIN1252) stores every character of ATexto as it is.
bool TextoGravavel(const QString& ATexto);
// Raises TErro when ATexto holds characters the database cannot store,
// naming them after ANaoGravado ("A mensagem não foi salva"): such a text is
// refused, never stored with those characters changed.
void ExigirTextoGravavel(const QString& ATexto, const QString& ANaoGravado);

// A whole number (an optional sign and ASCII digits, blanks around them
// aside) that fits 64 bits; none for anything else.
std::optional<qlonglong> InteiroSql(const QString& ATexto);
// That number written unquoted into a statement; none when ATexto is not one.
std::optional<QString> NumeroSql(const QString& ATexto);
// The same where a text that is not a number is an error: raises TErro
// "<AQue> inválido: <ATexto>" (AQue as "Id", "Código de cliente").
QString NumeroSql(const QString& ATexto, const QString& AQue);
// A table or column name written into a statement: letters, digits, "_" and
// "$", not starting with a digit; anything else raises TErro.
QString NomeSql(const QString& ANome);
// Conditions that pick the rows whose AColuna holds one of AValores, each
// short enough for one statement (the engine takes at most 1,500 values in
// a list): a run of consecutive values becomes one range, as the ids of the
// rows one queuing made are.
QStringList CondicoesEmSql(const QString& AColuna, QList<qint64> AValores);
