#pragma once

class QTreeWidget;

// What the collection's lists with check boxes (in their first column) share.

// Ticks or unticks every row.
void MarcarTodos(QTreeWidget* ALista, bool AMarcar);
// Toggles the tick of the selected rows.
void InverterMarcaDasSelecionadas(QTreeWidget* ALista);
// Removes the ticked rows, scanning from the last to the first.
void RemoverMarcados(QTreeWidget* ALista);
// Entering a list that has rows: it takes the focus and its cursor row, the
// first when it had none, is selected, so that Enter acts on it at once.
void PorOCursorNaLista(QTreeWidget* ALista);
