/*
 * Ticks, unticks or deletes the top-level rows of a QTreeWidget by the check state of column 0.
 */
#include "collection/MarcacaoDaLista.h"

#include <QTreeWidget>

void MarcarTodos(QTreeWidget* ALista, bool AMarcar)
{
    for (int i = 0; i < ALista->topLevelItemCount(); ++i)
        ALista->topLevelItem(i)->setCheckState(0, AMarcar ? Qt::Checked : Qt::Unchecked);
}

void RemoverMarcados(QTreeWidget* ALista)
{
    // Scanning backwards keeps removals from shifting the rows still to be checked.
    for (int i = ALista->topLevelItemCount() - 1; i >= 0; --i)
        if (ALista->topLevelItem(i)->checkState(0) == Qt::Checked)
            delete ALista->takeTopLevelItem(i);
}
