/*
 * Keeps each hook in a function-local static, so it exists before anything registers one. A hook
 * runs only when it is set, and registering again replaces the previous routine.
 */
#include "collection/AtualizacaoDosPaineis.h"

#include <utility>

namespace {

std::function<void()>& Atualizacao()
{
    static std::function<void()> atualizar;
    return atualizar;
}

std::function<void()>& Selecao()
{
    static std::function<void()> mostrar;
    return mostrar;
}

void Chamar(const std::function<void()>& AGancho)
{
    if (AGancho)
        AGancho();
}

} // namespace

void RegistrarAtualizacaoDosPaineis(std::function<void()> AAtualizar)
{
    Atualizacao() = std::move(AAtualizar);
}

void AtualizarPaineis()
{
    Chamar(Atualizacao());
}

void RegistrarSelecaoDePainel(std::function<void()> AMostrar)
{
    Selecao() = std::move(AMostrar);
}

void MostrarSelecaoDePainel()
{
    Chamar(Selecao());
}
