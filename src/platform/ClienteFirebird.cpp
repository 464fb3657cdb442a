#include "platform/ClienteFirebird.h"
#include "platform/Erros.h"
#include "platform/FormatoBrasileiro.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

// Bytes 0x80 to 0x9F. The five that WIN1252 leaves undefined read as the C1
// controls of the same value, so no byte read is lost.
constexpr char16_t Win1252DeC1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ByteWin1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The undefined five are not WIN1252 characters and are not written back.
    if (c > 0xFF)
        for (int i = 0; i < 32; ++i)
            if (Win1252DeC1[i] == c)
                return char(0x80 + i);
    return '?';
}

// OCTETS text is bytes, not characters.
constexpr int ConjuntoOctets = 1;

// The transaction parameters: read committed, seeing the latest committed
// version rather than waiting for a writer; writers wait for each other.
constexpr char TpbLeitura[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
constexpr char TpbEscrita[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_wait};

// Room for the columns of most statements in the first description.
constexpr short ColunasDaPrimeiraDescricao = 32;

// All the lines the library gives for a status vector, one per line.
QByteArray TextoDoStatus(const ISC_STATUS* status)
{
    QByteArray texto;
    char linha[1024];
    const ISC_STATUS* p = status;
    while (fb_interpret(linha, sizeof linha, &p) > 0) {
        if (!texto.isEmpty())
            texto += '\n';
        texto += linha;
    }
    return texto.trimmed();
}

// Statement errors carry the names and values they quote in the
// attachment's character set.
[[noreturn]] void LancarErro(const ISC_STATUS* status)
{
    const QByteArray texto = TextoDoStatus(status);
    throw ErroBanco(DecodificarWin1252(texto.constData(), texto.size()));
}

void AdicionarAoDpb(QByteArray& dpb, char item, const QByteArray& valor, const char* nomeDoParametro)
{
    if (valor.size() > 255)
        throw ErroBanco(QStringLiteral("O parâmetro %1 da conexão passa de 255 bytes.")
                            .arg(QLatin1String(nomeDoParametro)));
    dpb += item;
    dpb += char(valor.size());
    dpb += valor;
}

QByteArray Dpb(const TDadosDeConexaoFirebird& dados)
{
    QByteArray dpb(1, char(isc_dpb_version1));
    AdicionarAoDpb(dpb, isc_dpb_user_name, dados.Usuario.toUtf8(), "User_Name");
    AdicionarAoDpb(dpb, isc_dpb_password, dados.Senha.toUtf8(), "Password");
    AdicionarAoDpb(dpb, isc_dpb_lc_ctype, dados.ConjuntoDeCaracteres.toUtf8(), "CharacterSet");
    const char dialeto[] = {isc_dpb_sql_dialect, 4, SQL_DIALECT_V6, 0, 0, 0};
    dpb.append(dialeto, sizeof dialeto);
    return dpb;
}

template <class T>
T Ler(const char* dado)
{
    T valor;
    std::memcpy(&valor, dado, sizeof valor);
    return valor;
}

QString TextoDeBytes(const char* bytes, qsizetype tamanho, int conjunto)
{
    if (conjunto == ConjuntoOctets)
        return QString::fromLatin1(bytes, tamanho);
    return DecodificarWin1252(bytes, tamanho);
}

QString TextoDoInteiro(qint64 valor, short escala)
{
    if (escala == 0)
        return QString::number(valor);
    return FormatarNumero(double(valor) / std::pow(10.0, -escala));
}

QDate DataDe(ISC_DATE data)
{
    std::tm tm{};
    isc_decode_sql_date(&data, &tm);
    return QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The engine keeps times in tenths of a millisecond.
QTime HoraDe(ISC_TIME hora)
{
    std::tm tm{};
    isc_decode_sql_time(&hora, &tm);
    return QTime(tm.tm_hour, tm.tm_min, tm.tm_sec, int(hora % ISC_TIME_SECONDS_PRECISION) / 10);
}

class TBlob {
public:
    TBlob(isc_db_handle& banco, isc_tr_handle& transacao, ISC_QUAD id)
    {
        ISC_STATUS_ARRAY status;
        if (isc_open_blob2(status, &banco, &transacao, &m_handle, &id, 0, nullptr))
            LancarErro(status);
    }
    ~TBlob()
    {
        ISC_STATUS_ARRAY status;
        isc_close_blob(status, &m_handle);
    }
    TBlob(const TBlob&) = delete;
    TBlob& operator=(const TBlob&) = delete;

    QByteArray Ler()
    {
        QByteArray bytes;
        char segmento[32768];
        for (;;) {
            ISC_STATUS_ARRAY status;
            unsigned short lido = 0;
            const ISC_STATUS r = isc_get_segment(status, &m_handle, &lido, sizeof segmento, segmento);
            // isc_segment: the segment goes on past the buffer.
            if (r != 0 && r != isc_segment) {
                if (r == isc_segstr_eof)
                    return bytes;
                LancarErro(status);
            }
            bytes.append(segmento, lido);
        }
    }

private:
    isc_blob_handle m_handle = 0;
};

} // namespace

QByteArray CodificarWin1252(QStringView texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // A character beyond the 16-bit range is one '?', not two.
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            ++i;
        bytes += ByteWin1252(c.unicode());
    }
    return bytes;
}

