#include "platform/Erros.h"

QString TextoDoErro(const std::exception& e)
{
    if (auto* erro = dynamic_cast<const TErro*>(&e))
        return erro->Texto();
    return QString::fromUtf8(e.what());
}
