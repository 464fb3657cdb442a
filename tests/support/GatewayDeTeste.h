#pragma once
#include "channels/GatewayWhatsapp.h"
#include "fakes/FakeGateway.h"

// A fake gateway that the client's built-in address and key point at for the
// life of the object.
struct GatewayDeTeste : FakeGateway {
    static constexpr const char* Chave = "ChaveDeTeste0123456789";

    explicit GatewayDeTeste(Protocolo protocolo = Protocolo::Http) : FakeGateway(protocolo)
    {
        GUrlDaApi = Url();
        GChaveDaApi = QString::fromLatin1(Chave);
    }
    ~GatewayDeTeste()
    {
        GUrlDaApi.clear();
        GChaveDaApi.clear();
    }
};

// The gateway taking every step of a WhatsApp send: the account linked, each
// number found, each message and document accepted.
inline void GatewayAceitaTudo(FakeGateway& AGateway)
{
    AGateway.Responder("GET", "/instance/connectionState/.*", FakeGateway::Json(200, R"({"instance":{"state":"open"}})"));
    AGateway.Responder("POST", "/chat/fetchProfile/.*", FakeGateway::Json(200, R"({"wuid":"x"})"));
    AGateway.Responder("POST", "/message/sendText/.*", FakeGateway::Json(201, R"({"key":{}})"));
    AGateway.Responder("POST", "/message/sendMedia/.*", FakeGateway::Json(201, R"({"key":{}})"));
}
