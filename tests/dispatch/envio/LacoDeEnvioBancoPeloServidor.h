#pragma once
#include "data/TelaConexao.h"
#include "support/EncaminhadorTcp.h"
#include "support/ServidorFirebird.h"

#include <memory>

// The test's connection container pointed at a fresh copy of the fixture
// database on the Firebird server, reached through a forwarder the test can
// cut. Unavailable (with the reason) where the server cannot be reached.
class TBancoPeloServidor {
public:
    TBancoPeloServidor()
    {
        if (!m_servidor.Disponivel())
            return;
        m_rede = std::make_unique<TEncaminhadorTcp>(3050);
        m_servidor.Apontar(m_conexao.Banco, m_servidor.NovoBanco(), m_rede->Porta());
        m_anterior = frmTelaConexao;
        frmTelaConexao = &m_conexao;
    }
    ~TBancoPeloServidor()
    {
        if (frmTelaConexao == &m_conexao)
            frmTelaConexao = m_anterior;
        m_conexao.Banco.Fechar();
    }

    bool Disponivel() const { return m_servidor.Disponivel(); }
    QString Motivo() const { return m_servidor.Motivo(); }
    TEncaminhadorTcp& Rede() { return *m_rede; }
    TfrmTelaConexao& Conexao() { return m_conexao; }

private:
    TServidorFirebird m_servidor;
    std::unique_ptr<TEncaminhadorTcp> m_rede;
    TfrmTelaConexao m_conexao;
    TfrmTelaConexao* m_anterior = nullptr;
};
