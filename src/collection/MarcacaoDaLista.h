#pragma once

class QTreeWidget;

// The check boxes of the collection's lists, in their first column.

// Ticks or unticks every row.
void MarcarTodos(QTreeWidget* ALista, bool AMarcar);
// Removes the ticked rows, scanning from the last to the first.
void RemoverMarcados(QTreeWidget* ALista);
