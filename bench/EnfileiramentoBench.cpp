// Queuing titles through "Fazer Cobrança", against isql-fb running the same
// INSERT statements on a copy of the same database, reached the same way:
// committing once per document, as the queuing does, and once per INSERT.
// Target: the queuing in under 0.6x of isql-fb committing once per document,
// at every size and also with one title per document, at the same cost per
// title whatever the size. BM_PisoPorDocumento is the floor at that grain:
// the same INSERTs prepared once and run with parameters straight through the
// client library, one transaction per document; piso_isql says how near to
// isql-fb any program committing once per document can come, fila_piso what
// the queuing costs above that floor; leitura_s is the part of the queuing's
// time that reads the ticked documents' titles, which isql-fb is not given.
//
//   EnfileiramentoBench [--tamanhos=1000,10000,50000] [--servidor=127.0.0.1:3050]
//                       [--parcelas=10] [--enchimento=200000] [--indice]
//                       [Google Benchmark flags]
//
// --parcelas gives the titles of each document; --enchimento the titles of
// other documents np holds besides them, as an ERP's np does; --indice gives
// np an index on the document number, as an ERP may have (without it the
// titles are found without one). razao is the ratio of the times on the
// clock, which each commit's synchronous writes weigh on alike on both sides;
// razao_cpu that of the processor times, the engine's included when it is
// embedded.
#include "collection/AtrasoDeEnvio.h"
#include "collection/FilaDeCobranca.h"
#include "collection/TelaCobrancaParcialAVencer.h"
#include "collection/TitulosDosDocumentos.h"
#include "comum/AnexoDireto.h"
#include "comum/ParametrosDoBenchmark.h"
#include "comum/RodarBenchmarks.h"
#include "data/TelaConexao.h"
#include "platform/TextoSql.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {

TParametrosDoBenchmark g_parametros;
int g_parcelas = 10;
int g_enchimento = 200000;
bool g_indice = false;

// One row the queuing wrote: which INSERT, and its values as texts.
struct TInsercao {
    qsizetype Comando = 0;
    QStringList Valores;
    // The INSERT with its values written in, as isql-fb is given it.
    QString Sql() const
    {
        // The customer code and the two delays are numbers.
        const QList<int> numeros = Comando == 0 ? QList<int>{0, 2, 5} : QList<int>{0};
        QString sql = TFilaDeCobranca::Insercoes()[Comando];
        qsizetype depois = 0;
        for (int i = 0; i < Valores.size(); ++i) {
            const qsizetype lugar = sql.indexOf(QLatin1Char('?'), depois);
            const QString valor = numeros.contains(i) ? Valores[i] : QuotedStr(Valores[i]);
            sql.replace(lugar, 1, valor);
            depois = lugar + valor.size();
        }
        return sql + QLatin1Char(';');
    }
};

// What the queuing of a number of titles wrote, in the order it wrote it,
// one list per document, and how long it took: on the clock, and on the
// processors (the embedded engine's work included, which a disk's slow
// commits do not swell).
struct TFila {
    QList<QList<TInsercao>> Documentos;
    double Segundos = 0;
    double SegundosDeProcessador = 0;
    // isql-fb's time committing once per document, once measured.
    double SegundosDoIsql = 0;
};