QString DecodificarWin1252(const char* bytes, qsizetype tamanho)
{
    QString texto(tamanho, Qt::Uninitialized);
    QChar* saida = texto.data();
    for (qsizetype i = 0; i < tamanho; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        saida[i] = (b >= 0x80 && b < 0xA0) ? QChar(Win1252DeC1[b - 0x80]) : QChar(b);
    }
    return texto;
}

QString TextoDeConexao(const TDadosDeConexaoFirebird& dados)
{
    if (dados.Servidor.isEmpty())
        return dados.Banco;
    const QString servidor = dados.Porta.isEmpty() ? dados.Servidor : dados.Servidor + QLatin1Char('/') + dados.Porta;
    return servidor + QLatin1Char(':') + dados.Banco;
}

TTransacaoFirebird::TTransacaoFirebird(isc_db_handle& banco, TModo modo) : m_modo(modo)
{
    const bool leitura = modo == TModo::Leitura;
    const int tamanhoDoTpb = leitura ? int(sizeof TpbLeitura) : int(sizeof TpbEscrita);
    ISC_STATUS_ARRAY status;
    if (isc_start_transaction(status, &m_handle, 1, &banco, tamanhoDoTpb, leitura ? TpbLeitura : TpbEscrita))
        LancarErro(status);
}

TTransacaoFirebird::~TTransacaoFirebird()
{
    ISC_STATUS_ARRAY status;
    if (m_handle && m_modo == TModo::Leitura)
        isc_commit_transaction(status, &m_handle);
    // Also what a failed commit leaves.
    if (m_handle)
        isc_rollback_transaction(status, &m_handle);
}

void TTransacaoFirebird::Confirmar()
{
    ISC_STATUS_ARRAY status;
    if (isc_commit_transaction(status, &m_handle))
        LancarErro(status);
}

TComandoFirebird::TComandoFirebird(isc_db_handle& banco)
{
    ISC_STATUS_ARRAY status;
    if (isc_dsql_allocate_statement(status, &banco, &m_handle))
        LancarErro(status);
}

TComandoFirebird::~TComandoFirebird()
{
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, &m_handle, DSQL_drop);
}

TConexaoFirebird::TConexaoFirebird(const TDadosDeConexaoFirebird& dados)
{
    // The only text codec here is WIN1252's.
    if (dados.ConjuntoDeCaracteres.compare(QLatin1String("WIN1252"), Qt::CaseInsensitive) != 0)
        throw ErroBanco(QStringLiteral("O conjunto de caracteres \"%1\" não é aceito: a conexão usa WIN1252.")
                            .arg(dados.ConjuntoDeCaracteres));
    const QByteArray dpb = Dpb(dados);
    const QByteArray conexao = QFile::encodeName(TextoDeConexao(dados));
    ISC_STATUS_ARRAY status;
    if (isc_attach_database(status, 0, conexao.constData(), &m_handle, short(dpb.size()), dpb.constData())) {
        // What the library says here quotes the path as it was given.
        QString texto = QFile::decodeName(TextoDoStatus(status));
        if (texto.isEmpty())
            texto = QStringLiteral("o arquivo pode estar em uso por outro programa");
        throw ErroBanco(QStringLiteral("Não foi possível abrir o banco de dados \"%1\": %2").arg(dados.Banco, texto));
    }
}

TConexaoFirebird::~TConexaoFirebird()
{
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &m_handle);
}

void TConexaoFirebird::Executar(const QString& sql)
{
    TTransacaoFirebird transacao(m_handle, TTransacaoFirebird::TModo::Escrita);
    ISC_STATUS_ARRAY status;
    if (isc_dsql_execute_immediate(status, &m_handle, &transacao.Handle(), 0, CodificarWin1252(sql).constData(),
                                   SQL_DIALECT_V6, nullptr))
        LancarErro(status);
    transacao.Confirmar();
}

