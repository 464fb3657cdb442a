/*
 * Turns exceptions into the operator's text, preferring a TErro's own QString; ExplicarErro puts a
 * library's text after a blank line.
 */
#include "platform/Erros.h"

QString TextoDoErro(const std::exception& AE)
{
    if (auto* erro = dynamic_cast<const TErro*>(&AE))
        return erro->Texto();
    return QString::fromUtf8(AE.what());
}

QString ExplicarErro(const QString& AFrase, const QString& ATextoOriginal)
{
    if (ATextoOriginal.isEmpty())
        return AFrase;
    return AFrase + QStringLiteral("\r\n\r\n") + ATextoOriginal;
}
