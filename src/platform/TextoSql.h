#pragma once
#include <QString>

// A text value written into a statement: between single quotes, each quote
// doubled. No statement is built with a text that did not pass through here.
QString QuotedStr(const QString& ATexto);
