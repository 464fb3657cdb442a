#pragma once

// The panels as the rest of the program reaches them.

// Refreshes each panel that is open (its views and its progress bar); a
// panel never opened is not created. The queuing calls it after new rows.
void AtualizarPaineisAbertos();

// Lets the queuing reach AtualizarPaineisAbertos; the panels call it when
// they are created.
void RegistrarPaineisAbertos();

// The main window is closing: both panels' sends stop at their next check.
// Does not wait, so it is safe inside a send task's synchronous step.
void PararPaineis();

// For the shutdown once the message loop has ended, before anything the send
// tasks use is destroyed: stops both panels' sends, waits until their tasks
// have ended, frees the panels and clears their form variables. Safe to call
// again.
void EncerrarPaineis();
