// The message panels over queues of a given number of rows:
//
// - BM_AbrirPainel*: the whole read of a panel just opened, beside the plain
//   fetch of the panel's own statement through the client library's
//   interface (the rows as the engine sends them, nothing made of them: the
//   part of a reload that no panel work can shorten). Both are timed in every
//   iteration, so that both see the same moment of a shared machine, each
//   first in every other iteration; the counters give the medians of both
//   and the median of the iterations' ratios. Target: within 1.1x.
// - BM_RecarregarDuranteOEnvio*: what a send's reload after each message
//   costs the main thread, a message sent each time as a send leaves it
//   (its status and attempt stamp): the call, the rows shown once read, and
//   the next message taken from the views; the counters give the median
//   and the longest stretch the event loop was kept from other events.
//   Target: under 20 ms. BM_RecarregarAPedido* time the operator's reload
//   (read and shown at once) after the same change.
// - BM_BuscaSimples*, BM_LeituraDaFila*: the plain fetch and the data
//   module's read of the statement alone.
// - BM_ExcluirMarcados: "Marcar Todos" then "Excluir Marcados" on 2,000
//   pending WhatsApp rows, at rest.
// - With --memoria, instead of all these, the resident memory of a process
//   that opens both panels over the largest queues of the run, after their
//   whole reads and after many reloads during sends (measured apart: the
//   benchmarks leave their memory to the allocator). Target: under 200 MB.
//
//   PainelBench [--tamanhos=1000,10000,100000] [--servidor=127.0.0.1:3050]
//               [--memoria] [Google Benchmark flags, e.g. --benchmark_repetitions=5]
#include "comum/AnexoDireto.h"
#include "comum/Mediana.h"
#include "comum/ParametrosDoBenchmark.h"
#include "comum/RodarBenchmarks.h"
#include "data/TelaConexao.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "platform/Tarefas.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

TParametrosDoBenchmark g_parametros;

// The panel's statement fetched through the client library's own interface,
// on an attachment of its own made as the program's is, in a read-committed
// read-only transaction per fetch: every row fetched into the statement's
// message, none made into texts, no look-up.
class TBuscaSimples {
public:
    explicit TBuscaSimples(const TBancoDeDados& ABanco) : m_banco(ABanco) {}

    // The number of rows.
    qsizetype Buscar(const QString& ASql)
    {
        Firebird::ThrowStatusWrapper* status = m_banco.Status();
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
        Firebird::ITransaction* transacao = m_banco->startTransaction(status, sizeof tpb, tpb);
        Firebird::IStatement* comando = m_banco->prepare(status, transacao, 0, ASql.toLatin1().constData(),
                                                         SQL_DIALECT_V6,
                                                         Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        Firebird::IMessageMetadata* formato = comando->getOutputMetadata(status);
        std::vector<unsigned char> linha(formato->getMessageLength(status));
        Firebird::IResultSet* cursor = comando->openCursor(status, transacao, nullptr, nullptr, formato, 0);
        qsizetype linhas = 0;
        while (cursor->fetchNext(status, linha.data()) == Firebird::IStatus::RESULT_OK)
            ++linhas;
        cursor->close(status);
        formato->release();
        comando->free(status);
        transacao->commit(status);
        return linhas;
    }

private:
    TAnexoDireto m_banco;
};

// A panel that reloads as its own class does, for the benchmarks.
template <typename TPainel>
struct TAberto : TPainel {
    void Recarregar() { TPainel::Recarregar(); }
    using TPainel::AtualizarTela;
    QString ProximaMensagem() const { return TPainel::ProximoDaFila(); }
};

// A database whose queues hold the given number of rows, five to a customer,
// in the mix of a working queue: most pending, a quarter sent, some failed or
// deleted.
struct TAmbiente {
    explicit TAmbiente(int ALinhas) : linhas(ALinhas), banco(g_parametros)
    {
        dtmUtils = &utils;
        TBancoDeTeste& db = banco.Banco();
        const int clientes = std::max(1, linhas / 5);
        db.Executar(QStringLiteral(
                        "execute block as declare n integer = 0; begin while (n < %1) do begin "
                        "insert into clientes (id, nomcli, telcel, telcel_contato, email, situacao) values (1000 + :n, "
                        "'CLIENTE NUMERO ' || :n, '629' || lpad(:n, 8, '0'), 'Contato', 'cliente' || :n || "
                        "'@example.com', '1'); "
                        "n = n + 1; end end")
                        .arg(clientes));
        // Trimmed: a CASE of literals gives them padded to the longest.
        const QString status = QStringLiteral(
            "TRIM(CASE WHEN MOD(:n, 20) < 12 THEN 'False' WHEN MOD(:n, 20) < 17 THEN 'True' WHEN MOD(:n, 20) = 17 "
            "THEN 'Data Invalida' WHEN MOD(:n, 20) = 18 THEN '%1' ELSE 'Deletado' END)");
        db.Executar(
            QStringLiteral(
                "execute block as declare n integer = 0; begin while (n < %1) do begin "
                "insert into mensagens_zap (codcli, cobranca, tempo, tempo_mensagem_base, enviado, tipo_da_cobranca, "
                "n_documento, status_telcel1) values (1000 + MOD(:n, %2), '01/01/2030', MOD(:n, 30), MOD(:n, 7), %3, "
                "'uma_por_vez', '1001', 'Sucesso'); "
                "insert into mensagens_email (codcli, cobranca, enviado, tipo_da_cobranca, n_documento) "
                "values (1000 + MOD(:n, %2), '01/01/2030', %4, 'uma_por_vez', '1001'); "
                "n = n + 1; end end")
                .arg(linhas)
                .arg(clientes)
                .arg(status.arg(QStringLiteral("Numero Invalido")), status.arg(QStringLiteral("E-mail Invalido"))));
        busca = std::make_unique<TBuscaSimples>(db.Conexao().Banco);
    }