// Processor time of this process, or of its children that have ended.
double Processador(int AQuem)
{
    rusage uso{};
    getrusage(AQuem, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}
std::map<int, TFila> g_filas;

void CriarTitulos(TBancoDeTeste& ADb, int ADocumentos)
{
    // Titles of other documents and customers, open and paid, due over some
    // two years around today.
    ADb.Executar(QStringLiteral("execute block as declare n integer = 0; begin while (n < %1) do begin "
                                "insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) "
                                "values ('E' || (:n / 4), 1 + mod(:n, 6), 'OUTRO CLIENTE ' || mod(:n, 6), "
                                "CURRENT_DATE - 365 + mod(:n, 730), 10, 1 + mod(:n, 4), 4, "
                                "iif(mod(:n, 3) = 0, 'P', 'A')); n = n + 1; end end")
                     .arg(g_enchimento));
    ADb.Executar(
        QStringLiteral(
            "execute block as declare d integer = 0; declare p integer; begin "
            "while (d < %1) do begin p = 1; "
            "while (p <= %2) do begin "
            "insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) "
            "values ('B' || :d, 1, 'MARIA DA SILVA SANTOS', CURRENT_DATE + :p, 10, :p, %2, 'A'); p = p + 1; end "
            "d = d + 1; end end")
            .arg(ADocumentos)
            .arg(g_parcelas));
    if (g_indice)
        ADb.Executar(QStringLiteral("create index np_numero on np (numero)"));
}

QList<QList<TInsercao>> InsercoesFeitas(TBancoDeTeste& ADb)
{
    const QList<QStringList> zap = ADb.Conexao().GetQueryResults(
        QStringLiteral("select codcli, cobranca, tempo, enviado, tipo_da_cobranca, tempo_mensagem_base, n_documento "
                       "from mensagens_zap order by id"));
    const QList<QStringList> email = ADb.Conexao().GetQueryResults(QStringLiteral(
        "select codcli, cobranca, enviado, tipo_da_cobranca, n_documento from mensagens_email order by id"));
    QList<QList<TInsercao>> documentos;
    for (qsizetype i = 0; i < zap.size(); ++i) {
        const QStringList& z = zap[i];
        if (i == 0 || zap[i - 1][6] != z[6] || zap[i - 1][0] != z[0])
            documentos.append(QList<TInsercao>());
        documentos.last() << TInsercao{0, z} << TInsercao{1, email[i]};
    }
    return documentos;
}

void BM_FazerCobranca(benchmark::State& AState)
{
    const int titulos = int(AState.range(0));
    const int documentos = titulos / g_parcelas;
    TBancoDoBenchmark banco(g_parametros);
    TBancoDeTeste& db = banco.Banco();
    TDialogosRoteirizados dialogos;
    CriarTitulos(db, documentos);
    TfrmTelaCobrancaParcialAVencer tela;
    auto& lista = Filho<QTreeWidget>(tela, "CobrarClientes");
    SemearGeradorDeAtraso(1);
    TFila& fila = g_filas[titulos];
    for (auto _ : AState) {
        AState.PauseTiming();
        db.Executar(QStringLiteral("delete from mensagens_zap"));
        db.Executar(QStringLiteral("delete from mensagens_email"));
        for (int d = 0; d < documentos; ++d) {
            tela.AdicionarLinha({QStringLiteral("1"),
                                 QStringLiteral("MARIA DA SILVA SANTOS"),
                                 QStringLiteral("B%1").arg(d),
                                 {},
                                 {},
                                 {}});
            lista.topLevelItem(d)->setCheckState(0, Qt::Checked);
        }
        AState.ResumeTiming();
        QElapsedTimer relogio;
        relogio.start();
        const double processador = Processador(RUSAGE_SELF);
        tela.BotaoFazerCobrancaClick();
        fila.Segundos = relogio.elapsed() / 1000.0;
        fila.SegundosDeProcessador = Processador(RUSAGE_SELF) - processador;
    }
    // What of the press is the read of the ticked documents' titles, which
    // isql-fb is not given to do: the same read again, now the press is done.
    QList<TDocumento> lidos;
    for (int d = 0; d < documentos; ++d)
        lidos.append(Documento(QStringLiteral("B%1").arg(d), 1));
    QElapsedTimer leitura;
    leitura.start();
    benchmark::DoNotOptimize(TitulosDosDocumentos(lidos));
    AState.counters["leitura_s"] = leitura.elapsed() / 1000.0;
    fila.Documentos = InsercoesFeitas(db);
    qsizetype insercoes = 0;
    for (const QList<TInsercao>& documento : std::as_const(fila.Documentos))
        insercoes += documento.size();
    if (insercoes != 2 * titulos || fila.Documentos.size() != documentos)
        AState.SkipWithError("the queuing did not write one row per title in each queue");
    AState.counters["titulos"] = double(insercoes / 2);
    AState.counters["ms_por_titulo"] = fila.Segundos * 1000 / titulos;
    AState.counters["cpu_s"] = fila.SegundosDeProcessador;
}

// The queuing measured at the run's size, or none (the run skipped) when
// BM_FazerCobranca did not run before.
TFila* FilaMedida(benchmark::State& AState)
{
    const auto fila = g_filas.find(int(AState.range(0)));
    if (fila == g_filas.end() || fila->second.Documentos.isEmpty()) {
        AState.SkipWithError("run together with BM_FazerCobranca");
        return nullptr;
    }
    return &fila->second;
}

// A fresh copy of the database the queuing started from, at ACopia, which a
// server running as another user may write.
void CopiarModelo(const QString& ACopia)
{
    QFile::remove(ACopia);
    QFile::copy(ModeloDoBancoDeTeste(), ACopia);
    QFile::setPermissions(ACopia, QFileDevice::Permissions(0x6666));
}

// isql-fb's run, timed by hand so that the ratio can be reported beside it;
// a COMMIT follows each document's INSERTs, or each INSERT.
void Isql(benchmark::State& AState, bool ACadaInsercao)
{
    const int titulos = int(AState.range(0));
    TFila* fila = FilaMedida(AState);
    if (!fila)
        return;
    // A database of the run's own, for the file the copy goes to and the
    // password the server wants.
    TBancoDoBenchmark banco(g_parametros);
    const QString copia = banco.Banco().Pasta() + QStringLiteral("/isql.fdb");
    const QString script = banco.Banco().Pasta() + QStringLiteral("/insercoes.sql");
    double segundos = 0;
    double processador = 0;
    for (auto _ : AState) {
        CopiarModelo(copia);
        QFile f(script);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QStringLiteral("CONNECT '%1' USER 'SYSDBA'%2;\n")
                    .arg(g_parametros.AlvoDoIsql(copia), banco.SenhaDoIsql())
                    .toUtf8());
        for (const QList<TInsercao>& documento : std::as_const(fila->Documentos)) {
            for (const TInsercao& insercao : documento)
                f.write(
                    (insercao.Sql() + (ACadaInsercao ? QStringLiteral("\nCOMMIT;\n") : QStringLiteral("\n"))).toUtf8());
            if (!ACadaInsercao)
                f.write("COMMIT;\n");
        }
        f.close();
        QElapsedTimer relogio;
        relogio.start();
        const double antes = Processador(RUSAGE_CHILDREN);
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                               QStringLiteral("-bail"), QStringLiteral("-i"), script});
        isql.waitForFinished(-1);
        segundos = relogio.elapsed() / 1000.0;
        processador = Processador(RUSAGE_CHILDREN) - antes;
        if (isql.exitCode() != 0)
            AState.SkipWithError(("isql-fb failed: " + isql.readAllStandardError().toStdString()).c_str());
        AState.SetIterationTime(segundos);
    }
    if (!ACadaInsercao)
        fila->SegundosDoIsql = segundos;
    AState.counters["fila_s"] = fila->Segundos;
    AState.counters["isql_s"] = segundos;
    AState.counters["razao"] = segundos > 0 ? fila->Segundos / segundos : 0;
    AState.counters["isql_ms_por_titulo"] = segundos * 1000 / titulos;
    // Through a server the engine's processor time is the server's, not
    // counted on either side.
    AState.counters["razao_cpu"] = processador > 0 ? fila->SegundosDeProcessador / processador : 0;
}

