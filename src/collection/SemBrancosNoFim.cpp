/*
 * Only the space character is dropped; tabs and other blanks stay.
 */
#include "collection/SemBrancosNoFim.h"

QString SemBrancosNoFim(const QString& ATexto)
{
    qsizetype fim = ATexto.size();
    while (fim > 0 && ATexto[fim - 1] == QLatin1Char(' '))
        --fim;
    return ATexto.left(fim);
}
