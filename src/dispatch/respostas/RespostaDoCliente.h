#pragma once
#include <QJsonArray>
#include <QString>
#include <optional>

// What a customer answered to the survey text that closes every WhatsApp
// collection, read from the chat's records as the gateway lists them, newest
// first: the boleto document, then the survey text after it, then the reply.
enum class TRespostaDoCliente {
    SemResposta,      // nothing written after the survey text, or no boleto in the chat
    RespostaInvalida, // anything but a plain "0"
    Recusou,          // "0": no more collection notices
};

// The word stored in aceita_receber_cobrancas, before the phone's index.
QString PalavraDaResposta(TRespostaDoCliente AResposta);

// None when the newest record is the boleto itself: no survey text went
// after it, so no reply can be placed. A record that is not an object, or
// lacks what is read of it, raises TErro: the chat cannot be classified.
std::optional<TRespostaDoCliente> ClassificarResposta(const QJsonArray& ARegistros);
