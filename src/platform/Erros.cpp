#include "platform/Erros.h"

QString TextoDoErro(const std::exception& AE)
{
    if (auto* erro = dynamic_cast<const TErro*>(&AE))
        return erro->Texto();
    return QString::fromUtf8(AE.what());
}
