#pragma once
#include "collection/TitulosDoPeriodo.h"

#include <QTreeWidgetItem>

// Columns of the lists of titles offered for collection.
enum TColunaDoCliente { ColCodigo = 0, ColNome, ColDocumento, ColContatos, ColEmail, ColunasDaLista };

// A row of a list of titles: the five cells of one title, control characters
// shown as blanks, and the record it was listed with, which is what the row
// stands for whatever its cells show.
class TLinhaDoCliente : public QTreeWidgetItem {
public:
    explicit TLinhaDoCliente(const QueryDadosCliente& ADados);

    // The record of a row of these lists; every row of them is one of these.
    static const QueryDadosCliente& DadosDe(const QTreeWidgetItem* AItem);

    const QueryDadosCliente Dados;
};
