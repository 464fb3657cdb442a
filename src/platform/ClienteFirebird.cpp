/*
 * Wraps the Firebird object-oriented client API for attachments, transactions, one-off commands,
 * read cursors and prepared statements with parameters, converting text between QString and
 * WIN1252 bytes at each boundary. Each object carries a TStatusFirebird: calls that may wait on
 * the server go through IdaEVolta under the attachment's bound, and Conferir turns a failed status
 * into the error type LancarErro picks. A cursor prepares a query in its own read transaction,
 * reads the column layout once, fetches rows into an aligned buffer and turns values into text at
 * once, or packs them with GuardarLinha for TConversorDeLinhas::Textos to convert later.
 * TComandoFirebird sends every parameter as a WIN1252 VARCHAR and rebuilds its message layout only
 * when a value outgrows it. A connection to a server gets a TLimiteDeEspera that is handed Cortar
 * as its callback.
 */
#include "platform/ClienteFirebird.h"
#include "platform/Erros.h"
#include "platform/FormatoBrasileiro.h"
#include "platform/Tarefas.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

// Bytes 0x80 to 0x9F. The five that WIN1252 leaves undefined read as the C1
// controls of the same value, so no byte read is lost.
constexpr char16_t Win1252DeC1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code units below 0x80, and those from 0xA0 to 0xFF, are the same byte. A unit above 0xFF found
// at index i of the table becomes byte 0x80 + i. Anything else becomes '?', including the units
// 0x80 to 0x9F themselves and any surrogate.
char ByteWin1252(char16_t AC)
{
    if (AC < 0x80 || (AC >= 0xA0 && AC <= 0xFF))
        return char(AC);
    // The undefined five are not WIN1252 characters and are not written back.
    if (AC > 0xFF)
        for (int i = 0; i < 32; ++i)
            if (Win1252DeC1[i] == AC)
                return char(0x80 + i);
    return '?';
}

// OCTETS text is bytes, not characters.
constexpr int ConjuntoOctets = 1;

// How long a writer waits for a lock. Every command commits at once, so the
// locks of others' commands last milliseconds; only a table's reservation
// (a send loop) lasts longer, and nothing may hold the connection's one
// thread until that ends.
constexpr char SegundosDeEsperaPorLock = 5;

// The transaction parameters: read committed, seeing the latest committed
// version rather than waiting for a writer.
QByteArray ParametrosDaTransacao(TTransacaoFirebird::TModo AModo)
{
    using TModo = TTransacaoFirebird::TModo;
    QByteArray tpb;
    tpb += char(isc_tpb_version3);
    // Leitura opens a read-only transaction; both write modes open it read-write.
    tpb += char(AModo == TModo::Leitura ? isc_tpb_read : isc_tpb_write);
    tpb += char(isc_tpb_read_committed);
    tpb += char(isc_tpb_rec_version);
    // EscritaSemEspera fails at once on a lock that another transaction holds, while Escrita waits
    // for it up to SegundosDeEsperaPorLock.
    if (AModo == TModo::EscritaSemEspera)
        tpb += char(isc_tpb_nowait);
    if (AModo == TModo::Escrita) {
        tpb += char(isc_tpb_wait);
        // The timeout item is followed by a one-byte length and then the seconds, so the value
        // must fit in one byte, as the char constant does.
        tpb += char(isc_tpb_lock_timeout);
        tpb += char(1);
        tpb += SegundosDeEsperaPorLock;
    }
    return tpb;
}

// The function-local static is initialized once, thread-safely, on the first call, and is then
// shared by every status, provider and metadata builder here.
Firebird::IMaster* Mestre()
{
    static Firebird::IMaster* const mestre = Firebird::fb_get_master_interface();
    return mestre;
}

// All the lines the library gives for a status vector, one per line.
QByteArray TextoDoStatus(const ISC_STATUS* AStatus)
{
    QByteArray texto;
    char linha[1024];
    const ISC_STATUS* p = AStatus;
    // fb_interpret copies one message into linha and advances p past the entries it used, so each
    // pass gives the next message until it returns 0.
    while (fb_interpret(linha, sizeof linha, &p) > 0) {
        if (!texto.isEmpty())
            texto += '\n';
        texto += linha;
    }
    return texto.trimmed();
}

// Whether the library's codes of a failure include one that fits.
template <typename Fn>
bool TemCodigo(const ISC_STATUS* AStatus, Fn&& ACabe)
{
    // Each entry is a type followed by its value. isc_arg_cstring also carries a length, so it
    // spans three slots and every other type spans two: in {isc_arg_gds, code, isc_arg_cstring,
    // length, text, isc_arg_end} p visits 0, 2 and then 5. Only isc_arg_gds entries are tested as
    // error codes.
    for (const ISC_STATUS* p = AStatus; *p != isc_arg_end; p += *p == isc_arg_cstring ? 3 : 2)
        if (*p == isc_arg_gds && ACabe(p[1]))
            return true;
    return false;
}

// Whether a failure leaves the attachment unusable.
bool ConexaoPerdida(const ISC_STATUS* AStatus)
{
    return TemCodigo(AStatus, [](ISC_STATUS ACodigo) {
        switch (ACodigo) {
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
        case isc_conn_lost:
        case isc_net_server_shutdown:
        case isc_shutdown:
        case isc_att_shutdown:
        case isc_bad_db_handle: return true;
        default: return false;
        }
    });
}

// Whether a failure is a table that another transaction reserved: the only
// lock a statement or a transaction's start may find taken this way. Rows
// written by others fail with a deadlock and an update conflict instead.
bool TabelaReservada(const ISC_STATUS* AStatus)
{
    return TemCodigo(AStatus,
                     [](ISC_STATUS ACodigo) { return ACodigo == isc_lock_conflict || ACodigo == isc_lock_timeout; });
}

