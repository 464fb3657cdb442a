#pragma once
#include "platform/Erros.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// A thin layer over the Firebird client library: one attachment, commands
// committed at once and forward-only cursors whose values come back as the
// system's texts. The server is always spoken to in WIN1252.
//
// Not thread-safe: everything here is used on one thread.

// The attachment can no longer be used: the network between client and
// server broke, or the server or the database was shut down. Its text is the
// client library's, as for any other failure.
class TErroConexaoPerdida : public TErroBanco {
public:
    using TErroBanco::TErroBanco;
};

// A server that gave no answer within the attachment's bound
// (TDadosDeConexaoFirebird::LimiteDeResposta): the call was given up and the
// attachment cut, as a network gone quiet would leave it.
class TErroBancoSemResposta : public TErroConexaoPerdida {
public:
    using TErroConexaoPerdida::TErroConexaoPerdida;
};

// Another attachment, of this or any other computer, holds a reservation of
// the table (TTransacaoFirebird's reserving transaction) that the statement
// or the transaction would have had to wait for.
class TErroTabelaReservada : public TErroBanco {
public:
    using TErroBanco::TErroBanco;
};

// WIN1252 bytes of a text; what WIN1252 lacks becomes '?'.
QByteArray CodificarWin1252(QStringView ATexto);
// The characters of a text that WIN1252 lacks, each once, in the order they
// first appear: what CodificarWin1252 would turn into '?'.
QStringList CaracteresForaDoWin1252(QStringView ATexto);
QString DecodificarWin1252(const char* ABytes, qsizetype ATamanho);

// How long one round trip to a server may go unanswered, the connect
// included. The client library waits for an answer with no bound of its own,
// so a network that stops passing data without closing the connection (a
// cable pulled, a VPN gone quiet) held the program until the sockets'
// keepalive gave up, two hours on. An answer legitimately waits at most for a
// writer's lock (5 s, SegundosDeEsperaPorLock) or for the server to sort an
// ERP's largest table before an ordered read's first row (a few seconds); a
// long read is many round trips, each bounded alone. 15 s leaves room over
// both and is still shorter than an operator waits on a frozen window before
// giving the program up for dead.
inline constexpr std::chrono::milliseconds LimiteDeRespostaDoServidor = std::chrono::seconds(15);

struct TDadosDeConexaoFirebird {
    // Empty: the client library opens the file itself.
    QString Servidor;
    // Empty: the server's default port.
    QString Porta;
    QString Banco;
    QString Usuario;
    QString Senha;
    QString ConjuntoDeCaracteres;
    // A server's round trips only: a file opened here waits on no network.
    std::chrono::milliseconds LimiteDeResposta = LimiteDeRespostaDoServidor;
};

// What the attachment is given: "server/port:path", "server:path" or
// just the path.
QString TextoDeConexao(const TDadosDeConexaoFirebird& ADados);

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IMessageMetadata;
class IResultSet;
} // namespace Firebird
class TStatusFirebird;
class TLimiteDeEspera;
class TConexaoFirebird;

// One transaction, read committed. A read transaction is committed when it
// goes; a write transaction not committed by then is rolled back.
class TTransacaoFirebird {
public:
    // A writer waits a few seconds at most for a lock held by another
    // transaction; SemEspera, not at all. Either then fails the statement.
    enum class TModo { Leitura, Escrita, EscritaSemEspera };

    TTransacaoFirebird(TConexaoFirebird& ABanco, TModo AModo);
    // A write transaction that reserves ATabela for protected write: while it
    // lives, no other transaction may write the table or reserve it, and
    // readers go on. Fails at once with TErroTabelaReservada when another
    // transaction holds such a reservation.
    TTransacaoFirebird(TConexaoFirebird& ABanco, const QString& ATabela);
    ~TTransacaoFirebird();
    TTransacaoFirebird(const TTransacaoFirebird&) = delete;
    TTransacaoFirebird& operator=(const TTransacaoFirebird&) = delete;

    void Confirmar();
    // Commits what was done so far and goes on as the same transaction,
    // keeping its reservation.
    void ConfirmarMantendo();
    Firebird::ITransaction* Interface() const { return m_transacao; }

private:
    void Iniciar(Firebird::IAttachment* ABanco, const QByteArray& AParametros);

    TModo m_modo;
    TLimiteDeEspera* m_limite;
    Firebird::ITransaction* m_transacao = nullptr;
};

// An open attachment; detached when it goes. Through a server, each call
// that waits on it is bounded (LimiteDeResposta): past the bound the
// attachment is cut, the call fails with TErroBancoSemResposta, and so does
// every later call on the attachment.
class TConexaoFirebird {
public:
    // Fails with TErroBanco naming the database and carrying the library's
    // text; with TErroBancoSemResposta when a server gave no answer in time.
    explicit TConexaoFirebird(const TDadosDeConexaoFirebird& ADados);
    ~TConexaoFirebird();
    TConexaoFirebird(const TConexaoFirebird&) = delete;
    TConexaoFirebird& operator=(const TConexaoFirebird&) = delete;

    // Runs the commands in order in one transaction of their own and commits
    // them together; when one fails, none of them is kept.
    void Executar(const QStringList& AComandos, TTransacaoFirebird::TModo AModo = TTransacaoFirebird::TModo::Escrita);
    // Runs the commands in order within a transaction, which stays open.
    void ExecutarEm(TTransacaoFirebird& ATransacao, const QStringList& AComandos);
    // A round trip to the server; fails as a statement would when the
    // attachment is lost.
    void Verificar();

