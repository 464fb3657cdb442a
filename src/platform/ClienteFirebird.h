#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <ibase.h>

#include <cstddef>
#include <memory>
#include <vector>

// A thin layer over the Firebird client library: one attachment, commands
// committed at once and forward-only cursors whose values come back as the
// system's texts. The server is always spoken to in WIN1252.
//
// Not thread-safe: everything here is used on one thread.

// WIN1252 bytes of a text; what WIN1252 lacks becomes '?'.
QByteArray CodificarWin1252(QStringView texto);
QString DecodificarWin1252(const char* bytes, qsizetype tamanho);

struct TDadosDeConexaoFirebird {
    // Empty: the client library opens the file itself.
    QString Servidor;
    // Empty: the server's default port.
    QString Porta;
    QString Banco;
    QString Usuario;
    QString Senha;
    QString ConjuntoDeCaracteres;
};

// What isc_attach_database is given: "server/port:path", "server:path" or
// just the path.
QString TextoDeConexao(const TDadosDeConexaoFirebird& dados);

// One transaction. A read transaction is committed when it goes; a write
// transaction not committed by then is rolled back.
class TTransacaoFirebird {
public:
    enum class TModo { Leitura, Escrita };

    TTransacaoFirebird(isc_db_handle& banco, TModo modo);
    ~TTransacaoFirebird();
    TTransacaoFirebird(const TTransacaoFirebird&) = delete;
    TTransacaoFirebird& operator=(const TTransacaoFirebird&) = delete;

    void Confirmar();
    isc_tr_handle& Handle() { return m_handle; }

private:
    TModo m_modo;
    isc_tr_handle m_handle = 0;
};

// A statement handle, dropped when it goes.
class TComandoFirebird {
public:
    explicit TComandoFirebird(isc_db_handle& banco);
    ~TComandoFirebird();
    TComandoFirebird(const TComandoFirebird&) = delete;
    TComandoFirebird& operator=(const TComandoFirebird&) = delete;

    isc_stmt_handle& Handle() { return m_handle; }

private:
    isc_stmt_handle m_handle = 0;
};

// An open attachment; detached when it goes.
class TConexaoFirebird {
public:
    // Fails with ErroBanco naming the database and carrying the library's text.
    explicit TConexaoFirebird(const TDadosDeConexaoFirebird& dados);
    ~TConexaoFirebird();
    TConexaoFirebird(const TConexaoFirebird&) = delete;
    TConexaoFirebird& operator=(const TConexaoFirebird&) = delete;

    // Runs one command in a transaction of its own and commits it; a failed
    // command is rolled back.
    void Executar(const QString& sql);

    isc_db_handle& Handle() { return m_handle; }

private:
    isc_db_handle m_handle = 0;
};

// Rows as fetched, kept until they are made into texts: each value's bytes
// after a null mark, the texts' lengths in front of them.
struct TLinhasGuardadas {
    QByteArray Bytes;
    qsizetype Quantas = 0;
};

// How the values of a statement's columns become the system's texts. A
// value, not tied to the attachment: it makes texts of kept rows on any
// thread.
class TConversorDeLinhas {
public:
    enum class TForma {
        TextoFixo, TextoVariavel, Inteiro16, Inteiro32, Inteiro64, Real32, Real64,
        Data, Hora, DataHora, Logico, BlobDeTexto, BlobBinario
    };
    struct TColuna {
        TForma forma;
        short escala;
        int conjunto;
        short tamanho;
    };

    explicit TConversorDeLinhas(std::vector<TColuna> colunas) : m_colunas(std::move(colunas)) {}

    // False when a column is a BLOB, whose text only the attachment can read.
    bool ConverteSozinho() const;
    QList<QStringList> Textos(const TLinhasGuardadas& linhas) const;

    // The text of one value: for a text of variable length, its length
    // comes first. Not for BLOBs.
    QString TextoDoValor(const TColuna& coluna, const char* dado) const;
    const std::vector<TColuna>& Colunas() const { return m_colunas; }

private:
    std::vector<TColuna> m_colunas;
};

// One SELECT, open from construction on, in a read-committed read-only
// transaction of its own. It keeps its attachment alive while it is open, so
// further statements, cursors included, may run on the attachment meanwhile.
class TCursorFirebird {
public:
    TCursorFirebird(std::shared_ptr<TConexaoFirebird> conexao, const QString& sql);

    // As the engine names them: the alias when there is one.
    const QStringList& Colunas() const { return m_nomes; }
    // Fetches the next row into linha, as texts in column order; false at
    // the end.
    bool Proxima(QStringList& linha);

    // The same in two steps, so that the texts may be made elsewhere:
    // fetches the next row (false at the end) and keeps its values.
    bool Buscar();
    void GuardarLinha(TLinhasGuardadas& linhas) const;
    const TConversorDeLinhas& Conversor() const { return m_conversor; }

private:
    XSQLDA* Descritor() { return reinterpret_cast<XSQLDA*>(m_descritor.data()); }
    const XSQLDA* Descritor() const { return reinterpret_cast<const XSQLDA*>(m_descritor.data()); }
    void Descrever(short colunas);
    TConversorDeLinhas PrepararColunas();
    QString TextoDoValor(int indice);

    // Declared in the order they open, so they close in reverse: the
    // statement, then its transaction, then the attachment.
    std::shared_ptr<TConexaoFirebird> m_conexao;
    TTransacaoFirebird m_transacao;
    TComandoFirebird m_comando;
    std::vector<std::max_align_t> m_descritor;
    std::vector<std::max_align_t> m_valores;
    std::vector<short> m_nulos;
    QStringList m_nomes;
    TConversorDeLinhas m_conversor;
};
