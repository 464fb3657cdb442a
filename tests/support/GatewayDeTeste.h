#pragma once
#include "channels/GatewayWhatsapp.h"
#include "fakes/FakeGateway.h"

// A fake gateway that the client's built-in address and key point at for the
// life of the object.
struct TGatewayDeTeste : TFakeGateway {
    static constexpr const char* Chave = "ChaveDeTeste0123456789";

    explicit TGatewayDeTeste(TProtocolo AProtocolo = TProtocolo::Http) : TFakeGateway(AProtocolo)
    {
        GUrlDaApi = Url();
        GChaveDaApi = QString::fromLatin1(Chave);
    }
    ~TGatewayDeTeste()
    {
        GUrlDaApi.clear();
        GChaveDaApi.clear();
    }
};

// The gateway taking every step of a WhatsApp send: the account linked, each
// number found, each message and document accepted.
inline void GatewayAceitaTudo(TFakeGateway& AGateway)
{
    AGateway.Responder("GET", "/instance/connectionState/.*",
                       TFakeGateway::Json(200, R"({"instance":{"state":"open"}})"));
    AGateway.Responder("POST", "/chat/fetchProfile/.*", TFakeGateway::Json(200, R"({"wuid":"x"})"));
    AGateway.Responder("POST", "/message/sendText/.*", TFakeGateway::Json(201, R"({"key":{}})"));
    AGateway.Responder("POST", "/message/sendMedia/.*", TFakeGateway::Json(201, R"({"key":{}})"));
}
