/*
 * Holds one process-wide panel opener: the last one installed, or null before any.
 */
#include "dispatch/AbridorDePaineis.h"

namespace {

IAbridorDePaineis* g_abridor = nullptr;

} // namespace

void InstalarAbridorDePaineis(IAbridorDePaineis* AAbridor)
{
    g_abridor = AAbridor;
}

IAbridorDePaineis* AbridorDePaineis()
{
    return g_abridor;
}
