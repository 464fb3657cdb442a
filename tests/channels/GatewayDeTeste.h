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
