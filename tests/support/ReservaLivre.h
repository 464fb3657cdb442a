#pragma once
#include "platform/BancoDeDados.h"
#include "platform/ClienteFirebird.h"

#include <QString>

// Whether another computer, on connection ABanco, could reserve ATabela
// right now (a send loop start); the reservation is given back at once.
inline bool ReservaLivre(TBancoDeDados& ABanco, const QString& ATabela)
{
    try {
        ABanco.Reservar(ATabela);
        return true;
    } catch (const TErroTabelaReservada&) {
        return false;
    }
}