TCursorFirebird::TCursorFirebird(std::shared_ptr<TConexaoFirebird> conexao, const QString& sql)
    : m_conexao(std::move(conexao)),
      m_transacao(m_conexao->Handle(), TTransacaoFirebird::TModo::Leitura),
      m_comando(m_conexao->Handle()),
      m_conversor({})
{
    ISC_STATUS_ARRAY status;
    Descrever(ColunasDaPrimeiraDescricao);
    if (isc_dsql_prepare(status, &m_transacao.Handle(), &m_comando.Handle(), 0, CodificarWin1252(sql).constData(),
                         SQL_DIALECT_V6, Descritor()))
        LancarErro(status);
    if (Descritor()->sqld > Descritor()->sqln) {
        Descrever(Descritor()->sqld);
        if (isc_dsql_describe(status, &m_comando.Handle(), SQLDA_VERSION1, Descritor()))
            LancarErro(status);
    }
    m_conversor = PrepararColunas();
    if (isc_dsql_execute(status, &m_transacao.Handle(), &m_comando.Handle(), SQLDA_VERSION1, nullptr))
        LancarErro(status);
}

void TCursorFirebird::Descrever(short colunas)
{
    const std::size_t bytes = XSQLDA_LENGTH(colunas);
    m_descritor.assign((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t), std::max_align_t{});
    Descritor()->version = SQLDA_VERSION1;
    Descritor()->sqln = colunas;
}

