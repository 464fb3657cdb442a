#pragma once

#include <functional>

// The message panels live in a higher layer; the queuing refreshes whichever
// of them are open through this hook, which the panels' layer fills in.

// Replaces the refresh routine; an empty function clears it.
void RegistrarAtualizacaoDosPaineis(std::function<void()> AAtualizar);

// Runs the registered refresh routine, if any.
void AtualizarPaineis();
