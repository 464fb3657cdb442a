// Reload of a message panel over a long queue on the embedded database, and
// the memory the panel holds over repeated reloads.
#include "comum/RodarBenchmarks.h"
#include "data/TelaConexao.h"
#include "dispatch/TelaPainelDeMensagensEmail.h"
#include "dispatch/TelaPainelDeMensagensWhatsapp.h"
#include "support/BancoDeTeste.h"
#include "ui_TelaPainelDeMensagensWhatsapp.h"

#include <QApplication>
#include <QFile>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int LinhasNaFila = 10000;

// 0..9999 from two digit columns (a recursive set may not go past 1024 deep).
const QString Numeros = QStringLiteral(
    "WITH RECURSIVE d AS (SELECT 0 AS i FROM rdb$database UNION ALL SELECT i + 1 FROM d WHERE i < 99) "
    "SELECT a.i * 100 + b.i AS n FROM d a CROSS JOIN d b");

// A database whose queues hold 10,000 rows of `clientes` customers, in the
// mix of a working queue: most pending, a quarter sent, some failed or deleted.
struct Ambiente {
    explicit Ambiente(int clientes)
    {
        dtmUtils = &utils;
        db.Executar(QStringLiteral("INSERT INTO clientes (id, nomcli, telcel, telcel_contato, email, situacao) "
                                   "SELECT 1000 + n, 'CLIENTE NUMERO ' || n, '629' || LPAD(n, 8, '0'), 'Contato', "
                                   "'cliente' || n || '@example.com', '1' FROM (%1) WHERE n < %2")
                        .arg(Numeros).arg(clientes));
        const QString status = QStringLiteral(
            "CASE WHEN MOD(n, 20) < 12 THEN 'False' WHEN MOD(n, 20) < 17 THEN 'True' WHEN MOD(n, 20) = 17 "
            "THEN 'Data Invalida' WHEN MOD(n, 20) = 18 THEN '%1' ELSE 'Deletado' END");
        db.Executar(QStringLiteral("INSERT INTO mensagens_zap (codcli, cobranca, tempo, tempo_mensagem_base, enviado, "
                                   "tipo_da_cobranca, n_documento, status_telcel1) SELECT 1000 + MOD(n, %1), "
                                   "'01/01/2030', MOD(n, 30), MOD(n, 7), TRIM(%2), 'uma_por_vez', '1001', 'Sucesso' "
                                   "FROM (%3) WHERE n < %4")
                        .arg(clientes).arg(status.arg("Numero Invalido"), Numeros).arg(LinhasNaFila));
        db.Executar(QStringLiteral("INSERT INTO mensagens_email (codcli, cobranca, enviado, tipo_da_cobranca, "
                                   "n_documento) SELECT 1000 + MOD(n, %1), '01/01/2030', TRIM(%2), 'uma_por_vez', '1001' "
                                   "FROM (%3) WHERE n < %4")
                        .arg(clientes).arg(status.arg("E-mail Invalido"), Numeros).arg(LinhasNaFila));
        zap = std::make_unique<TfrmTelaPainelDeMensagensWhatsapp>();
        email = std::make_unique<TfrmTelaPainelDeMensagensEmail>();
        zap->resize(1008, 646);
        email->resize(1008, 646);
    }

    BancoDeTeste db;
    TdtmUtils utils;
    std::unique_ptr<TfrmTelaPainelDeMensagensWhatsapp> zap;
    std::unique_ptr<TfrmTelaPainelDeMensagensEmail> email;
};

// One database per customer count, kept until the benchmarks end.
std::map<int, std::unique_ptr<Ambiente>> ambientes;

Ambiente& AmbienteCom(int clientes)
{
    auto& a = ambientes[clientes];
    if (!a)
        a = std::make_unique<Ambiente>(clientes);
    frmTelaConexao = &a->db.Conexao();
    dtmUtils = &a->utils;
    return *a;
}

// With repetitions, the fastest one too: on a shared machine it is the
// figure least disturbed by other work.
void ComMinimo(benchmark::internal::Benchmark* b)
{
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_RecarregarPainelWhatsapp(benchmark::State& state)
{
    Ambiente& a = AmbienteCom(int(state.range(0)));
    for (auto _ : state)
        a.zap->updateTelaMensagensWhatsapp();
    state.counters["pendentes"] = a.zap->ui->ListaMensagensWhatsapp->topLevelItemCount();
}
BENCHMARK(BM_RecarregarPainelWhatsapp)
    ->ArgName("clientes")->Arg(6)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Apply(ComMinimo);

void BM_RecarregarPainelEmail(benchmark::State& state)
{
    Ambiente& a = AmbienteCom(int(state.range(0)));
    for (auto _ : state)
        a.email->UpdateTelaMensagensEmail();
}
BENCHMARK(BM_RecarregarPainelEmail)
    ->ArgName("clientes")->Arg(6)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Apply(ComMinimo);

// The WhatsApp panel's statement alone: the part of a reload spent reading
// the rows through the connection, which no panel work can shorten.
void BM_LeituraDaFilaWhatsapp(benchmark::State& state)
{
    AmbienteCom(6);
    for (auto _ : state)
        dtmUtils->GetQueryResults(QStringLiteral(
            "SELECT mz.id, mz.tentativa_de_envio, mz.log_erro, mz.log_erro2, mz.status_telcel1, mz.status_telcel2, "
            "c.id AS codcli, c.nomcli, SUM(CASE WHEN mz.enviado = 'False' THEN mz.tempo + mz.tempo_mensagem_base "
            "ELSE 0 END) AS tempo, mz.enviado FROM mensagens_zap AS mz JOIN clientes AS c ON mz.codcli = c.id "
            "WHERE(mz.enviado NOT LIKE '%Deletado' or mz.enviado = 'Deletado') GROUP BY mz.id, c.id, c.nomcli, "
            "mz.enviado, mz.tentativa_de_envio, mz.log_erro, mz.log_erro2, mz.status_telcel1, mz.status_telcel2 "
            "ORDER BY mz.id desc;"));
}
BENCHMARK(BM_LeituraDaFilaWhatsapp)->Unit(benchmark::kMillisecond)->Apply(ComMinimo);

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

// RSS after a warm-up and after many more reloads of both panels.
void MedirMemoria()
{
    Ambiente& a = AmbienteCom(200);
    // The rows a reload replaces are freed on a task of their own: the
    // figures are taken once those are done.
    const auto recarregar = [&](int vezes) {
        for (int i = 0; i < vezes; ++i) {
            a.zap->updateTelaMensagensWhatsapp();
            a.email->UpdateTelaMensagensEmail();
            QApplication::processEvents();
        }
        QThreadPool::globalInstance()->waitForDone();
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
    // The panels go while the application still exists.
    return RodarBenchmarks(argc, argv, [] {
        MedirMemoria();
        ambientes.clear();
    });
}
