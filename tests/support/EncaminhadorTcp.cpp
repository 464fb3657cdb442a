#include "support/EncaminhadorTcp.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// What a socket reads ahead of the other end: once a frozen forwarder holds
// this much unread, the rest waits in the system's buffers, as it would on a
// network that passes nothing.
constexpr qint64 TamanhoDaLeitura = 65536;

} // namespace

// Everything but the constructor and the destructor of TEncaminhadorTcp runs
// on the forwarding thread, in its event loop: the sockets are that thread's.
struct TEncaminhadorTcp::TImpl {
    // One forwarded connection: what one end sends goes to the other.
    struct TPar {
        QTcpSocket* cliente;
        QTcpSocket* servidor;
        bool fechado = false;
    };

    quint16 destino;
    quint16 porta = 0;
    QThread thread;
    // The forwarding thread's object: what the calls hand to that thread,
    // and the receiver of every socket's signals.
    QObject contexto;
    // The server's end of each pair is its child too, so that closing it
    // deletes every socket.
    QTcpServer* escuta = nullptr;
    std::vector<std::shared_ptr<TPar>> pares;
    bool recusar = false;
    bool congelado = false;

    // Runs AFazer on the forwarding thread and returns once it is done.
    template <class F>
    void NaThread(F AFazer)
    {
        QMetaObject::invokeMethod(&contexto, AFazer, Qt::BlockingQueuedConnection);
    }

    void Escutar()
    {
        escuta = new QTcpServer;
        escuta->setProxy(QNetworkProxy::NoProxy);
        QObject::connect(escuta, &QTcpServer::newConnection, &contexto, [this] { Aceitar(); });
        if (escuta->listen(QHostAddress::LocalHost, 0))
            porta = escuta->serverPort();
    }

    void Aceitar()
    {
        // Frozen, new connections wait unanswered in the queue.
        while (!congelado && escuta->hasPendingConnections()) {
            QTcpSocket* cliente = escuta->nextPendingConnection();
            if (recusar) {
                Descartar(cliente, true);
                continue;
            }
            const auto par = std::make_shared<TPar>(TPar{cliente, new QTcpSocket(escuta)});
            pares.push_back(par);
            // A pair may be closed and dropped while a signal of one of its
            // sockets is still on its way, or from within its own serving.
            const auto atender = [this, p = std::weak_ptr<TPar>(par)] {
                if (const auto vivo = p.lock())
                    Atender(vivo);
            };
            for (QTcpSocket* s : {par->cliente, par->servidor}) {
                s->setReadBufferSize(TamanhoDaLeitura);
                QObject::connect(s, &QIODevice::readyRead, &contexto, atender);
                QObject::connect(s, &QAbstractSocket::stateChanged, &contexto, atender);
            }
            par->servidor->setProxy(QNetworkProxy::NoProxy);
            par->servidor->connectToHost(QHostAddress::LocalHost, destino);
        }
    }

    // Passes what either end sent to the other, and closes the pair once
    // either end has closed or the server's end could not connect.
    void Atender(const std::shared_ptr<TPar>& APar)
    {
        if (congelado || APar->fechado)
            return;
        const QAbstractSocket::SocketState estado = APar->servidor->state();
        if (estado == QAbstractSocket::HostLookupState || estado == QAbstractSocket::ConnectingState)
            return;
        Passar(*APar->cliente, *APar->servidor);
        Passar(*APar->servidor, *APar->cliente);
        if (APar->cliente->state() != QAbstractSocket::ConnectedState ||
            APar->servidor->state() != QAbstractSocket::ConnectedState)
            Fechar(*APar, false);
    }

    // What one end sent, also after it closed, goes to the other while that
    // one is open.
    static void Passar(QTcpSocket& ADe, QTcpSocket& APara)
    {
        const QByteArray dados = ADe.readAll();
        if (dados.isEmpty() || APara.state() != QAbstractSocket::ConnectedState)
            return;
        APara.write(dados);
        APara.flush();
    }

    // AAbrupto: both ends closed at once, what was still on its way dropped;
    // otherwise an end that is still open gets what it was sent first.
    void Fechar(TPar& APar, bool AAbrupto)
    {
        if (APar.fechado)
            return;
        APar.fechado = true;
        Descartar(APar.cliente, AAbrupto);
        Descartar(APar.servidor, AAbrupto);
        std::erase_if(pares, [&](const std::shared_ptr<TPar>& AP) { return AP.get() == &APar; });
    }

    void Descartar(QTcpSocket* ASocket, bool AAbrupto)
    {
        QObject::disconnect(ASocket, nullptr, &contexto, nullptr);
        if (AAbrupto)
            ASocket->abort();
        else
            ASocket->disconnectFromHost();
        if (ASocket->state() == QAbstractSocket::UnconnectedState)
            ASocket->deleteLater();
        else
            QObject::connect(ASocket, &QAbstractSocket::disconnected, ASocket, &QObject::deleteLater);
    }

    void CortarTodos()
    {
        while (!pares.empty())
            Fechar(*pares.front(), true);
    }

    void Congelar()
    {
        // What was already handed on leaves now; nothing more after it.
        for (const auto& par : pares) {
            par->cliente->flush();
            par->servidor->flush();
        }
        congelado = true;
        escuta->pauseAccepting();
    }

    void Restaurar()
    {
        recusar = false;
        if (!congelado)
            return;
        congelado = false;
        escuta->resumeAccepting();
        for (const auto& par : std::vector(pares))
            Atender(par);
        Aceitar();
    }

    void Encerrar()
    {
        CortarTodos();
        delete escuta;
        escuta = nullptr;
    }
};

TEncaminhadorTcp::TEncaminhadorTcp(quint16 ADestino) : d(std::make_unique<TImpl>())
{
    d->destino = ADestino;
    d->contexto.moveToThread(&d->thread);
    d->thread.start();
    d->NaThread([this] { d->Escutar(); });
    if (d->porta == 0) {
        d->NaThread([this] { d->Encerrar(); });
        d->thread.quit();
        d->thread.wait();
        throw std::runtime_error("the forwarder cannot listen");
    }
}

TEncaminhadorTcp::~TEncaminhadorTcp()
{
    d->NaThread([this] { d->Encerrar(); });
    d->thread.quit();
    d->thread.wait();
}

quint16 TEncaminhadorTcp::Porta() const
{
    return d->porta;
}

void TEncaminhadorTcp::Cortar()
{
    d->NaThread([this] { d->CortarTodos(); });
}

void TEncaminhadorTcp::Interromper()
{
    d->NaThread([this] {
        d->recusar = true;
        d->CortarTodos();
    });
}

void TEncaminhadorTcp::Congelar()
{
    d->NaThread([this] { d->Congelar(); });
}

void TEncaminhadorTcp::Restaurar()
{
    d->NaThread([this] { d->Restaurar(); });
}