    Firebird::IAttachment* Interface() const { return m_banco; }
    // The bound of the calls on the attachment; null when it is a file
    // opened here.
    TLimiteDeEspera* Limite() const { return m_limite.get(); }

private:
    // From the watching thread, once the bound has run out.
    void Cortar();

    Firebird::IAttachment* m_banco = nullptr;
    std::unique_ptr<TLimiteDeEspera> m_limite;
};

// One INSERT, UPDATE or DELETE prepared once on an attachment and run as
// often as needed, each time with one value per "?" parameter. Every value
// goes as WIN1252 text, which the engine converts to the parameter's type as
// it converts a quoted literal; none needs quoting. It keeps its attachment
// alive while it lives.
class TComandoFirebird {
public:
    TComandoFirebird(std::shared_ptr<TConexaoFirebird> AConexao, const QString& ASql);
    ~TComandoFirebird();
    TComandoFirebird(const TComandoFirebird&) = delete;
    TComandoFirebird& operator=(const TComandoFirebird&) = delete;

    // Runs it within ATransacao, which must be of its attachment.
    void Executar(TTransacaoFirebird& ATransacao, const QStringList& AValores);

private:
    // Lays the parameters out anew when a value outgrows its room.
    void Dimensionar(const std::vector<QByteArray>& AValores);
    // Lays them out as texts of these capacities in bytes; the old layout
    // stays unless the new one is made whole.
    void Formatar(std::vector<unsigned> ACapacidades);
    void Liberar();

    std::shared_ptr<TConexaoFirebird> m_conexao;
    std::unique_ptr<TStatusFirebird> m_status;
    Firebird::IStatement* m_comando = nullptr;
    Firebird::IMessageMetadata* m_formato = nullptr;
    unsigned m_parametros = 0;
    std::vector<unsigned> m_capacidades;
    // Where each value and its null mark sit in the message.
    std::vector<std::pair<unsigned, unsigned>> m_posicoes;
    std::vector<std::max_align_t> m_mensagem;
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
        TextoFixo,
        TextoVariavel,
        Inteiro16,
        Inteiro32,
        Inteiro64,
        Real32,
        Real64,
        Data,
        Hora,
        DataHora,
        Logico,
        BlobDeTexto,
        BlobBinario
    };
    struct TColuna {
        TForma forma;
        short escala;
        int conjunto;
        short tamanho;
    };

    explicit TConversorDeLinhas(std::vector<TColuna> AColunas) : m_colunas(std::move(AColunas)) {}

    // False when a column is a BLOB, whose text only the attachment can read.
    bool ConverteSozinho() const;
    QList<QStringList> Textos(const TLinhasGuardadas& ALinhas) const;

    // The text of one value: for a text of variable length, its length
    // comes first. Not for BLOBs.
    QString TextoDoValor(const TColuna& AColuna, const char* ADado) const;
    const std::vector<TColuna>& Colunas() const { return m_colunas; }

private:
    std::vector<TColuna> m_colunas;
};

// One SELECT, open from construction on, in a read-committed read-only
// transaction of its own. It keeps its attachment alive while it is open, so
// further statements, cursors included, may run on the attachment meanwhile.
class TCursorFirebird {
public:
    TCursorFirebird(std::shared_ptr<TConexaoFirebird> AConexao, const QString& ASql);
    ~TCursorFirebird();
    TCursorFirebird(const TCursorFirebird&) = delete;
    TCursorFirebird& operator=(const TCursorFirebird&) = delete;

    // As the engine names them: the alias when there is one.
    const QStringList& Colunas() const { return m_nomes; }
    // Fetches the next row into linha, as texts in column order; false at
    // the end.
    bool Proxima(QStringList& ALinha);

    // The same in two steps, so that the texts may be made elsewhere:
    // fetches the next row (false at the end) and keeps its values.
    bool Buscar();
    void GuardarLinha(TLinhasGuardadas& ALinhas) const;
    const TConversorDeLinhas& Conversor() const { return m_conversor; }

private:
    // Where a column's value and its null mark sit in a fetched row.
    struct TPosicao {
        unsigned valor;
        unsigned nulo;
    };

    TConversorDeLinhas PrepararColunas();
    const char* Valor(int AIndice) const
    {
        return reinterpret_cast<const char*>(m_linha.data()) + m_posicoes[std::size_t(AIndice)].valor;
    }
    bool Nulo(int AIndice) const;
    QString TextoDoValor(int AIndice);
    void Fechar();

    // Declared in the order they open, so the transaction closes after the
    // statement and the attachment after both.
    std::shared_ptr<TConexaoFirebird> m_conexao;
    TTransacaoFirebird m_transacao;
    Firebird::IStatement* m_comando = nullptr;
    Firebird::IMessageMetadata* m_formato = nullptr;
    Firebird::IResultSet* m_cursor = nullptr;
    std::unique_ptr<TStatusFirebird> m_status;
    std::vector<std::max_align_t> m_linha;
    std::vector<TPosicao> m_posicoes;
    QStringList m_nomes;
    TConversorDeLinhas m_conversor;
};