    // The panels open on this queue, read whole on first use.
    TAberto<TfrmTelaPainelDeMensagensWhatsapp>& Zap() { return Aberto(zap); }
    TAberto<TfrmTelaPainelDeMensagensEmail>& Email() { return Aberto(email); }
    template <typename TPainel>
    static TPainel& Aberto(std::unique_ptr<TPainel>& APainel)
    {
        if (!APainel) {
            APainel = Abrir<TPainel>();
            APainel->Recarregar();
        }
        return *APainel;
    }
    template <typename TPainel>
    static std::unique_ptr<TPainel> Abrir()
    {
        auto painel = std::make_unique<TPainel>();
        painel->resize(1008, 646);
        return painel;
    }

    int linhas;
    TBancoDoBenchmark banco;
    TdtmUtils utils;
    std::unique_ptr<TBuscaSimples> busca;
    std::unique_ptr<TAberto<TfrmTelaPainelDeMensagensWhatsapp>> zap;
    std::unique_ptr<TAberto<TfrmTelaPainelDeMensagensEmail>> email;
};

// The database of the size being measured. The benchmarks run size by
// size; a smaller queue is not measured beside the panels of a larger one.
std::unique_ptr<TAmbiente> ambiente;

TAmbiente& AmbienteCom(int ALinhas)
{
    if (!ambiente || ambiente->linhas != ALinhas) {
        ambiente.reset();
        ambiente = std::make_unique<TAmbiente>(ALinhas);
    }
    frmTelaConexao = &ambiente->banco.Banco().Conexao();
    dtmUtils = &ambiente->utils;
    return *ambiente;
}

// What the application does between two reloads: the event loop runs, and
// the rows a reload took out are freed on a task. No timing shares the
// machine with that task.
void Assentar()
{
    QApplication::processEvents();
    while (TarefasEmCurso() > 0)
        QThread::usleep(100);
    QApplication::processEvents();
}

// Times ABuscar and the whole read of a panel just opened (made by AAbrir,
// untimed) in each iteration, in turns first one, then the other; the
// iteration's time is the read's.
template <typename Busca, typename Abertura>
void BuscarEAbrir(benchmark::State& AState, Busca ABuscar, Abertura AAbrir)
{
    std::vector<double> buscas;
    std::vector<double> leituras;
    const auto buscar = [&] {
        QElapsedTimer relogio;
        relogio.start();
        ABuscar();
        buscas.push_back(relogio.nsecsElapsed() / 1e9);
        Assentar();
    };
    const auto abrir = [&] {
        auto painel = AAbrir();
        Assentar();
        QElapsedTimer relogio;
        relogio.start();
        painel->Recarregar();
        leituras.push_back(relogio.nsecsElapsed() / 1e9);
        Assentar();
        painel.reset();
        Assentar();
    };
    Assentar();
    for (auto _ : AState) {
        if (leituras.size() % 2 == 0) {
            buscar();
            abrir();
        } else {
            abrir();
            buscar();
        }
        AState.SetIterationTime(leituras.back());
    }
    AState.counters["busca_ms"] = Mediana(buscas) * 1e3;
    AState.counters["leitura_ms"] = Mediana(leituras) * 1e3;
    AState.counters["razao"] = MedianaDasRazoes(leituras, buscas);
}

void BM_AbrirPainelWhatsapp(benchmark::State& AState)
{
    TAmbiente& a = AmbienteCom(int(AState.range(0)));
    BuscarEAbrir(
        AState, [&] { a.busca->Buscar(TfrmTelaPainelDeMensagensWhatsapp::ConsultaDaFila()); },
        [] { return TAmbiente::Abrir<TAberto<TfrmTelaPainelDeMensagensWhatsapp>>(); });
}

void BM_AbrirPainelEmail(benchmark::State& AState)
{
    TAmbiente& a = AmbienteCom(int(AState.range(0)));
    BuscarEAbrir(
        AState, [&] { a.busca->Buscar(TfrmTelaPainelDeMensagensEmail::ConsultaDaFila()); },
        [] { return TAmbiente::Abrir<TAberto<TfrmTelaPainelDeMensagensEmail>>(); });
}

// The next pending message sent, as a send leaves it.
void EnviarUma(const QString& ATabela)
{
    ExecutarComando(
        QStringLiteral("update %1 set enviado = 'True', tentativa_de_envio = '2030-01-01 10:00:00' where id = "
                       "(select min(id) from %1 where enviado = 'False')")
            .arg(ATabela));
}

// The send's reload after each message, on an open panel: the call the
// send makes, the events the main thread serves until the rows are shown
// (the read itself runs on a task), and the next message taken from the
// views. Counted: the main thread's time in these steps, per message, and
// the longest of them.
template <typename TPainel>
void RecarregarDuranteOEnvio(benchmark::State& AState, TPainel& APainel, QTreeWidget* APendentes,
                             const QString& ATabela)
{
    std::vector<double> principal;
    double maisLonga = 0;
    Assentar();
    for (auto _ : AState) {
        AState.PauseTiming();
        EnviarUma(ATabela);
        const int pendentes = APendentes->topLevelItemCount();
        AState.ResumeTiming();
        QElapsedTimer relogio;
        double ocupado = 0;
        const auto passo = [&](const auto& AFazer) {
            relogio.start();
            AFazer();
            const double ms = relogio.nsecsElapsed() / 1e6;
            ocupado += ms;
            maisLonga = std::max(maisLonga, ms);
        };
        passo([&] { APainel.AtualizarTela(); });
        QElapsedTimer prazo;
        prazo.start();
        while (APendentes->topLevelItemCount() == pendentes && prazo.elapsed() < 10000) {
            QThread::usleep(200);
            passo([] { QApplication::processEvents(); });
        }
        if (APendentes->topLevelItemCount() == pendentes)
            AState.SkipWithError("the reload never showed the message sent");
        passo([&] { benchmark::DoNotOptimize(APainel.ProximaMensagem()); });
        principal.push_back(ocupado);
        AState.PauseTiming();
        Assentar();
        AState.ResumeTiming();
    }
    AState.counters["principal_ms"] = Mediana(principal);
    AState.counters["mais_longa_ms"] = maisLonga;
}

// The operator's reload after the same change: read and shown at once.
template <typename TPainel>
void RecarregarAPedido(benchmark::State& AState, TPainel& APainel, const QString& ATabela)
{
    Assentar();
    for (auto _ : AState) {
        AState.PauseTiming();
        EnviarUma(ATabela);
        AState.ResumeTiming();
        APainel.Recarregar();
        AState.PauseTiming();
        Assentar();
        AState.ResumeTiming();
    }
}

void BM_RecarregarDuranteOEnvioWhatsapp(benchmark::State& AState)
{
    TAmbiente& a = AmbienteCom(int(AState.range(0)));
    RecarregarDuranteOEnvio(AState, a.Zap(), &Filho<QTreeWidget>(a.Zap(), "ListaMensagensWhatsapp"),
                            QStringLiteral("mensagens_zap"));
}

void BM_RecarregarDuranteOEnvioEmail(benchmark::State& AState)
{
    TAmbiente& a = AmbienteCom(int(AState.range(0)));
    RecarregarDuranteOEnvio(AState, a.Email(), &Filho<QTreeWidget>(a.Email(), "ListaMensagensEmail"),
                            QStringLiteral("mensagens_email"));
}

void BM_RecarregarAPedidoWhatsapp(benchmark::State& AState)
{
    TAmbiente& a = AmbienteCom(int(AState.range(0)));
    RecarregarAPedido(AState, a.Zap(), QStringLiteral("mensagens_zap"));
}

void BM_RecarregarAPedidoEmail(benchmark::State& AState)
{
    TAmbiente& a = AmbienteCom(int(AState.range(0)));
    RecarregarAPedido(AState, a.Email(), QStringLiteral("mensagens_email"));
}

// Each panel's statement alone, fetched plainly and read by the data module
// as a whole reload reads it.
void BM_BuscaSimplesWhatsapp(benchmark::State& AState)
{
    TAmbiente& a = AmbienteCom(int(AState.range(0)));
    for (auto _ : AState)
        benchmark::DoNotOptimize(a.busca->Buscar(TfrmTelaPainelDeMensagensWhatsapp::ConsultaDaFila()));
}

void BM_BuscaSimplesEmail(benchmark::State& AState)
{
    TAmbiente& a = AmbienteCom(int(AState.range(0)));
    for (auto _ : AState)
        benchmark::DoNotOptimize(a.busca->Buscar(TfrmTelaPainelDeMensagensEmail::ConsultaDaFila()));
}

void BM_LeituraDaFilaWhatsapp(benchmark::State& AState)
{
    AmbienteCom(int(AState.range(0)));
    for (auto _ : AState)
        benchmark::DoNotOptimize(dtmUtils->GetQueryResults(TfrmTelaPainelDeMensagensWhatsapp::ConsultaDaFila()));
}

void BM_LeituraDaFilaEmail(benchmark::State& AState)
{
    AmbienteCom(int(AState.range(0)));
    for (auto _ : AState)
        benchmark::DoNotOptimize(dtmUtils->GetQueryResultEmail(TfrmTelaPainelDeMensagensEmail::ConsultaDaFila()));
}

// 2,000 pending WhatsApp rows ticked with "Marcar Todos" and deleted with
// "Excluir Marcados", with no send running; the rows are pending again
// before each iteration.
void BM_ExcluirMarcados(benchmark::State& AState)
{
    ambiente.reset();
    TBancoDoBenchmark banco(g_parametros);
    TdtmUtils utils;
    dtmUtils = &utils;
    frmTelaConexao = &banco.Banco().Conexao();
    TDialogosRoteirizados dialogos;
    banco.Banco().Executar(QStringLiteral(
        "execute block as declare n integer = 1; begin while (n <= 3000) do begin "
        "insert into mensagens_zap (id, codcli, cobranca, tempo, tempo_mensagem_base, enviado, tipo_da_cobranca, "
        "n_documento) values (:n, 1 + mod(:n, 6), '01/01/2030', 30, 5, trim(iif(:n <= 2000, 'False', 'True')), "
        "'uma_por_vez', '1001'); n = n + 1; end end"));
    auto painel = TAmbiente::Abrir<TAberto<TfrmTelaPainelDeMensagensWhatsapp>>();
    painel->Recarregar();
    for (auto _ : AState) {
        AState.PauseTiming();
        banco.Banco().Executar(QStringLiteral("update mensagens_zap set enviado = 'False' where id <= 2000"));
        painel->Recarregar();
        Filho<QTabWidget>(*painel, "Abas").setCurrentIndex(0);
        painel->MarcarTodos1Click();
        Assentar();
        AState.ResumeTiming();
        painel->ExcluirMarcados1->trigger();
        AState.PauseTiming();
        if (Filho<QTreeWidget>(*painel, "ListaMensagensExcluidas").topLevelItemCount() != 2000)
            AState.SkipWithError("the rows were not deleted");
        Assentar();
        AState.ResumeTiming();
    }
    painel.reset();
    Assentar();
    dtmUtils = nullptr;
}

long RssEmKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// RSS with both panels open over the largest queues of the run: after their
// whole reads, then after many messages sent and reloaded as a send does.
void MedirMemoria()
{
    const int maior = *std::max_element(g_parametros.Tamanhos.cbegin(), g_parametros.Tamanhos.cend());
    TAmbiente& a = AmbienteCom(maior);
    a.zap.reset();
    a.email.reset();
    Assentar();
    const long vazio = RssEmKb();
    auto& zap = a.Zap();
    auto& email = a.Email();
    Assentar();
    const long abertos = RssEmKb();
    for (int i = 0; i < 100; ++i) {
        EnviarUma(QStringLiteral("mensagens_zap"));
        EnviarUma(QStringLiteral("mensagens_email"));
        zap.AtualizarTela();
        email.AtualizarTela();
        benchmark::DoNotOptimize(zap.ProximaMensagem());
        benchmark::DoNotOptimize(email.ProximaMensagem());
        Assentar();
    }
    const long depois = RssEmKb();
    std::printf("RSS with %d rows in each queue: before the panels %ld kB; both panels read whole %ld kB; after 100 "
                "messages sent and reloaded in each %ld kB\n",
                maior, vazio, abertos, depois);
}

} // namespace