// Decides each column's form, refusing the types the system does not read,
// and points the description at a buffer for a row.
TConversorDeLinhas TCursorFirebird::PrepararColunas()
{
    using TForma = TConversorDeLinhas::TForma;
    XSQLDA* da = Descritor();
    std::vector<TConversorDeLinhas::TColuna> colunas;
    std::vector<std::size_t> posicoes;
    std::size_t tamanho = 0;
    for (int i = 0; i < da->sqld; ++i) {
        const XSQLVAR& v = da->sqlvar[i];
        const QString nome = DecodificarWin1252(v.aliasname, v.aliasname_length);
        TConversorDeLinhas::TColuna coluna{TForma::TextoFixo, v.sqlscale, v.sqlsubtype & 0xFF, v.sqllen};
        switch (v.sqltype & ~1) {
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
        case SQL_BLOB:
            // A text blob's character set is in its scale; the engine gives
            // it already in the attachment's.
            coluna.forma = v.sqlsubtype == isc_blob_text ? TForma::BlobDeTexto : TForma::BlobBinario;
            coluna.conjunto = v.sqlscale;
            break;
        default:
            throw ErroBanco(QStringLiteral("A coluna \"%1\" é de um tipo que o sistema não lê (tipo %2 do Firebird).")
                                .arg(nome)
                                .arg(v.sqltype & ~1));
        }
        colunas.push_back(coluna);
        m_nomes.append(nome);
        tamanho = (tamanho + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
        posicoes.push_back(tamanho);
        tamanho += std::size_t(v.sqllen) + (coluna.forma == TForma::TextoVariavel ? sizeof(short) : 0);
    }
    m_valores.assign(tamanho / sizeof(std::max_align_t) + 1, std::max_align_t{});
    m_nulos.assign(std::size_t(da->sqld), 0);
    char* base = reinterpret_cast<char*>(m_valores.data());
    for (int i = 0; i < da->sqld; ++i) {
        da->sqlvar[i].sqldata = base + posicoes[std::size_t(i)];
        da->sqlvar[i].sqlind = &m_nulos[std::size_t(i)];
    }
    return TConversorDeLinhas(std::move(colunas));
}

bool TCursorFirebird::Proxima(QStringList& linha)
{
    if (!Buscar())
        return false;
    linha = QStringList();
    linha.reserve(qsizetype(m_conversor.Colunas().size()));
    for (int i = 0; i < int(m_conversor.Colunas().size()); ++i)
        linha.append(TextoDoValor(i));
    return true;
}

bool TCursorFirebird::Buscar()
{
    ISC_STATUS_ARRAY status;
    const ISC_STATUS r = isc_dsql_fetch(status, &m_comando.Handle(), SQLDA_VERSION1, Descritor());
    if (r == 100)
        return false;
    if (r != 0)
        LancarErro(status);
    return true;
}

// Only what a value holds is kept: most texts are far shorter than their
// columns, and many values are null.
void TCursorFirebird::GuardarLinha(TLinhasGuardadas& linhas) const
{
    const XSQLDA* da = Descritor();
    for (int i = 0; i < da->sqld; ++i) {
        const XSQLVAR& v = da->sqlvar[i];
        const bool nulo = (v.sqltype & 1) && *v.sqlind < 0;
        linhas.Bytes += char(nulo);
        if (nulo)
            continue;
        const qsizetype tamanho = (v.sqltype & ~1) == SQL_VARYING
                                      ? qsizetype(sizeof(short)) + Ler<unsigned short>(v.sqldata)
                                      : qsizetype(v.sqllen);
        linhas.Bytes.append(v.sqldata, tamanho);
    }
    ++linhas.Quantas;
}

QString TCursorFirebird::TextoDoValor(int indice)
{
    using TForma = TConversorDeLinhas::TForma;
    const XSQLVAR& v = Descritor()->sqlvar[indice];
    if ((v.sqltype & 1) && *v.sqlind < 0)
        return {};
    const TConversorDeLinhas::TColuna& coluna = m_conversor.Colunas()[std::size_t(indice)];
    if (coluna.forma != TForma::BlobDeTexto && coluna.forma != TForma::BlobBinario)
        return m_conversor.TextoDoValor(coluna, v.sqldata);
    const QByteArray bytes = TBlob(m_conexao->Handle(), m_transacao.Handle(), Ler<ISC_QUAD>(v.sqldata)).Ler();
    return coluna.forma == TForma::BlobDeTexto ? TextoDeBytes(bytes.constData(), bytes.size(), coluna.conjunto)
                                              : QString::fromLatin1(bytes);
}

bool TConversorDeLinhas::ConverteSozinho() const
{
    return std::none_of(m_colunas.cbegin(), m_colunas.cend(), [](const TColuna& c) {
        return c.forma == TForma::BlobDeTexto || c.forma == TForma::BlobBinario;
    });
}

QList<QStringList> TConversorDeLinhas::Textos(const TLinhasGuardadas& linhas) const
{
    QList<QStringList> textos;
    textos.reserve(linhas.Quantas);
    const char* dado = linhas.Bytes.constData();
    for (qsizetype n = 0; n < linhas.Quantas; ++n) {
        QStringList linha;
        linha.reserve(qsizetype(m_colunas.size()));
        for (const TColuna& coluna : m_colunas) {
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

QString TConversorDeLinhas::TextoDoValor(const TColuna& coluna, const char* dado) const
{
    switch (coluna.forma) {
    case TForma::TextoFixo: {
        // The engine pads CHAR(n) with blanks; the ERP's fixed-width
        // columns read without them. OCTETS pads with zero bytes, kept.
        qsizetype tamanho = coluna.tamanho;
        if (coluna.conjunto != ConjuntoOctets)
            while (tamanho > 0 && dado[tamanho - 1] == ' ')
                --tamanho;
        return TextoDeBytes(dado, tamanho, coluna.conjunto);
    }
    case TForma::TextoVariavel:
        return TextoDeBytes(dado + sizeof(short), Ler<unsigned short>(dado), coluna.conjunto);
    case TForma::Inteiro16:
        return TextoDoInteiro(Ler<ISC_SHORT>(dado), coluna.escala);
    case TForma::Inteiro32:
        return TextoDoInteiro(Ler<ISC_LONG>(dado), coluna.escala);
    case TForma::Inteiro64:
        return TextoDoInteiro(Ler<ISC_INT64>(dado), coluna.escala);
    case TForma::Real32:
        return FormatarNumero(Ler<float>(dado));
    case TForma::Real64:
        return FormatarNumero(Ler<double>(dado));
    case TForma::Data:
        return FormatarData(DataDe(Ler<ISC_DATE>(dado)));
    case TForma::Hora:
        return HoraDe(Ler<ISC_TIME>(dado)).toString(QStringLiteral("hh:mm:ss"));
    case TForma::DataHora: {
        const auto momento = Ler<ISC_TIMESTAMP>(dado);
        // A wall-clock value: UTC has no daylight-saving gap to shift it.
        return FormatarDataHora(QDateTime(DataDe(momento.timestamp_date), HoraDe(momento.timestamp_time), Qt::UTC));
    }
    case TForma::Logico:
        return *dado ? QStringLiteral("true") : QStringLiteral("false");
    case TForma::BlobDeTexto:
    case TForma::BlobBinario:
        break;
    }
    throw ErroBanco(QStringLiteral("O texto de um BLOB só se lê pela conexão."));
}
