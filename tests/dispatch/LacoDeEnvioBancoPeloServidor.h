/*
 * Relays TCP between an ephemeral loopback port and the Firebird server so a test can sever a live
 * database connection on demand. A single worker thread polls the listening socket and every
 * accepted client/server pair, copying bytes both ways, while Cortar and Restaurar flip an atomic
 * flag the worker reads each round. BancoPeloServidor puts a relay in front of the server and
 * fills its connection container's parameters so the database is reached through the relay's port.
 * It installs that container as the global frmTelaConexao until it is destroyed.
 */
#pragma once
#include "data/TelaConexao.h"
#include "support/ServidorFirebird.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// A TCP relay on 127.0.0.1 in front of the Firebird server. Cortar drops
// every connection through it and refuses new ones, as a server that went
// away would; Restaurar lets new connections through again.
class RepasseTcp {
public:
    explicit RepasseTcp(int APortaDoServidor) : m_destino(APortaDoServidor)
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        // Port 0 lets the kernel choose a free port; getsockname below writes the chosen one back
        // into endereco, and tamanho doubles as its in/out length.
        sockaddr_in endereco = Local(0);
        socklen_t tamanho = sizeof endereco;
        if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 ||
            ::listen(m_escuta, 16) != 0 ||
            ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
            throw std::runtime_error("the relay cannot listen on 127.0.0.1");
        m_porta = ntohs(endereco.sin_port);
        // Started last, once m_escuta listens and m_porta is set, because Trabalhar polls the
        // listener at once.
        m_thread = std::thread([this] { Trabalhar(); });
    }
    ~RepasseTcp()
    {
        // The worker sees this at the top of its next round; poll's 20 ms timeout bounds how long
        // join waits.
        m_parar = true;
        m_thread.join();
        // Closing the pairs only after join keeps m_pares touched by one thread at a time.
        FecharPares();
        ::close(m_escuta);
    }
    RepasseTcp(const RepasseTcp&) = delete;
    RepasseTcp& operator=(const RepasseTcp&) = delete;

    int Porta() const { return m_porta; }
    // Returns once every connection through the relay is closed.
    void Cortar()
    {
        m_cortado = true;
        // Two finished rounds are needed: the round running now may have passed the m_cortado
        // check before the flag was set, but the round after it starts with FecharPares.
        const int volta = m_voltas;
        while (m_voltas < volta + 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Nothing is reopened; only connections accepted from now on are relayed.
    void Restaurar() { m_cortado = false; }

private:
    static sockaddr_in Local(int APorta)
    {
        sockaddr_in e{};
        e.sin_family = AF_INET;
        e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        e.sin_port = htons(quint16(APorta));
        return e;
    }

    void FecharPares()
    {
        // shutdown before close makes both peers see the stream end even if another descriptor
        // still refers to the socket.
        for (const auto& [a, b] : m_pares) {
            ::shutdown(a, SHUT_RDWR);
            ::shutdown(b, SHUT_RDWR);
            ::close(a);
            ::close(b);
        }
        m_pares.clear();
    }

    void Aceitar()
    {
        const int cliente = ::accept(m_escuta, nullptr, nullptr);
        if (cliente < 0)
            return;
        // The client is accepted and closed at once, so a connecting driver sees a dropped
        // connection instead of waiting in the backlog.
        if (m_cortado) {
            ::close(cliente);
            return;
        }
        const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in destino = Local(m_destino);
        // A blocking connect to the server; if it fails, the client is closed and no pair is kept.
        if (servidor < 0 || ::connect(servidor, reinterpret_cast<const sockaddr*>(&destino), sizeof destino) != 0) {
            ::close(cliente);
            if (servidor >= 0)
                ::close(servidor);
            return;
        }
        m_pares.emplace_back(cliente, servidor);
    }

    // Copies what one side sent to the other; false when the side closed.
    static bool Copiar(int de, int para)
    {
        char dados[16384];
        const ssize_t n = ::read(de, dados, sizeof dados);
        // Zero means end of stream and a negative value an error; both count as the side having
        // closed.
        if (n <= 0)
            return false;
        for (ssize_t feito = 0; feito < n;) {
            // MSG_NOSIGNAL keeps a peer that closed from raising SIGPIPE; the loop resends the
            // rest after a partial send.
            const ssize_t w = ::send(para, dados + feito, size_t(n - feito), MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            feito += w;
        }
        return true;
    }

    void Trabalhar()
    {
        // A round that ends early through continue still increments m_voltas, so Cortar also
        // progresses while the relay is idle.
        for (; !m_parar; ++m_voltas) {
            if (m_cortado)
                FecharPares();
            // Index 0 is the listener, and pair i sits at 1 + 2i (client) and 2 + 2i (server).
            std::vector<pollfd> fds{{m_escuta, POLLIN, 0}};
            for (const auto& [a, b] : m_pares) {
                fds.push_back({a, POLLIN, 0});
                fds.push_back({b, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN)
                Aceitar();
            std::vector<std::pair<int, int>> vivos;
            // The pair count comes from fds, built before Aceitar ran, so a pair appended this
            // round has no poll entry and is not indexed.
            for (size_t i = 0; i < (fds.size() - 1) / 2; ++i) {
                const auto [a, b] = m_pares[i];
                // POLLHUP and POLLERR also trigger a read, so a closed side is found when read
                // returns 0 or less; if the first direction fails, the second is not tried.
                const bool ok = (!(fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) || Copiar(a, b)) &&
                                (!(fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) || Copiar(b, a));
                if (ok) {
                    vivos.emplace_back(a, b);
                } else {
                    ::close(a);
                    ::close(b);
                }
            }
            // Connections accepted during this round stay.
            vivos.insert(vivos.end(), m_pares.begin() + long((fds.size() - 1) / 2), m_pares.end());
            m_pares = std::move(vivos);
        }
    }

    const int m_destino;
    int m_escuta = -1;
    int m_porta = 0;
    std::atomic<bool> m_parar{false};
    std::atomic<bool> m_cortado{false};
    std::atomic<int> m_voltas{0};
    // Owned by the relay's thread while it runs.
    std::vector<std::pair<int, int>> m_pares;
    std::thread m_thread;
};

// The test's connection container pointed at a fresh copy of the fixture
// database on the Firebird server, reached through a relay the test can cut.
// Unavailable (with the reason) where the server cannot be reached.
class BancoPeloServidor {
public:
    // When the server is unavailable, no relay is made and frmTelaConexao is left as it was.
    BancoPeloServidor()
    {
        if (!m_servidor.Disponivel())
            return;
        // Relayed to port 3050 on the loopback address, the server's default port.
        m_repasse = std::make_unique<RepasseTcp>(3050);
        m_conexao.Banco.SetParam(QStringLiteral("Database"), m_servidor.NovoBanco());
        m_conexao.Banco.SetParam(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
        m_conexao.Banco.SetParam(QStringLiteral("Port"), QString::number(m_repasse->Porta()));
        m_conexao.Banco.SetParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
        m_conexao.Banco.SetParam(QStringLiteral("Password"), m_servidor.SenhaSysdba());
        m_anterior = frmTelaConexao;
        frmTelaConexao = &m_conexao;
    }
    ~BancoPeloServidor()
    {
        // Restores only if the global still points here, so a container installed later is not
        // overwritten.
        if (frmTelaConexao == &m_conexao)
            frmTelaConexao = m_anterior;
        // Runs before the members are destroyed, so the connection closes while the relay still
        // exists.
        m_conexao.Banco.Fechar();
    }

    bool Disponivel() const { return m_servidor.Disponivel(); }
    QString Motivo() const { return m_servidor.Motivo(); }
    RepasseTcp& Repasse() { return *m_repasse; }
    TfrmTelaConexao& Conexao() { return m_conexao; }

private:
    // Declared first, so it is built before the constructor body asks whether it is available.
    ServidorFirebird m_servidor;
    std::unique_ptr<RepasseTcp> m_repasse;
    TfrmTelaConexao m_conexao;
    TfrmTelaConexao* m_anterior = nullptr;
};
