#pragma once
#include <QString>

// A code or id that goes into a statement unquoted: the whole number it
// holds, else an error naming AQue ("Id", "Código de cliente") and the text.
QString NumeroParaSql(const QString& ATexto, const QString& AQue);