// Rounds up, so a bound is never shortened: 1500 ms gives 2 seconds, 2000 ms gives 2, and 1 ms
// gives 1.
int SegundosDe(std::chrono::milliseconds ALimite)
{
    return int(std::chrono::ceil<std::chrono::seconds>(ALimite).count());
}

QString FraseSemResposta(std::chrono::milliseconds ALimite)
{
    return QStringLiteral("O servidor do banco de dados não respondeu em %1 segundos e a operação foi cancelada. "
                          "Verifique a rede entre este computador e o servidor e tente de novo.")
        .arg(SegundosDe(ALimite));
}

// Statement errors carry the names and values they quote in the
// attachment's character set. Once the attachment's bound has run out,
// every failure on it comes of the cut.
[[noreturn]] void LancarErro(const ISC_STATUS* AStatus, const TLimiteDeEspera* ALimite)
{
    const QByteArray bytes = TextoDoStatus(AStatus);
    const QString texto = DecodificarWin1252(bytes.constData(), bytes.size());
    // This test comes before ConexaoPerdida because a cut connection fails with the very network
    // codes ConexaoPerdida looks for. A lost connection is in turn tested before a reserved table.
    if (ALimite && ALimite->Esgotado())
        throw TErroBancoSemResposta(ExplicarErro(FraseSemResposta(ALimite->Limite()), texto));
    if (ConexaoPerdida(AStatus))
        throw TErroConexaoPerdida(
            ExplicarErro(QStringLiteral("A conexão com o banco de dados caiu e a operação não foi concluída. "
                                        "Verifique a rede e o servidor do banco de dados e tente de novo: o "
                                        "programa conecta outra vez."),
                         texto));
    if (TabelaReservada(AStatus))
        throw TErroTabelaReservada(texto);
    throw TErroBanco(texto);
}

} // namespace

// The library's status of one object's calls; each call starts it clean.
class TStatusFirebird {
public:
    // ALimite: the attachment's bound, null for a file opened here.
    explicit TStatusFirebird(TLimiteDeEspera* ALimite = nullptr)
        : m_status(Mestre()->getStatus()), m_wrapper(m_status), m_limite(ALimite)
    {
    }
    // The status object taken from the master belongs to this object and is disposed with it. The
    // wrapper only borrows it.
    ~TStatusFirebird() { m_status->dispose(); }
    // Copying is deleted because two copies would dispose the same status.
    TStatusFirebird(const TStatusFirebird&) = delete;
    TStatusFirebird& operator=(const TStatusFirebird&) = delete;

    // What each call that answers at once (from what the client holds) is given.
    Firebird::CheckStatusWrapper* Chamada() { return &m_wrapper; }
    // Makes a call that may wait on the server, given the status: a round
    // trip, bounded by the attachment's limit.
    template <typename Fn>
    auto IdaEVolta(Fn&& AChamada)
    {
        // The TEtapa lasts exactly as long as the call. m_limite is passed to it as it is,
        // including null.
        const TLimiteDeEspera::TEtapa etapa(m_limite);
        return AChamada(&m_wrapper);
    }
    // Falhou and Erros describe only the most recent call made through this object.
    bool Falhou() const { return m_wrapper.hasData(); }
    const ISC_STATUS* Erros() const { return m_wrapper.getErrors(); }
    // Raises what the last call failed with.
    void Conferir() const
    {
        // Returns quietly when the last call succeeded. LancarErro never returns.
        if (Falhou())
            LancarErro(Erros(), m_limite);
    }

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrapper;
    TLimiteDeEspera* const m_limite;
};

