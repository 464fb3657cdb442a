#pragma once
#include <QString>

// A text value written into a statement: between single quotes, each quote
// doubled. No statement is built with a text that did not pass through here.
QString QuotedStr(const QString& ATexto);

// Whether the database (WIN1252) stores every character of ATexto as it is.
bool TextoGravavel(const QString& ATexto);
// Raises TErro when ATexto holds characters the database cannot store,
// naming them after ANaoGravado ("A mensagem não foi salva"): such a text is
// refused, never stored with those characters changed.
void ExigirTextoGravavel(const QString& ATexto, const QString& ANaoGravado);
