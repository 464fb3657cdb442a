/*
 * Runs the connection code against a real Firebird server, and each test is skipped when
 * TServidorFirebird reports that no server is available. The fixture points the program's folder
 * at a temporary directory and sets the global frmTelaConexao to its own connection screen;
 * TearDown closes the database and clears the global. Configurar writes a full settings record for
 * a freshly created database with SetDadosArqIni and applies it with SetarDadosNoBanco. The tests
 * then check both network types, the driver's error texts, and reopening after the link is cut,
 * using TEncaminhadorTcp in front of the server.
 */
#include "data/Configuracao.h"
#include "data/TelaConexao.h"
#include "platform/Caminhos.h"
#include "platform/Erros.h"
#include "support/EncaminhadorTcp.h"
#include "support/ImpressaoQt.h"
#include "support/ServidorFirebird.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ServerConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp stops the test before its body, and the reason the server gives is
        // shown.
        if (!m_servidor.Disponivel())
            GTEST_SKIP() << m_servidor.Motivo().toStdString();
        DefinirPastaDoExecutavel(m_pasta.path());
        frmTelaConexao = &m_conexao;
    }
    void TearDown() override
    {
        m_conexao.Banco.Fechar();
        frmTelaConexao = nullptr;
    }

    // ATipo is the connection type, 1 or 2, as the tests use them, and APorta defaults to the
    // server's port 3050.
    void Configurar(int ATipo, const QString& AServidor, const QString& ASenha, quint16 APorta = 3050)
    {
        DadosArqIni d;
        // Each call gets a new database from the server, so data changed by an earlier call does
        // not carry over.
        d.CaminhoBancoDeDados = m_servidor.NovoBanco();
        d.TipoDeConexao = ATipo;
        d.Servidor = AServidor;
        d.Porta = QString::number(APorta);
        d.Usuario = QStringLiteral("SYSDBA");
        d.Senha = ASenha;
        SetDadosArqIni(d);
        SetarDadosNoBanco();
    }

    TServidorFirebird m_servidor;
    QTemporaryDir m_pasta;
    TfrmTelaConexao m_conexao;
};

} // namespace

TEST_F(ServerConnectionTest, BothNetworkTypesReachTheDatabaseThroughTheServer)
{
    // Type 1 is given an address and type 2 a host name, and each must reach the Server parameter
    // unchanged.
    for (const auto& [tipo, servidor] :
         {std::pair{1, QStringLiteral("127.0.0.1")}, std::pair{2, QStringLiteral("localhost")}}) {
        Configurar(tipo, servidor, m_servidor.SenhaSysdba());
        EXPECT_EQ(m_conexao.Banco.Param(QStringLiteral("Server")), servidor);
        EXPECT_EQ(
            m_conexao.QryResult(QStringLiteral("select count(*) as n from clientes")).FieldByName(QStringLiteral("n")),
            QStringLiteral("6"));
        // The stored name holds accents and a euro sign, and it must read back the same through
        // the server connection.
        m_conexao.ExecutarComando(QStringLiteral("update clientes set nomcli = 'Açaí € Ltda' where id = 3"));
        EXPECT_EQ(m_conexao.QryResult(QStringLiteral("select nomcli from clientes where id = 3"))
                      .FieldByName(QStringLiteral("nomcli")),
                  QStringLiteral("Açaí € Ltda"));
        // The attachment really goes through the server, not the embedded engine.
        EXPECT_EQ(m_conexao
                      .QryResult(QStringLiteral("select mon$remote_protocol as p from mon$attachments "
                                                "where mon$attachment_id = current_connection"))
                      .FieldByName(QStringLiteral("p")),
                  QStringLiteral("TCPv4"));
    }
}

TEST_F(ServerConnectionTest, WrongPasswordGivesTheDriversText)
{
    Configurar(1, QStringLiteral("127.0.0.1"), QStringLiteral("senha-errada"));
    try {
        m_conexao.QryResult(QStringLiteral("select 1 from rdb$database"));
        FAIL() << "expected an error";
    } catch (const TErroBanco& e) {
        EXPECT_TRUE(e.Texto().contains(QStringLiteral("user name and password are not defined"))) << e.what();
    }
}

TEST_F(ServerConnectionTest, UnreachablePortIsAnErrorNotAHang)
{
    Configurar(2, QStringLiteral("127.0.0.1"), m_servidor.SenhaSysdba());
    // The port is changed after the connection is set up. BancoIsConnected still reports true, and
    // the failure shows only when a statement runs, as TErroBanco within the test's run.
    m_conexao.Banco.SetParam(QStringLiteral("Port"), QStringLiteral("3"));
    EXPECT_TRUE(m_conexao.BancoIsConnected());
    EXPECT_THROW(m_conexao.QryResult(QStringLiteral("select 1 from rdb$database")), TErroBanco);
}

TEST_F(ServerConnectionTest, LostConnectionIsOpenedAgainByTheNextStatement)
{
    // The server goes away under an open connection, as in a restart: every
    // forwarded connection is cut, new ones go through again.
    TEncaminhadorTcp rede(3050);
    // The connection goes to the forwarder's own port, which relays to 3050, so Cortar can break
    // it as a server restart would.
    Configurar(1, QStringLiteral("127.0.0.1"), m_servidor.SenhaSysdba(), rede.Porta());
    const auto contar = [&] {
        return m_conexao.QryResult(QStringLiteral("select count(*) as n from mensagens_zap"))
            .FieldByName(QStringLiteral("n"));
    };
    // Counts rows across every batch LerEmLotes hands over; a default TEntrega is returned for
    // each batch.
    const auto ler = [&] {
        int linhas = 0;
        m_conexao.Banco.LerEmLotes(QStringLiteral("select id from clientes"), [&](TResultado&& ALote) {
            linhas += int(ALote.RecordCount());
            return TBancoDeDados::TEntrega();
        });
        return linhas;
    };
    const struct {
        const char* nome;
        std::function<void()> comando;
    } usos[] = {
        {"select", [&] { EXPECT_EQ(contar(), QStringLiteral("0")); }},
        {"command",
         [&] { m_conexao.ExecutarComando(QStringLiteral("update clientes set situacao = '1' where id = 1")); }},
        {"read in batches", [&] { EXPECT_EQ(ler(), 6); }},
    };
    // Each use runs three times: the first opens the link, the second meets the cut and must fail
    // and leave the database closed, and the third must reopen it.
    for (const auto& uso : usos) {
        SCOPED_TRACE(uso.nome);
        uso.comando();
        // Cuts every forwarded connection now open. Later connections still go through.
        rede.Cortar();
        // The statement that meets the loss fails with the client library's text.
        try {
            uso.comando();
            ADD_FAILURE() << "the lost connection went unnoticed";
        } catch (const TErroBanco& e) {
            EXPECT_TRUE(e.Texto().contains(QStringLiteral("Error reading data from the connection")) ||
                        e.Texto().contains(QStringLiteral("Error writing data to the connection")))
                << e.what();
        }
        EXPECT_FALSE(m_conexao.Banco.Aberto());
        // The next one opens the connection again.
        uso.comando();
        EXPECT_TRUE(m_conexao.Banco.Aberto());
    }
}
