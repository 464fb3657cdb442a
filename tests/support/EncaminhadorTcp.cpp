#include "support/EncaminhadorTcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

sockaddr_in Endereco(quint16 APorta)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(APorta);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

void Fechar(int& AFd)
{
    if (AFd < 0)
        return;
    ::shutdown(AFd, SHUT_RDWR);
    ::close(AFd);
    AFd = -1;
}

} // namespace

struct TEncaminhadorTcp::TImpl {
    // One forwarded connection: what one end sends goes to the other.
    struct TPar {
        int cliente;
        int servidor;
    };

    quint16 destino;
    quint16 porta = 0;
    int escuta = -1;
    int sinal[2] = {-1, -1};
    std::vector<TPar> pares;
    std::mutex mutex;
    std::condition_variable cortou;
    int cortesPedidos = 0;
    int cortesFeitos = 0;
    std::atomic<bool> recusar{false};
    // Under mutex: what the forwarding thread was told, and what it does.
    bool congelar = false;
    bool congelado = false;
    std::condition_variable mudou;
    bool encerrar = false;
    std::thread thread;

    void Acordar()
    {
        const char c = 0;
        (void)::write(sinal[1], &c, 1);
    }

    void Aceitar()
    {
        int cliente = ::accept(escuta, nullptr, nullptr);
        if (cliente < 0)
            return;
        if (recusar) {
            Fechar(cliente);
            return;
        }
        int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = Endereco(destino);
        if (::connect(servidor, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            Fechar(servidor);
            Fechar(cliente);
            return;
        }
        pares.push_back({cliente, servidor});
    }

    // False when either end has closed.
    static bool Passar(int ADe, int APara)
    {
        char buffer[65536];
        const ssize_t lidos = ::read(ADe, buffer, sizeof buffer);
        if (lidos <= 0)
            return false;
        for (ssize_t enviados = 0; enviados < lidos;) {
            const ssize_t n = ::send(APara, buffer + enviados, size_t(lidos - enviados), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            enviados += n;
        }
        return true;
    }

    void CortarTodos()
    {
        for (TPar& par : pares) {
            Fechar(par.cliente);
            Fechar(par.servidor);
        }
        pares.clear();
    }

    void Rodar()
    {
        for (;;) {
            std::vector<pollfd> fds{{sinal[0], POLLIN, 0}};
            // Frozen, it only waits for a word: the data and the new
            // connections wait in the system's buffers and backlog.
            if (!congelado) {
                fds.push_back({escuta, POLLIN, 0});
                for (const TPar& par : pares) {
                    fds.push_back({par.cliente, POLLIN, 0});
                    fds.push_back({par.servidor, POLLIN, 0});
                }
            }
            ::poll(fds.data(), fds.size(), -1);
            if (fds[0].revents) {
                char c[64];
                (void)::read(sinal[0], c, sizeof c);
                std::lock_guard lock(mutex);
                if (encerrar)
                    break;
                // Either makes the descriptors polled stale: they are polled again.
                const bool mudouDeEstado = congelado != congelar;
                const bool cortar = cortesFeitos != cortesPedidos;
                if (mudouDeEstado) {
                    congelado = congelar;
                    mudou.notify_all();
                }
                if (cortar) {
                    CortarTodos();
                    cortesFeitos = cortesPedidos;
                    cortou.notify_all();
                }
                if (mudouDeEstado || cortar)
                    continue;
            }
            if (congelado)
                continue;
            if (fds[1].revents & POLLIN)
                Aceitar();
            std::vector<TPar> vivos;
            for (std::size_t i = 0; i < pares.size(); ++i) {
                TPar par = pares[i];
                const short doCliente = fds[2 + 2 * i].revents;
                const short doServidor = fds[3 + 2 * i].revents;
                const bool aberto = (!doCliente || Passar(par.cliente, par.servidor)) &&
                                    (!doServidor || Passar(par.servidor, par.cliente));
                if (aberto) {
                    vivos.push_back(par);
                } else {
                    Fechar(par.cliente);
                    Fechar(par.servidor);
                }
            }
            pares = std::move(vivos);
        }
        CortarTodos();
    }
};

TEncaminhadorTcp::TEncaminhadorTcp(quint16 ADestino) : d(std::make_unique<TImpl>())
{
    d->destino = ADestino;
    d->escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = Endereco(0);
    socklen_t tamanho = sizeof a;
    sockaddr_in escolhido{};
    if (::bind(d->escuta, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(d->escuta, 16) != 0 ||
        ::getsockname(d->escuta, reinterpret_cast<sockaddr*>(&escolhido), &tamanho) != 0 || ::pipe(d->sinal) != 0)
        throw std::runtime_error("the forwarder cannot listen");
    d->porta = ntohs(escolhido.sin_port);
    d->thread = std::thread([this] { d->Rodar(); });
}

TEncaminhadorTcp::~TEncaminhadorTcp()
{
    {
        std::lock_guard lock(d->mutex);
        d->encerrar = true;
    }
    d->Acordar();
    d->thread.join();
    ::close(d->escuta);
    ::close(d->sinal[0]);
    ::close(d->sinal[1]);
}

quint16 TEncaminhadorTcp::Porta() const
{
    return d->porta;
}

void TEncaminhadorTcp::Cortar()
{
    std::unique_lock lock(d->mutex);
    const int pedido = ++d->cortesPedidos;
    d->Acordar();
    d->cortou.wait(lock, [&] { return d->cortesFeitos >= pedido; });
}

void TEncaminhadorTcp::Interromper()
{
    d->recusar = true;
    Cortar();
}

void TEncaminhadorTcp::Congelar()
{
    std::unique_lock lock(d->mutex);
    d->congelar = true;
    d->Acordar();
    d->mudou.wait(lock, [&] { return d->congelado; });
}

void TEncaminhadorTcp::Restaurar()
{
    d->recusar = false;
    std::unique_lock lock(d->mutex);
    d->congelar = false;
    d->Acordar();
    d->mudou.wait(lock, [&] { return !d->congelado; });
}
