/*
 * Works on the top-level rows of a QTreeWidget, reading and setting only the check state of column
 * 0.
 */
#include "collection/ListasComMarcacao.h"

#include <QTreeWidget>

void MarcarTodos(QTreeWidget* ALista, bool AMarcar)
{
    for (int i = 0; i < ALista->topLevelItemCount(); ++i)
        ALista->topLevelItem(i)->setCheckState(0, AMarcar ? Qt::Checked : Qt::Unchecked);
}

void InverterMarcaDasSelecionadas(QTreeWidget* ALista)
{
    for (QTreeWidgetItem* item : ALista->selectedItems())
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void RemoverMarcados(QTreeWidget* ALista)
{
    // Going from the last row to the first keeps the indices still to visit valid as rows come
    // out. takeTopLevelItem detaches each row, and delete frees it.
    for (int i = ALista->topLevelItemCount() - 1; i >= 0; --i)
        if (ALista->topLevelItem(i)->checkState(0) == Qt::Checked)
            delete ALista->takeTopLevelItem(i);
}

void PorOCursorNaLista(QTreeWidget* ALista)
{
    if (ALista->topLevelItemCount() == 0)
        return;
    ALista->setFocus();
    // A list that has rows but no current row gets its first row, so currentItem is not null on
    // the next line.
    if (!ALista->currentItem())
        ALista->setCurrentItem(ALista->topLevelItem(0));
    ALista->currentItem()->setSelected(true);
}
