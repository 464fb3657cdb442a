#include "dispatch/escolha/AbridorDePaineis.h"
#include "collection/AtualizacaoDosPaineis.h"
#include "dispatch/escolha/TelaSelecionarPainelDeMensagens.h"

namespace {

IAbridorDePaineis* g_abridor = nullptr;

} // namespace

void InstalarAbridorDePaineis(IAbridorDePaineis* AAbridor)
{
    g_abridor = AAbridor;
    // The chooser after queuing opens the panels through these openers.
    RegistrarSelecaoDePainel(AAbridor ? std::function<void()>(&MostrarTelaSelecionarPainelDeMensagens)
                                      : std::function<void()>());
}

IAbridorDePaineis* AbridorDePaineis()
{
    return g_abridor;
}