void BM_IsqlPorDocumento(benchmark::State& AState)
{
    Isql(AState, false);
}

void BM_IsqlPorInsercao(benchmark::State& AState)
{
    Isql(AState, true);
}

// The INSERTs prepared once on an attachment of their own, run with their
// values as parameters, texts the engine converts as the program sends them,
// in a transaction per document started as the program starts its own.
class TInsercoesDiretas {
public:
    explicit TInsercoesDiretas(TAnexoDireto& AAnexo) : m_anexo(AAnexo)
    {
        Firebird::ThrowStatusWrapper* status = m_anexo.Status();
        Firebird::ITransaction* preparo = m_anexo->startTransaction(status, 0, nullptr);
        for (const QString& texto : TFilaDeCobranca::Insercoes()) {
            TComando c;
            c.Comando = m_anexo->prepare(status, preparo, 0, texto.toLatin1().constData(), SQL_DIALECT_V6, 0);
            const unsigned parametros = unsigned(texto.count(QLatin1Char('?')));
            Firebird::IMetadataBuilder* construtor = m_anexo.Mestre()->getMetadataBuilder(status, parametros);
            for (unsigned i = 0; i < parametros; ++i) {
                construtor->setType(status, i, SQL_VARYING);
                construtor->setLength(status, i, MaiorValor);
                construtor->setCharSet(status, i, Win1252);
            }
            c.Formato = construtor->getMetadata(status);
            construtor->release();
            for (unsigned i = 0; i < parametros; ++i)
                c.Posicoes.emplace_back(c.Formato->getOffset(status, i), c.Formato->getNullOffset(status, i));
            c.Mensagem.assign(c.Formato->getMessageLength(status), 0);
            m_comandos.push_back(std::move(c));
        }
        preparo->commit(status);
    }
    ~TInsercoesDiretas()
    {
        for (TComando& c : m_comandos) {
            c.Formato->release();
            c.Comando->free(m_anexo.Status());
        }
    }
    TInsercoesDiretas(const TInsercoesDiretas&) = delete;
    TInsercoesDiretas& operator=(const TInsercoesDiretas&) = delete;

