#include "collection/AtualizacaoDosPaineis.h"

#include <utility>

namespace {
std::function<void()>& Registrada()
{
    static std::function<void()> atualizar;
    return atualizar;
}
} // namespace

void RegistrarAtualizacaoDosPaineis(std::function<void()> AAtualizar)
{
    Registrada() = std::move(AAtualizar);
}

void AtualizarPaineis()
{
    if (Registrada())
        Registrada()();
}