namespace {

void AdicionarAoDpb(QByteArray& ADpb, char AItem, const QByteArray& AValor, const char* ANomeDoParametro)
{
    // Each item is its tag, a one-byte length and the bytes, so a longer value is refused: a
    // 300-byte password raises TErroBanco instead of writing a wrapped length of 44.
    if (AValor.size() > 255)
        throw TErroBanco(
            QStringLiteral("O parâmetro %1 da conexão passa de 255 bytes.").arg(QLatin1String(ANomeDoParametro)));
    ADpb += AItem;
    ADpb += char(AValor.size());
    ADpb += AValor;
}

// Integer items carry a length of 4 and the value's least significant byte first, so 10 is written
// as 10, 0, 0, 0.
void AdicionarInteiroAoDpb(QByteArray& ADpb, char AItem, int AValor)
{
    const char item[] = {AItem,
                         4,
                         char(AValor & 0xFF),
                         char((AValor >> 8) & 0xFF),
                         char((AValor >> 16) & 0xFF),
                         char((AValor >> 24) & 0xFF)};
    ADpb.append(item, sizeof item);
}

QByteArray Dpb(const TDadosDeConexaoFirebird& ADados)
{
    // The buffer starts with the version tag, which the library expects as its first byte.
    QByteArray dpb(1, char(isc_dpb_version1));
    // The file's name and the texts below are UTF-8. Without this item the
    // library reads them in the system's code page, Windows' ANSI one, which
    // cannot name every folder, nor every file of a server on another system.
    AdicionarAoDpb(dpb, isc_dpb_utf8_filename, QByteArray(), "utf8_filename");
    AdicionarAoDpb(dpb, isc_dpb_user_name, ADados.Usuario.toUtf8(), "User_Name");
    AdicionarAoDpb(dpb, isc_dpb_password, ADados.Senha.toUtf8(), "Password");
    AdicionarAoDpb(dpb, isc_dpb_lc_ctype, ADados.ConjuntoDeCaracteres.toUtf8(), "CharacterSet");
    // This is the same dialect constant that every prepare and execute in this file passes.
    AdicionarInteiroAoDpb(dpb, isc_dpb_sql_dialect, SQL_DIALECT_V6);
    // The library's own bound of the connect and its handshake, in seconds;
    // once connected it waits with none.
    if (!ADados.Servidor.isEmpty())
        AdicionarInteiroAoDpb(dpb, isc_dpb_connect_timeout, SegundosDe(ADados.LimiteDeResposta));
    return dpb;
}

template <class T>
T Ler(const char* ADado)
{
    // memcpy reads a value at any byte offset of a buffer without relying on its alignment or
    // breaking aliasing rules.
    T valor;
    std::memcpy(&valor, ADado, sizeof valor);
    return valor;
}

QString TextoDeBytes(const char* ABytes, qsizetype ATamanho, int AConjunto)
{
    // OCTETS bytes map one to one onto the characters with the same code, so no byte is lost.
    // Every other character set is read as WIN1252, the only one a connection accepts.
    if (AConjunto == ConjuntoOctets)
        return QString::fromLatin1(ABytes, ATamanho);
    return DecodificarWin1252(ABytes, ATamanho);
}

QString TextoDoInteiro(qint64 AValor, short AEscala)
{
    // A negative scale counts decimal places: 12345 with scale -2 is divided by 10^2, and 123.45
    // goes to FormatarNumero.
    if (AEscala == 0)
        return QString::number(AValor);
    return FormatarNumero(double(AValor) / std::pow(10.0, -AEscala));
}

QDate DataDe(ISC_DATE AData)
{
    std::tm tm{};
    isc_decode_sql_date(&AData, &tm);
    // std::tm counts years from 1900 and months from 0, hence the +1900 and the +1.
    return QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The engine keeps times in tenths of a millisecond.
QTime HoraDe(ISC_TIME AHora)
{
    std::tm tm{};
    isc_decode_sql_time(&AHora, &tm);
    // The remainder by ISC_TIME_SECONDS_PRECISION is the fraction of a second in those tenths.
    // Dividing it by 10 gives milliseconds, so 1234 becomes 123 ms and the last digit is dropped.
    return QTime(tm.tm_hour, tm.tm_min, tm.tm_sec, int(AHora % ISC_TIME_SECONDS_PRECISION) / 10);
}

// Reads one blob by its id within a given transaction, under the connection's bound. Each object
// serves one read.
class TBlob {
public:
    // If the open fails, Conferir throws from the constructor, so the destructor never runs on a
    // null m_blob.
    TBlob(const TConexaoFirebird& ABanco, Firebird::ITransaction* ATransacao, ISC_QUAD AId) : m_status(ABanco.Limite())
    {
        m_blob = m_status.IdaEVolta([&](auto* AStatus) {
            return ABanco.Interface()->openBlob(AStatus, ATransacao, &AId, 0, nullptr);
        });
        m_status.Conferir();
    }
    ~TBlob()
    {
        // A successful close also releases the interface. Only when close fails must release be
        // called to free it.
        m_status.IdaEVolta([&](auto* AStatus) { m_blob->close(AStatus); });
        if (m_status.Falhou())
            m_blob->release();
    }
    TBlob(const TBlob&) = delete;
    TBlob& operator=(const TBlob&) = delete;

    QByteArray Ler()
    {
        QByteArray bytes;
        // Segments are read into a 32 KiB buffer on the stack. A longer segment arrives over
        // several calls, each one appended.
        char segmento[32768];
        for (;;) {
            unsigned lido = 0;
            const int r = m_status.IdaEVolta([&](auto* AStatus) {
                return m_blob->getSegment(AStatus, sizeof segmento, segmento, &lido);
            });
            // SEGMENT: the segment goes on past the buffer.
            if (r == Firebird::IStatus::RESULT_NO_DATA)
                return bytes;
            // Any other result is a failure, and Conferir throws with it.
            if (r != Firebird::IStatus::RESULT_OK && r != Firebird::IStatus::RESULT_SEGMENT)
                m_status.Conferir();
            // Both RESULT_OK and RESULT_SEGMENT leave lido bytes to keep.
            bytes.append(segmento, lido);
        }
    }

private:
    TStatusFirebird m_status;
    Firebird::IBlob* m_blob = nullptr;
};

} // namespace

QByteArray CodificarWin1252(QStringView ATexto)
{
    QByteArray bytes;
    // Each character yields one byte, so this reserve is exact for text without surrogate pairs.
    bytes.reserve(ATexto.size());
    for (qsizetype i = 0; i < ATexto.size(); ++i) {
        const QChar c = ATexto[i];
        // A character beyond the 16-bit range is one '?', not two.
        if (c.isHighSurrogate() && i + 1 < ATexto.size() && ATexto[i + 1].isLowSurrogate())
            ++i;
        // After the low half is skipped, the high surrogate alone reaches ByteWin1252, which turns
        // it into '?'.
        bytes += ByteWin1252(c.unicode());
    }
    return bytes;
}

// Lists each code point that encodes to '?', once each, in the order first met. A real '?' is left
// out because it also encodes to '?'.
QStringList CaracteresForaDoWin1252(QStringView ATexto)
{
    QStringList fora;
    // toUcs4 makes a surrogate pair a single entry, so a character beyond 16 bits is listed whole.
    for (const char32_t c : ATexto.toUcs4()) {
        const QString caractere = QString::fromUcs4(&c, 1);
        if (c != U'?' && CodificarWin1252(caractere) == "?" && !fora.contains(caractere))
            fora << caractere;
    }
    return fora;
}

// Each byte yields exactly one UTF-16 unit, so the string is sized up front and filled in place.
// Bytes outside 0x80 to 0x9F keep their value, as in Latin-1.
QString DecodificarWin1252(const char* ABytes, qsizetype ATamanho)
{
    QString texto(ATamanho, Qt::Uninitialized);
    QChar* saida = texto.data();
    for (qsizetype i = 0; i < ATamanho; ++i) {
        const auto b = static_cast<unsigned char>(ABytes[i]);
        saida[i] = (b >= 0x80 && b < 0xA0) ? QChar(Win1252DeC1[b - 0x80]) : QChar(b);
    }
    return texto;
}

// With no server, the file name is used alone. Otherwise Servidor "srv", Porta "3050" and Banco
// "/dados/x.fdb" give "srv/3050:/dados/x.fdb", and without a port they give "srv:/dados/x.fdb".
QString TextoDeConexao(const TDadosDeConexaoFirebird& ADados)
{
    if (ADados.Servidor.isEmpty())
        return ADados.Banco;
    const QString servidor = ADados.Porta.isEmpty() ? ADados.Servidor
                                                    : ADados.Servidor + QLatin1Char('/') + ADados.Porta;
    return servidor + QLatin1Char(':') + ADados.Banco;
}

// The bound comes from the connection, so the start, commit and rollback below are all bounded by
// it.
TTransacaoFirebird::TTransacaoFirebird(TConexaoFirebird& ABanco, TModo AModo) : m_modo(AModo), m_limite(ABanco.Limite())
{
    Iniciar(ABanco.Interface(), ParametrosDaTransacao(AModo));
}

TTransacaoFirebird::TTransacaoFirebird(TConexaoFirebird& ABanco, const QString& ATabela)
    : m_modo(TModo::EscritaSemEspera), m_limite(ABanco.Limite())
{
    // Unquoted names are kept in upper case; none is longer than 63 bytes.
    const QByteArray tabela = CodificarWin1252(ATabela.toUpper());
    QByteArray tpb = ParametrosDaTransacao(m_modo);
    // After isc_tpb_lock_write comes the name with a one-byte length ("clientes" goes as CLIENTES,
    // 8 bytes), and then a protected reservation. Because the mode is EscritaSemEspera, a table
    // another transaction has already reserved makes the start fail at once, which LancarErro
    // reports as TErroTabelaReservada.
    tpb += char(isc_tpb_lock_write);
    tpb += char(tabela.size());
    tpb += tabela;
    tpb += char(isc_tpb_protected);
    Iniciar(ABanco.Interface(), tpb);
}

// If the start fails, Conferir throws out of the constructor, so no destructor runs for a
// transaction that never began.
void TTransacaoFirebird::Iniciar(Firebird::IAttachment* ABanco, const QByteArray& AParametros)
{
    TStatusFirebird status(m_limite);
    m_transacao = status.IdaEVolta([&](auto* AStatus) {
        return ABanco->startTransaction(AStatus, unsigned(AParametros.size()),
                                        reinterpret_cast<const unsigned char*>(AParametros.constData()));
    });
    status.Conferir();
}

// A null m_transacao means Confirmar has already committed it. A read transaction changed nothing
// and is committed. A write transaction that reaches this point was never confirmed, so it is
// rolled back, undoing the commands sent in it.
TTransacaoFirebird::~TTransacaoFirebird()
{
    if (!m_transacao)
        return;
    TStatusFirebird status(m_limite);
    if (m_modo == TModo::Leitura) {
        status.IdaEVolta([&](auto* AStatus) { m_transacao->commit(AStatus); });
        if (!status.Falhou())
            return;
    }
    // Also what a failed commit leaves.
    status.IdaEVolta([&](auto* AStatus) { m_transacao->rollback(AStatus); });
    // A successful rollback releases the interface; after a failed one, only release is left to
    // free it.
    if (status.Falhou())
        m_transacao->release();
}

// A successful commit releases the interface, so the pointer is cleared to keep the destructor
// from using it. If the commit throws, the pointer stays set and the destructor rolls back.
void TTransacaoFirebird::Confirmar()
{
    TStatusFirebird status(m_limite);
    status.IdaEVolta([&](auto* AStatus) { m_transacao->commit(AStatus); });
    status.Conferir();
    m_transacao = nullptr;
}

// Commits the work so far but keeps the same transaction open. m_transacao stays set, so the
// destructor still has to end it.
void TTransacaoFirebird::ConfirmarMantendo()
{
    TStatusFirebird status(m_limite);
    status.IdaEVolta([&](auto* AStatus) { m_transacao->commitRetaining(AStatus); });
    status.Conferir();
}

TConexaoFirebird::TConexaoFirebird(const TDadosDeConexaoFirebird& ADados)
{
    // The only text codec here is WIN1252's.
    if (ADados.ConjuntoDeCaracteres.compare(QLatin1String("WIN1252"), Qt::CaseInsensitive) != 0)
        throw TErroBanco(QStringLiteral("O conjunto de caracteres \"%1\" não é aceito: a conexão usa WIN1252.")
                             .arg(ADados.ConjuntoDeCaracteres));
    const QByteArray dpb = Dpb(ADados);
    const QByteArray conexao = TextoDeConexao(ADados).toUtf8();
    Firebird::IProvider* provedor = Mestre()->getDispatcher();
    // No bound exists yet, so the attach uses a plain status and relies on the connect timeout
    // placed in the DPB.
    TStatusFirebird status;
    // The attach is timed so that a failure can be traced to the library's own bound: with a 1500
    // ms limit, a failure after 2 s or more is reported as no answer.
    const auto inicio = std::chrono::steady_clock::now();
    m_banco = provedor->attachDatabase(status.Chamada(), conexao.constData(), unsigned(dpb.size()),
                                       reinterpret_cast<const unsigned char*>(dpb.constData()));
    // The dispatcher is needed only for the attach and is released whether or not the attach
    // succeeded.
    provedor->release();
    if (status.Falhou()) {
        // What the library says here quotes the path as it was given.
        QString texto = QFile::decodeName(TextoDoStatus(status.Erros()));
        // Failed only once its own bound ran out: no answer at all.
        if (!ADados.Servidor.isEmpty() &&
            std::chrono::steady_clock::now() - inicio >= std::chrono::seconds(SegundosDe(ADados.LimiteDeResposta)))
            throw TErroBancoSemResposta(ExplicarErro(FraseSemResposta(ADados.LimiteDeResposta), texto));
        if (TemCodigo(status.Erros(), [](ISC_STATUS ACodigo) { return ACodigo == isc_already_opened; }))
            throw TErroBanco(ExplicarErro(
                QStringLiteral("O banco de dados \"%1\" já está aberto por outro programa neste computador: outra "
                               "cópia deste programa ou o servidor Firebird. Feche a outra cópia; se o banco é "
                               "servido pelo Firebird, configure a conexão como \"Cliente / Rede Interna\".")
                    .arg(ADados.Banco),
                texto));
        // An empty status text still yields a readable reason.
        if (texto.isEmpty())
            texto = QStringLiteral("o arquivo pode estar em uso por outro programa");
        throw TErroBanco(QStringLiteral("Não foi possível abrir o banco de dados \"%1\": %2").arg(ADados.Banco, texto));
    }
    // Only a connection to a server gets a TLimiteDeEspera, with Cortar as its callback. For a
    // file opened here, m_limite stays empty.
    if (!ADados.Servidor.isEmpty())
        m_limite = std::make_unique<TLimiteDeEspera>(ADados.LimiteDeResposta, [this] { Cortar(); });
}

// A successful detach releases the attachment; after a failed one, only release is left to free
// it.
TConexaoFirebird::~TConexaoFirebird()
{
    TStatusFirebird status(Limite());
    status.IdaEVolta([&](auto* AStatus) { m_banco->detach(AStatus); });
    if (status.Falhou())
        m_banco->release();
}

void TConexaoFirebird::Cortar()
{
    // Closes the client's end of the connection: the call waiting on it
    // returns at once with a network error, and so does every later one.
    TStatusFirebird status;
    // The status has no bound, so the cancel itself is not timed.
    m_banco->cancelOperation(status.Chamada(), fb_cancel_abort);
}

// If a command throws, Confirmar is skipped and the transaction's destructor ends it: it is rolled
// back in a write mode and committed in Leitura.
void TConexaoFirebird::Executar(const QStringList& AComandos, TTransacaoFirebird::TModo AModo)
{
    TTransacaoFirebird transacao(*this, AModo);
    ExecutarEm(transacao, AComandos);
    transacao.Confirmar();
}

// Commands run in list order, each sent as WIN1252. The first failure throws and leaves the
// earlier commands inside ATransacao, for its owner to confirm or undo.
void TConexaoFirebird::ExecutarEm(TTransacaoFirebird& ATransacao, const QStringList& AComandos)
{
    TStatusFirebird status(Limite());
    for (const QString& sql : AComandos) {
        status.IdaEVolta([&](auto* AStatus) {
            m_banco->execute(AStatus, ATransacao.Interface(), 0, CodificarWin1252(sql).constData(), SQL_DIALECT_V6,
                             nullptr, nullptr, nullptr, nullptr);
        });
        status.Conferir();
    }
}

// A ping is one bounded round trip. A dead connection raises TErroConexaoPerdida, or
// TErroBancoSemResposta if the bound has run out.
void TConexaoFirebird::Verificar()
{
    TStatusFirebird status(Limite());
    status.IdaEVolta([&](auto* AStatus) { m_banco->ping(AStatus); });
    status.Conferir();
}

// The cursor keeps its read transaction for its whole life. The statement is prepared with its
// output metadata fetched in the same answer, the layout goes into m_conversor, and the cursor is
// opened with that layout.
TCursorFirebird::TCursorFirebird(std::shared_ptr<TConexaoFirebird> AConexao, const QString& ASql)
    : m_conexao(std::move(AConexao)), m_transacao(*m_conexao, TTransacaoFirebird::TModo::Leitura),
      m_status(std::make_unique<TStatusFirebird>(m_conexao->Limite())), m_conversor({})
{
    TStatusFirebird& status = *m_status;
    try {
        m_comando = status.IdaEVolta([&](auto* AStatus) {
            return m_conexao->Interface()->prepare(AStatus, m_transacao.Interface(), 0,
                                                   CodificarWin1252(ASql).constData(), SQL_DIALECT_V6,
                                                   Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        });
        status.Conferir();
        // PREPARE_PREFETCH_METADATA has already brought this description, so it is asked through
        // Chamada and needs no round trip.
        m_formato = m_comando->getOutputMetadata(status.Chamada());
        status.Conferir();
        m_conversor = PrepararColunas();
        m_cursor = status.IdaEVolta([&](auto* AStatus) {
            return m_comando->openCursor(AStatus, m_transacao.Interface(), nullptr, nullptr, m_formato, 0);
        });
        status.Conferir();
    } catch (...) {
        Fechar();
        throw;
    }
}

TCursorFirebird::~TCursorFirebird()
{
    Fechar();
}

// Closes in the reverse order of opening: the cursor, then the layout, then the statement. Each
// pointer is cleared, so calling this again does nothing.
void TCursorFirebird::Fechar()
{
    TStatusFirebird& status = *m_status;
    if (m_cursor) {
        status.IdaEVolta([&](auto* AStatus) { m_cursor->close(AStatus); });
        if (status.Falhou())
            m_cursor->release();
        m_cursor = nullptr;
    }
    if (m_formato) {
        // Metadata has no close; release is all it needs.
        m_formato->release();
        m_formato = nullptr;
    }
    if (m_comando) {
        status.IdaEVolta([&](auto* AStatus) { m_comando->free(AStatus); });
        if (status.Falhou())
            m_comando->release();
        m_comando = nullptr;
    }
}

// Decides each column's form, refusing the types the system does not read,
// and makes room for a row.
TConversorDeLinhas TCursorFirebird::PrepararColunas()
{
    using TForma = TConversorDeLinhas::TForma;
    TStatusFirebird& status = *m_status;
    const unsigned quantas = m_formato->getCount(status.Chamada());
    status.Conferir();
    std::vector<TConversorDeLinhas::TColuna> colunas;
    for (unsigned i = 0; i < quantas; ++i) {
        const char* apelido = m_formato->getAlias(status.Chamada(), i);
        status.Conferir();
        const QString nome = DecodificarWin1252(apelido, qsizetype(std::strlen(apelido)));
        // The low bit of a type only marks a nullable column. Clearing it lets one case cover both
        // forms.
        const unsigned tipo = m_formato->getType(status.Chamada(), i) & ~1u;
        const int subtipo = m_formato->getSubType(status.Chamada(), i);
        // Only the low byte of the character set id names the set; the high byte is the collation.
        TConversorDeLinhas::TColuna coluna{TForma::TextoFixo, short(m_formato->getScale(status.Chamada(), i)),
                                           int(m_formato->getCharSet(status.Chamada(), i) & 0xFF),
                                           short(m_formato->getLength(status.Chamada(), i))};
        // These are the offsets of the value and of its null indicator inside the row buffer,
        // where Nulo and Valor read them after each fetch.
        m_posicoes.push_back({m_formato->getOffset(status.Chamada(), i),
                              m_formato->getNullOffset(status.Chamada(), i)});
        status.Conferir();
        switch (tipo) {
        case SQL_TEXT: coluna.forma = TForma::TextoFixo; break;
        case SQL_VARYING: coluna.forma = TForma::TextoVariavel; break;
        case SQL_SHORT: coluna.forma = TForma::Inteiro16; break;
        case SQL_LONG: coluna.forma = TForma::Inteiro32; break;
        case SQL_INT64: coluna.forma = TForma::Inteiro64; break;
        case SQL_FLOAT: coluna.forma = TForma::Real32; break;
        case SQL_DOUBLE: coluna.forma = TForma::Real64; break;
        case SQL_TYPE_DATE: coluna.forma = TForma::Data; break;
        case SQL_TYPE_TIME: coluna.forma = TForma::Hora; break;
        case SQL_TIMESTAMP: coluna.forma = TForma::DataHora; break;
        case SQL_BOOLEAN: coluna.forma = TForma::Logico; break;
        // The engine gives a text blob already in the attachment's
        // character set.
        case SQL_BLOB: coluna.forma = subtipo == isc_blob_text ? TForma::BlobDeTexto : TForma::BlobBinario; break;
        // Any other type refuses the whole query before the cursor opens, naming the column and
        // the engine's type number.
        default:
            throw TErroBanco(QStringLiteral("A coluna \"%1\" é de um tipo que o sistema não lê (tipo %2 do Firebird).")
                                 .arg(nome)
                                 .arg(tipo));
        }
        colunas.push_back(coluna);
        m_nomes.append(nome);
    }
    const unsigned tamanho = m_formato->getMessageLength(status.Chamada());
    status.Conferir();
    // The buffer is sized in std::max_align_t units so that it suits any column's alignment, and
    // dividing then adding one rounds up: with a 16-byte unit, a 40-byte message takes 3 units, or
    // 48 bytes.
    m_linha.assign(tamanho / sizeof(std::max_align_t) + 1, std::max_align_t{});
    return TConversorDeLinhas(std::move(colunas));
}

// At the end it returns false and leaves ALinha untouched. Otherwise it replaces ALinha with one
// text per column, reading any blob through the connection as it comes.
bool TCursorFirebird::Proxima(QStringList& ALinha)
{
    if (!Buscar())
        return false;
    ALinha = QStringList();
    ALinha.reserve(qsizetype(m_conversor.Colunas().size()));
    for (int i = 0; i < int(m_conversor.Colunas().size()); ++i)
        ALinha.append(TextoDoValor(i));
    return true;
}

bool TCursorFirebird::Buscar()
{
    // Any result other than RESULT_NO_DATA goes to Conferir, which throws only if the fetch
    // failed.
    const int r = m_status->IdaEVolta([&](auto* AStatus) { return m_cursor->fetchNext(AStatus, m_linha.data()); });
    if (r == Firebird::IStatus::RESULT_NO_DATA)
        return false;
    m_status->Conferir();
    return true;
}

// The null indicator is a short at the column's null offset, and any nonzero value means null.
bool TCursorFirebird::Nulo(int AIndice) const
{
    return Ler<short>(reinterpret_cast<const char*>(m_linha.data()) + m_posicoes[std::size_t(AIndice)].nulo) != 0;
}

// Only what a value holds is kept: most texts are far shorter than their
// columns, and many values are null.
void TCursorFirebird::GuardarLinha(TLinhasGuardadas& ALinhas) const
{
    using TForma = TConversorDeLinhas::TForma;
    // Each column appends one flag byte, 1 when null, and then its bytes when it is not null: a
    // VARCHAR holding "abc" adds 1 + 2 + 3 = 6 bytes, and a null adds 1. Textos reads this same
    // layout back, so the two must change together.
    const std::vector<TConversorDeLinhas::TColuna>& colunas = m_conversor.Colunas();
    for (int i = 0; i < int(colunas.size()); ++i) {
        const bool nulo = Nulo(i);
        ALinhas.Bytes += char(nulo);
        if (nulo)
            continue;
        const char* dado = Valor(i);
        const TConversorDeLinhas::TColuna& coluna = colunas[std::size_t(i)];
        const qsizetype tamanho = coluna.forma == TForma::TextoVariavel
                                      ? qsizetype(sizeof(short)) + Ler<unsigned short>(dado)
                                      : qsizetype(coluna.tamanho);
        ALinhas.Bytes.append(dado, tamanho);
    }
    // Quantas tells Textos how many rows the bytes hold.
    ++ALinhas.Quantas;
}

// A null comes back as a null QString, the same as Textos gives. A blob's value is only an id,
// read here through a TBlob in the cursor's own transaction.
QString TCursorFirebird::TextoDoValor(int AIndice)
{
    using TForma = TConversorDeLinhas::TForma;
    if (Nulo(AIndice))
        return {};
    const TConversorDeLinhas::TColuna& coluna = m_conversor.Colunas()[std::size_t(AIndice)];
    if (coluna.forma != TForma::BlobDeTexto && coluna.forma != TForma::BlobBinario)
        return m_conversor.TextoDoValor(coluna, Valor(AIndice));
    const QByteArray bytes = TBlob(*m_conexao, m_transacao.Interface(), Ler<ISC_QUAD>(Valor(AIndice))).Ler();
    // A binary blob is kept byte for byte, each byte as the Latin-1 character with the same code.
    return coluna.forma == TForma::BlobDeTexto ? TextoDeBytes(bytes.constData(), bytes.size(), coluna.conjunto)
                                               : QString::fromLatin1(bytes);
}

// True when no column is a blob, so rows saved with GuardarLinha can be turned into text by Textos
// without the connection. An empty column list also gives true.
bool TConversorDeLinhas::ConverteSozinho() const
{
    return std::none_of(m_colunas.cbegin(), m_colunas.cend(), [](const TColuna& AC) {
        return AC.forma == TForma::BlobDeTexto || AC.forma == TForma::BlobBinario;
    });
}

// dado walks the saved bytes in step with GuardarLinha: the flag byte, then, for a value, two plus
// the stored length for a VARCHAR, or the column's length for any other form.
QList<QStringList> TConversorDeLinhas::Textos(const TLinhasGuardadas& ALinhas) const
{
    QList<QStringList> textos;
    textos.reserve(ALinhas.Quantas);
    const char* dado = ALinhas.Bytes.constData();
    for (qsizetype n = 0; n < ALinhas.Quantas; ++n) {
        QStringList linha;
        linha.reserve(qsizetype(m_colunas.size()));
        for (const TColuna& coluna : m_colunas) {
            // A nonzero flag is a null: an empty QString is added and no value bytes follow.
            if (*dado++) {
                linha.append(QString());
                continue;
            }
            linha.append(TextoDoValor(coluna, dado));
            dado += coluna.forma == TForma::TextoVariavel ? qsizetype(sizeof(short)) + Ler<unsigned short>(dado)
                                                          : qsizetype(coluna.tamanho);
        }
        textos.append(std::move(linha));
    }
    return textos;
}

QString TConversorDeLinhas::TextoDoValor(const TColuna& AColuna, const char* ADado) const
{
    switch (AColuna.forma) {
    case TForma::TextoFixo: {
        // The engine pads CHAR(n) with blanks; the ERP's fixed-width
        // columns read without them. OCTETS pads with zero bytes, kept.
        qsizetype tamanho = AColuna.tamanho;
        // A CHAR(4) holding "AB" and two blanks comes back as "AB"; all-blank text comes back
        // empty.
        if (AColuna.conjunto != ConjuntoOctets)
            while (tamanho > 0 && ADado[tamanho - 1] == ' ')
                --tamanho;
        return TextoDeBytes(ADado, tamanho, AColuna.conjunto);
    }
    case TForma::TextoVariavel:
        // The first two bytes hold the length actually used, and the text starts after them.
        return TextoDeBytes(ADado + sizeof(short), Ler<unsigned short>(ADado), AColuna.conjunto);
    case TForma::Inteiro16: return TextoDoInteiro(Ler<ISC_SHORT>(ADado), AColuna.escala);
    case TForma::Inteiro32: return TextoDoInteiro(Ler<ISC_LONG>(ADado), AColuna.escala);
    case TForma::Inteiro64: return TextoDoInteiro(Ler<ISC_INT64>(ADado), AColuna.escala);
    case TForma::Real32: return FormatarNumero(Ler<float>(ADado));
    case TForma::Real64: return FormatarNumero(Ler<double>(ADado));
    case TForma::Data: return FormatarData(DataDe(Ler<ISC_DATE>(ADado)));
    case TForma::Hora: return HoraDe(Ler<ISC_TIME>(ADado)).toString(QStringLiteral("hh:mm:ss"));
    case TForma::DataHora: {
        const auto momento = Ler<ISC_TIMESTAMP>(ADado);
        // A wall-clock value: UTC has no daylight-saving gap to shift it.
        return FormatarDataHora(QDateTime(DataDe(momento.timestamp_date), HoraDe(momento.timestamp_time), Qt::UTC));
    }
    // BOOLEAN is one byte, and any nonzero value reads as true.
    case TForma::Logico: return *ADado ? QStringLiteral("true") : QStringLiteral("false");
    case TForma::BlobDeTexto:
    case TForma::BlobBinario: break;
    }
    // Only the blob forms leave the switch. Their value is an id that only the connection can
    // read.
    throw TErroBanco(QStringLiteral("O texto de um BLOB só se lê pela conexão."));
}

namespace {

// The engine's number for WIN1252, the attachment's character set.
constexpr unsigned ConjuntoWin1252 = 53;
// The longest VARCHAR the engine takes.
constexpr unsigned MaiorTexto = 32765;

} // namespace

// The prepared statement is kept, while its input metadata is used only to count the parameters.
// The read transaction commits when the constructor returns, and Executar then runs the statement
// in whichever transaction it is given.
TComandoFirebird::TComandoFirebird(std::shared_ptr<TConexaoFirebird> AConexao, const QString& ASql)
    : m_conexao(std::move(AConexao)), m_status(std::make_unique<TStatusFirebird>(m_conexao->Limite()))
{
    TStatusFirebird& status = *m_status;
    // The statement outlives the transaction it was prepared in.
    TTransacaoFirebird transacao(*m_conexao, TTransacaoFirebird::TModo::Leitura);
    // The parameters' description comes with the answer to the prepare:
    // asked for later, it would be a round trip of its own, unbounded.
    m_comando = status.IdaEVolta([&](auto* AStatus) {
        return m_conexao->Interface()->prepare(AStatus, transacao.Interface(), 0, CodificarWin1252(ASql).constData(),
                                               SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_INPUT_PARAMETERS);
    });
    status.Conferir();
    try {
        Firebird::IMessageMetadata* entrada = m_comando->getInputMetadata(status.Chamada());
        status.Conferir();
        m_parametros = entrada->getCount(status.Chamada());
        // The metadata is released before Conferir can throw, so a failed getCount does not keep
        // it.
        entrada->release();
        status.Conferir();
    } catch (...) {
        // A throwing constructor runs no destructor, so the prepared statement is freed here.
        Liberar();
        throw;
    }
    // Capacities start at zero and m_formato starts null, so the first Executar always builds a
    // layout, even for a statement with no parameters.
    m_capacidades.assign(m_parametros, 0);
}

// Releases the current layout, if one was built, and then frees the statement.
TComandoFirebird::~TComandoFirebird()
{
    if (m_formato)
        m_formato->release();
    Liberar();
}

// A successful free also releases the statement; after a failed one, only release is left.
void TComandoFirebird::Liberar()
{
    TStatusFirebird status(m_conexao->Limite());
    status.IdaEVolta([&](auto* AStatus) { m_comando->free(AStatus); });
    if (status.Falhou())
        m_comando->release();
}

void TComandoFirebird::Dimensionar(const std::vector<QByteArray>& AValores)
{
    // Every value is checked against MaiorTexto before any layout is built, so an oversized value
    // throws and leaves the old layout in place.
    bool cabe = m_formato != nullptr;
    for (unsigned i = 0; i < m_parametros; ++i) {
        const auto tamanho = unsigned(AValores[i].size());
        if (tamanho > MaiorTexto)
            throw TErroBanco(QStringLiteral("Um valor de %1 bytes passa do maior texto que o banco aceita (%2 bytes).")
                                 .arg(tamanho)
                                 .arg(MaiorTexto));
        cabe = cabe && tamanho <= m_capacidades[i];
    }
    if (cabe)
        return;
    // Room to grow, so that the layout is seldom made again.
    std::vector<unsigned> capacidades = m_capacidades;
    for (unsigned i = 0; i < m_parametros; ++i)
        if (unsigned(AValores[i].size()) > capacidades[i])
            capacidades[i] = std::min(MaiorTexto, std::max({unsigned(AValores[i].size()), 2 * capacidades[i], 32u}));
    Formatar(std::move(capacidades));
}

// Builds a message in which every parameter is a WIN1252 VARCHAR of its capacity, then reads back
// where the library placed each value and its null indicator.
void TComandoFirebird::Formatar(std::vector<unsigned> ACapacidades)
{
    TStatusFirebird& status = *m_status;
    Firebird::IMetadataBuilder* construtor = Mestre()->getMetadataBuilder(status.Chamada(), m_parametros);
    status.Conferir();
    // Each builder call runs only while nothing has failed, so the first failure stops the rest
    // and keeps its status for Conferir.
    for (unsigned i = 0; i < m_parametros && !status.Falhou(); ++i) {
        construtor->setType(status.Chamada(), i, SQL_VARYING);
        if (!status.Falhou())
            construtor->setLength(status.Chamada(), i, ACapacidades[i]);
        if (!status.Falhou())
            construtor->setCharSet(status.Chamada(), i, ConjuntoWin1252);
    }
    Firebird::IMessageMetadata* formato = status.Falhou() ? nullptr : construtor->getMetadata(status.Chamada());
    // The builder is released before Conferir can throw, whether or not it produced a layout.
    construtor->release();
    status.Conferir();
    std::vector<std::pair<unsigned, unsigned>> posicoes;
    for (unsigned i = 0; i < m_parametros && !status.Falhou(); ++i) {
        const unsigned valor = formato->getOffset(status.Chamada(), i);
        if (!status.Falhou())
            posicoes.emplace_back(valor, formato->getNullOffset(status.Chamada(), i));
    }
    const unsigned tamanho = status.Falhou() ? 0 : formato->getMessageLength(status.Chamada());
    // On a failure the new layout is dropped and the throw leaves m_formato, m_capacidades,
    // m_posicoes and m_mensagem as they were.
    if (status.Falhou()) {
        formato->release();
        status.Conferir();
    }
    // Only a whole new layout replaces the old one.
    if (m_formato)
        m_formato->release();
    m_formato = formato;
    m_capacidades = std::move(ACapacidades);
    m_posicoes = std::move(posicoes);
    // The message buffer is rounded up to whole std::max_align_t units, the same way as a cursor's
    // row.
    m_mensagem.assign(tamanho / sizeof(std::max_align_t) + 1, std::max_align_t{});
}

void TComandoFirebird::Executar(TTransacaoFirebird& ATransacao, const QStringList& AValores)
{
    // The number of values must match the statement's parameter count exactly; nothing is sent
    // otherwise.
    if (unsigned(AValores.size()) != m_parametros)
        throw TErroBanco(
            QStringLiteral("O comando tem %1 parâmetros e recebeu %2 valores.").arg(m_parametros).arg(AValores.size()));
    std::vector<QByteArray> valores;
    valores.reserve(m_parametros);
    for (const QString& valor : AValores)
        valores.push_back(CodificarWin1252(valor));
    Dimensionar(valores);
    TStatusFirebird& status = *m_status;
    auto* mensagem = reinterpret_cast<char*>(m_mensagem.data());
    // Each value is written as a VARCHAR, its two-byte length followed by its bytes: "abc" puts 3
    // at the value's offset and the three bytes after it.
    for (unsigned i = 0; i < m_parametros; ++i) {
        const auto [valor, nulo] = m_posicoes[i];
        // Dimensionar has already held each size to MaiorTexto, so it fits the unsigned short
        // length.
        const auto tamanho = static_cast<unsigned short>(valores[i].size());
        std::memcpy(mensagem + valor, &tamanho, sizeof tamanho);
        std::memcpy(mensagem + valor + sizeof tamanho, valores[i].constData(), tamanho);
        // Every parameter is marked not null, so an empty QString is sent as empty text, never as
        // NULL.
        const short naoNulo = 0;
        std::memcpy(mensagem + nulo, &naoNulo, sizeof naoNulo);
    }
    status.IdaEVolta([&](auto* AStatus) {
        m_comando->execute(AStatus, ATransacao.Interface(), m_formato, mensagem, nullptr, nullptr);
    });
    status.Conferir();
}
