#pragma once
#include "platform/ClienteFirebird.h"

#include <QString>
#include <chrono>
#include <memory>

// A table of a database on a server reserved for this program: an attachment
// of its own, on a thread of its own, keeps open a transaction that reserves
// the table for protected write. Meanwhile no other attachment, of this or
// any other computer, can reserve the table or write to it; readers go on.
// The reservation ends with the object (rolled back and detached), and the
// server ends it with the attachment when the program dies: at once when the
// process is killed, since its computer closes the connection; after the
// server's own keepalive (SO_KEEPALIVE, DummyPacketInterval) when the
// computer itself is gone.
//
// The attachment is checked every AIntervaloDeVerificacao; the round trip
// also keeps an idle connection from being dropped along the way. Each round
// trip is bounded (ADados.LimiteDeResposta): on a network gone quiet the
// reservation counts as lost once a check has had no answer in time.
class TReservaDeTabela {
public:
    // Fails at once with TErroTabelaReservada when another attachment holds
    // the reservation, and with TErroBanco when the database cannot be opened.
    TReservaDeTabela(const TDadosDeConexaoFirebird& ADados, const QString& ATabela,
                     std::chrono::milliseconds AIntervaloDeVerificacao = std::chrono::seconds(5));
    ~TReservaDeTabela();
    TReservaDeTabela(const TReservaDeTabela&) = delete;
    TReservaDeTabela& operator=(const TReservaDeTabela&) = delete;

    const QString& Tabela() const;
    // Runs one command, meant for the reserved table, and commits it; the
    // table stays reserved.
    void Executar(const QString& ASql);
    // False once the attachment was found lost: the server has then ended
    // the reservation, and another may hold it.
    bool Mantida() const;
    // Checks the attachment now, with a round trip on its thread, instead of
    // waiting for the next periodic check; then as Mantida.
    bool Confirmar();

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};
