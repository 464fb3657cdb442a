#pragma once
#include "collection/TelaCobrancaParcialAVencer.h"

#include <QTreeWidgetItem>

// Columns of the lists of titles offered for collection.
enum ColunaDoCliente { ColCodigoDoCliente = 0, ColNomeDoCliente, ColDocumento, ColContatos, ColEmail, ColunasDoCliente };

// A row of a list of titles: the five cells of one title, which keeps the
// record it was made from, so that copying it elsewhere reads nothing back
// from the cells.
class TLinhaDoCliente : public QTreeWidgetItem {
public:
    explicit TLinhaDoCliente(const QueryDadosCliente& ADados);

    const QueryDadosCliente Dados;
};