int main(int argc, char** argv)
{
    const auto memoria = std::find(argv + 1, argv + argc, std::string_view("--memoria"));
    const bool soMemoria = memoria != argv + argc;
    if (soMemoria)
        argc = int(std::remove(argv + 1, argv + argc, *memoria) - argv);
    g_parametros = LerParametros(argc, argv, {1000, 10000, 100000});
    const char* onde = g_parametros.PeloServidor() ? "servidor" : "embutido";
    // The reloads after a message sent take a pending row each: a fixed
    // number of them leaves rows pending in the smallest queue.
    const auto registrar = [&](const char* ANome, void (*AFuncao)(benchmark::State&), int AArg, bool ATempoManual,
                               int AVezes = 0) {
        auto* b = benchmark::RegisterBenchmark(
            QStringLiteral("%1/%2").arg(QLatin1String(ANome), QLatin1String(onde)).toUtf8().constData(), AFuncao);
        b->ArgName("linhas")->Arg(AArg)->Unit(benchmark::kMillisecond);
        if (ATempoManual)
            b->UseManualTime();
        if (AVezes > 0)
            b->Iterations(AVezes);
    };
    const QList<int> tamanhos = soMemoria ? QList<int>() : g_parametros.Tamanhos;
    for (int linhas : tamanhos) {
        registrar("BM_BuscaSimplesWhatsapp", BM_BuscaSimplesWhatsapp, linhas, false);
        registrar("BM_LeituraDaFilaWhatsapp", BM_LeituraDaFilaWhatsapp, linhas, false);
        registrar("BM_AbrirPainelWhatsapp", BM_AbrirPainelWhatsapp, linhas, true);
        registrar("BM_RecarregarDuranteOEnvioWhatsapp", BM_RecarregarDuranteOEnvioWhatsapp, linhas, false, 100);
        registrar("BM_RecarregarAPedidoWhatsapp", BM_RecarregarAPedidoWhatsapp, linhas, false, 100);
        registrar("BM_BuscaSimplesEmail", BM_BuscaSimplesEmail, linhas, false);
        registrar("BM_LeituraDaFilaEmail", BM_LeituraDaFilaEmail, linhas, false);
        registrar("BM_AbrirPainelEmail", BM_AbrirPainelEmail, linhas, true);
        registrar("BM_RecarregarDuranteOEnvioEmail", BM_RecarregarDuranteOEnvioEmail, linhas, false, 100);
        registrar("BM_RecarregarAPedidoEmail", BM_RecarregarAPedidoEmail, linhas, false, 100);
    }
    if (!soMemoria)
        registrar("BM_ExcluirMarcados", BM_ExcluirMarcados, 2000, false);
    // The panels go while the application still exists.
    return RodarBenchmarks(argc, argv, [soMemoria] {
        if (soMemoria)
            MedirMemoria();
        ambiente.reset();
    });
}
