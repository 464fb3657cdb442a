#pragma once

#include <functional>

// The message panels and their chooser live in a higher layer; the queuing
// refreshes whichever panels are open, and then shows the chooser, through
// these hooks, which the panels' layer fills in.

// Replaces the refresh routine; an empty function clears it.
void RegistrarAtualizacaoDosPaineis(std::function<void()> AAtualizar);

// Runs the registered refresh routine, if any.
void AtualizarPaineis();

// Replaces the routine that shows the panel chooser; an empty function clears it.
void RegistrarSelecaoDePainel(std::function<void()> AMostrar);

// Shows the panel chooser, if one is registered, and returns once it is closed.
void MostrarSelecaoDePainel();
