#pragma once
#include "channels/DelayDeEnvioZap.h"
#include "collection/TitulosDosDocumentos.h"
#include "platform/BancoDeDados.h"

#include <QList>
#include <QStringList>
#include <optional>

// The queuing of one press of "Fazer Cobrança": each title becomes one
// WhatsApp and one e-mail row of the send queues. The delay range is read and
// the two INSERTs prepared on the press's first title that needs them: the
// engine parses each text once, however many titles go.
class TFilaDeCobranca {
public:
    // Queues the open titles of one ticked row in one transaction, both rows
    // of each title, and returns how many. On an error nothing of the row is
    // queued.
    int Enfileirar(const QList<QueryResultDadosCliente>& ATitulos);
    // The two INSERTs, WhatsApp row then e-mail row, a "?" for each value.
    static const QStringList& Insercoes();

private:
    std::optional<TDelayDeEnvioZap> m_faixa;
    std::optional<TComandosPreparados> m_insercoes;
};
