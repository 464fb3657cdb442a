#pragma once
#include <QString>

// One base text: column AColuna of the one-row text table ATabela (a
// collection message, a promissory-note message or the survey text). Both
// names are checked: one that is no name raises TErro before any statement.

// The stored text; empty when the table has no row.
QString LerTextoBase(const QString& ATabela, const QString& AColuna);
// Stores ATexto in the table's row; the update has no WHERE clause.
void GravarTextoBase(const QString& ATabela, const QString& AColuna, const QString& ATexto);
