#pragma once
#include <QList>
#include <QString>

// Interleaved 2 of 5: the widths, in narrow-bar units (1 narrow, 3 wide), of
// the elements of the symbol, bar and space alternating and starting with a
// bar, start and stop patterns included. An odd count of digits or a
// character that is not a digit raises TErro.
QList<int> LargurasIntercalado2de5(const QString& ADigitos);
