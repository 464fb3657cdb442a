#pragma once
#include <QtGlobal>
#include <memory>

// A TCP forwarder from a port of its own on 127.0.0.1 to a port of
// 127.0.0.1, on a thread of its own: the network between a client and a
// server, which a test can break without touching the server.
class TEncaminhadorTcp {
public:
    explicit TEncaminhadorTcp(quint16 ADestino);
    ~TEncaminhadorTcp();
    TEncaminhadorTcp(const TEncaminhadorTcp&) = delete;
    TEncaminhadorTcp& operator=(const TEncaminhadorTcp&) = delete;

    quint16 Porta() const;
    // Closes every forwarded connection at both ends and returns once they
    // are closed; later connections go through as before.
    void Cortar();
    // As a server that went away: closes every forwarded connection and
    // closes each new one at once, until Restaurar.
    void Interromper();
    // As a network that stops passing data without closing anything (a
    // cable pulled, a VPN gone quiet): the connections stay open and nothing
    // passes either way, and new ones are left waiting unanswered, until
    // Restaurar. Returns once nothing passes any more.
    void Congelar();
    // Ends Interromper or Congelar: what was held back passes again.
    void Restaurar();

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};
