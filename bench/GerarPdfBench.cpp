// Time to make one title's boleto PDF, database read included. Target: under
// 30 ms per PDF.
#include "comum/RodarBenchmarks.h"
#include "data/BoletoPdf.h"
#include "support/BancoDeTeste.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_GerarPdf(benchmark::State& AState)
{
    TBancoDeTeste db;
    TBoletoPdf boleto;
    // The fixture's stored lines differ from the computed ones; their
    // warnings would only time the console.
    const QtMessageHandler anterior = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {
    });
    for (auto _ : AState)
        benchmark::DoNotOptimize(boleto.GerarPdf(TTituloDaFila{QStringLiteral("1"), QStringLiteral("1002"), {}}));
    qInstallMessageHandler(anterior);
}
BENCHMARK(BM_GerarPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RodarBenchmarks(argc, argv);
}
