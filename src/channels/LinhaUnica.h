#pragma once
#include <QString>

// The settings tables (numero_zap, delay_de_envio_zap) hold a single row.
// Saving inserts it only while the table has no row at all; a row whose values
// are empty is updated, so a second row that every reader would ignore is
// never added. An `ATabela` that is no table name raises TErro before any
// statement runs.
void GravarLinhaUnica(const QString& ATabela, const QString& AInsert, const QString& AUpdate);
