// Reload of each message panel over a queue of a given number of rows, beside
// the data module's read of the panel's own statement (the part of a reload
// that no panel work can shorten), and the memory the panels hold over
// repeated reloads. Target: each reload within 1.1x of its read.
//
//   PainelBench [--tamanhos=1000,10000,100000] [--servidor=127.0.0.1:3050]
//               [Google Benchmark flags, e.g. --benchmark_repetitions=5]
//
// BM_RecarregarPainel* time the read and the reload in every iteration, so
// that both see the same moment of a shared machine, and each first in every
// other iteration; their counters give the medians of both and the median of
// the iterations' ratios.
#include "comum/ParametrosDoBenchmark.h"
#include "comum/RodarBenchmarks.h"
#include "data/TelaConexao.h"
#include "dispatch/TelaPainelDeMensagensEmail.h"
#include "dispatch/TelaPainelDeMensagensWhatsapp.h"
#include "platform/Tarefas.h"
#include "ui_TelaPainelDeMensagensWhatsapp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

TParametrosDoBenchmark g_parametros;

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
        zap = std::make_unique<TfrmTelaPainelDeMensagensWhatsapp>();
        email = std::make_unique<TfrmTelaPainelDeMensagensEmail>();
        zap->resize(1008, 646);
        email->resize(1008, 646);
    }

    int linhas;
    TBancoDoBenchmark banco;
    TdtmUtils utils;
    std::unique_ptr<TfrmTelaPainelDeMensagensWhatsapp> zap;
    std::unique_ptr<TfrmTelaPainelDeMensagensEmail> email;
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

double Mediana(std::vector<double> AV)
{
    std::sort(AV.begin(), AV.end());
    return AV.empty() ? 0 : AV.size() % 2 ? AV[AV.size() / 2] : (AV[AV.size() / 2 - 1] + AV[AV.size() / 2]) / 2;
}

// Times ALer and ARecarregar in each iteration, in turns first one, then the
// other; the iteration's time is the reload's.
template <typename Leitura, typename Recarga>
void LerERecarregar(benchmark::State& AState, Leitura ALer, Recarga ARecarregar)
{
    std::vector<double> leituras;
    std::vector<double> recargas;
    // What the application does between two reloads: the replaced rows are
    // freed on a task while the event loop runs. The rows read go the same
    // way, so that neither timing frees rows and neither finds the allocator
    // as the other left it more often than the other does. Neither timing
    // shares the machine with that task. The pool keeps its threads, as the
    // application's does: waitForDone would end them, and the reload would
    // be timed starting one.
    const auto esperar = [] {
        QApplication::processEvents();
        while (TarefasEmCurso() > 0)
            QThread::usleep(100);
    };
    const auto ler = [&] {
        QElapsedTimer relogio;
        relogio.start();
        auto lidas = ALer();
        leituras.push_back(relogio.nsecsElapsed() / 1e9);
        IniciarTarefa([lidas = std::move(lidas)]() mutable { lidas.clear(); });
        esperar();
    };
    const auto recarregar = [&] {
        QElapsedTimer relogio;
        relogio.start();
        ARecarregar();
        recargas.push_back(relogio.nsecsElapsed() / 1e9);
        esperar();
    };
    esperar();
    for (auto _ : AState) {
        if (recargas.size() % 2 == 0) {
            ler();
            recarregar();
        } else {
            recarregar();
            ler();
        }
        AState.SetIterationTime(recargas.back());
    }
    // The ratio of each iteration's pair: the machine's slow and fast spells
    // move both timings of a pair alike, but can put the medians of the two
    // lists in different spells.
    std::vector<double> razoes;
    for (size_t i = 0; i < recargas.size(); ++i)
        razoes.push_back(recargas[i] / leituras[i]);
    AState.counters["leitura_ms"] = Mediana(leituras) * 1e3;
    AState.counters["recarga_ms"] = Mediana(recargas) * 1e3;
    AState.counters["razao"] = Mediana(razoes);
}

void BM_RecarregarPainelWhatsapp(benchmark::State& AState)
{
    TAmbiente& a = AmbienteCom(int(AState.range(0)));
    LerERecarregar(
        AState, [] { return dtmUtils->GetQueryResults(TfrmTelaPainelDeMensagensWhatsapp::ConsultaDaFila()); },
        [&] { a.zap->updateTelaMensagensWhatsapp(); });
    AState.counters["pendentes"] = a.zap->ui->ListaMensagensWhatsapp->topLevelItemCount();
}

void BM_RecarregarPainelEmail(benchmark::State& AState)
{
    TAmbiente& a = AmbienteCom(int(AState.range(0)));
    LerERecarregar(
        AState, [] { return dtmUtils->GetQueryResultEmail(TfrmTelaPainelDeMensagensEmail::ConsultaDaFila()); },
        [&] { a.email->UpdateTelaMensagensEmail(); });
}

// Each panel's statement alone, read by the data module as the reload reads it.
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

// RSS after a warm-up and after many more reloads of both panels, over the
// smallest queue of the run, or 10,000 rows if that is smaller.
void MedirMemoria()
{
    const int menor = *std::min_element(g_parametros.Tamanhos.cbegin(), g_parametros.Tamanhos.cend());
    TAmbiente& a = AmbienteCom(std::min(menor, 10000));
    const auto recarregar = [&](int AVezes) {
        for (int i = 0; i < AVezes; ++i) {
            a.zap->updateTelaMensagensWhatsapp();
            a.email->UpdateTelaMensagensEmail();
            QApplication::processEvents();
        }
        AguardarTarefas();
    };
    recarregar(10);
    const long antes = RssEmKb();
    recarregar(200);
    const long depois = RssEmKb();
    recarregar(200);
    const long fim = RssEmKb();
    std::printf("RSS after 10 reloads of both panels: %ld kB; after 200 more: %ld kB (%+ld kB); after 200 more: "
                "%ld kB (%+ld kB)\n",
                antes, depois, depois - antes, fim, fim - depois);
}

} // namespace

int main(int argc, char** argv)
{
    g_parametros = LerParametros(argc, argv, {1000, 10000, 100000});
    const char* onde = g_parametros.PeloServidor() ? "servidor" : "embutido";
    for (int linhas : std::as_const(g_parametros.Tamanhos)) {
        const auto registrar = [&](const char* ANome, void (*AFuncao)(benchmark::State&), bool ATempoManual) {
            auto* b = benchmark::RegisterBenchmark(
                QStringLiteral("%1/%2").arg(QLatin1String(ANome), QLatin1String(onde)).toUtf8().constData(), AFuncao);
            b->ArgName("linhas")->Arg(linhas)->Unit(benchmark::kMillisecond);
            if (ATempoManual)
                b->UseManualTime();
        };
        registrar("BM_LeituraDaFilaWhatsapp", BM_LeituraDaFilaWhatsapp, false);
        registrar("BM_RecarregarPainelWhatsapp", BM_RecarregarPainelWhatsapp, true);
        registrar("BM_LeituraDaFilaEmail", BM_LeituraDaFilaEmail, false);
        registrar("BM_RecarregarPainelEmail", BM_RecarregarPainelEmail, true);
    }
    // The panels go while the application still exists.
    return RodarBenchmarks(argc, argv, [] {
        MedirMemoria();
        ambiente.reset();
    });
}