    void Documento(const QList<TInsercao>& AInsercoes)
    {
        Firebird::ThrowStatusWrapper* status = m_anexo.Status();
        // As the program starts its own: read committed, the latest version,
        // waiting up to five seconds for a lock.
        const unsigned char tpb[] = {isc_tpb_version3,
                                     isc_tpb_write,
                                     isc_tpb_read_committed,
                                     isc_tpb_rec_version,
                                     isc_tpb_wait,
                                     isc_tpb_lock_timeout,
                                     1,
                                     5};
        Firebird::ITransaction* transacao = m_anexo->startTransaction(status, sizeof tpb, tpb);
        for (const TInsercao& insercao : AInsercoes) {
            TComando& c = m_comandos[size_t(insercao.Comando)];
            for (size_t i = 0; i < c.Posicoes.size(); ++i) {
                const QByteArray valor = insercao.Valores[qsizetype(i)].toLatin1().left(MaiorValor);
                const auto tamanho = quint16(valor.size());
                std::memcpy(&c.Mensagem[c.Posicoes[i].first], &tamanho, sizeof tamanho);
                std::memcpy(&c.Mensagem[c.Posicoes[i].first + sizeof tamanho], valor.constData(), tamanho);
                const qint16 nulo = 0;
                std::memcpy(&c.Mensagem[c.Posicoes[i].second], &nulo, sizeof nulo);
            }
            c.Comando->execute(status, transacao, c.Formato, c.Mensagem.data(), nullptr, nullptr);
        }
        transacao->commit(status);
    }

private:
    static constexpr unsigned MaiorValor = 255;
    static constexpr unsigned Win1252 = 53;
    struct TComando {
        Firebird::IStatement* Comando = nullptr;
        Firebird::IMessageMetadata* Formato = nullptr;
        std::vector<std::pair<unsigned, unsigned>> Posicoes;
        std::vector<unsigned char> Mensagem;
    };
    TAnexoDireto& m_anexo;
    std::vector<TComando> m_comandos;
};

void BM_PisoPorDocumento(benchmark::State& AState)
{
    TFila* fila = FilaMedida(AState);
    if (!fila)
        return;
    TBancoDoBenchmark banco(g_parametros);
    const QString copia = banco.Banco().Pasta() + QStringLiteral("/piso.fdb");
    double segundos = 0;
    for (auto _ : AState) {
        CopiarModelo(copia);
        try {
            TAnexoDireto anexo(banco.Banco().Conexao().Banco, copia);
            TInsercoesDiretas insercoes(anexo);
            QElapsedTimer relogio;
            relogio.start();
            for (const QList<TInsercao>& documento : std::as_const(fila->Documentos))
                insercoes.Documento(documento);
            segundos = relogio.elapsed() / 1000.0;
        } catch (const Firebird::FbException& e) {
            char texto[1024];
            Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
            AState.SkipWithError(texto);
            return;
        }
        AState.SetIterationTime(segundos);
    }
    AState.counters["piso_s"] = segundos;
    AState.counters["fila_piso"] = segundos > 0 ? fila->Segundos / segundos : 0;
    AState.counters["piso_isql"] = fila->SegundosDoIsql > 0 ? segundos / fila->SegundosDoIsql : 0;
}

// Takes "--NAME=N" out of argv into AValor; true when it was there.
bool LerInteiro(const char* AArg, const char* ANome, int& AValor)
{
    const size_t tamanho = std::strlen(ANome);
    if (std::strncmp(AArg, ANome, tamanho) != 0 || AArg[tamanho] != '=')
        return false;
    AValor = std::atoi(AArg + tamanho + 1);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    g_parametros = LerParametros(argc, argv, {1000, 10000, 50000});
    int restantes = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--indice") == 0)
            g_indice = true;
        else if (!LerInteiro(argv[i], "--parcelas", g_parcelas) && !LerInteiro(argv[i], "--enchimento", g_enchimento))
            argv[restantes++] = argv[i];
    }
    argc = restantes;
    g_parcelas = std::max(g_parcelas, 1);
    const QString sufixo = QStringLiteral("/%1/parcelas:%2%3")
                               .arg(g_parametros.PeloServidor() ? QStringLiteral("servidor")
                                                                : QStringLiteral("embutido"))
                               .arg(g_parcelas)
                               .arg(g_indice ? QStringLiteral("/indice") : QString());
    auto* fila = benchmark::RegisterBenchmark(("BM_FazerCobranca" + sufixo).toUtf8().constData(), BM_FazerCobranca);
    auto* porDocumento = benchmark::RegisterBenchmark(("BM_IsqlPorDocumento" + sufixo).toUtf8().constData(),
                                                      BM_IsqlPorDocumento);
    auto* porInsercao = benchmark::RegisterBenchmark(("BM_IsqlPorInsercao" + sufixo).toUtf8().constData(),
                                                     BM_IsqlPorInsercao);
    auto* piso = benchmark::RegisterBenchmark(("BM_PisoPorDocumento" + sufixo).toUtf8().constData(),
                                              BM_PisoPorDocumento);
    fila->Unit(benchmark::kSecond)->Iterations(1);
    for (auto* isql : {porDocumento, porInsercao, piso})
        isql->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
    for (int titulos : std::as_const(g_parametros.Tamanhos)) {
        fila->Arg(titulos);
        porDocumento->Arg(titulos);
        porInsercao->Arg(titulos);
        piso->Arg(titulos);
    }
    return RodarBenchmarks(argc, argv);
}
