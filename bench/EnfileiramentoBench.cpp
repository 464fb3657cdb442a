// Queuing 1,000 and 10,000 titles (ten to a document) through "Fazer
// Cobrança" on the embedded database, against isql-fb running the same INSERT
// statements with a commit after each on a copy of the same database. Target:
// the queuing within 1.5x of isql-fb.
#include "comum/RodarBenchmarks.h"
#include "collection/AtrasoDeEnvio.h"
#include "collection/TelaCobrancaParcialAVencer.h"
#include "data/TelaConexao.h"
#include "platform/TextoSql.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "ui_TelaCobrancaParcialAVencer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <map>

namespace {

constexpr int kParcelas = 10;

// What the queuing of a number of titles wrote, as INSERT statements in the
// order it wrote them, and how long it took.
struct TFila {
    QStringList Insercoes;
    double Segundos = 0;
};
std::map<int, TFila> g_filas;

void CriarTitulos(BancoDeTeste& db, int documentos)
{
    db.Executar(QStringLiteral(
        "execute block as declare d integer = 0; declare p integer; begin "
        "while (d < %1) do begin p = 1; "
        "while (p <= %2) do begin "
        "insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) "
        "values ('B' || :d, 1, 'MARIA DA SILVA SANTOS', CURRENT_DATE + :p, 10, :p, %2, 'A'); p = p + 1; end "
        "d = d + 1; end end")
                    .arg(documentos)
                    .arg(kParcelas));
}

QStringList InsercoesFeitas(BancoDeTeste& db)
{
    const QList<QStringList> zap = db.Conexao().GetQueryResults(QStringLiteral(
        "select codcli, cobranca, tempo, enviado, tipo_da_cobranca, tempo_mensagem_base, n_documento "
        "from mensagens_zap order by id"));
    const QList<QStringList> email = db.Conexao().GetQueryResults(
        QStringLiteral("select codcli, cobranca, enviado, tipo_da_cobranca, n_documento from mensagens_email order by id"));
    QStringList sql;
    for (qsizetype i = 0; i < zap.size(); ++i) {
        const QStringList& z = zap[i];
        const QStringList& e = email[i];
        sql << QStringLiteral("insert into mensagens_zap(codcli, cobranca, tempo, enviado, tipo_da_cobranca, "
                              "tempo_mensagem_base, n_documento) values(%1, %2, %3, %4, %5, %6, %7);")
                   .arg(z[0], QuotedStr(z[1]), z[2], QuotedStr(z[3]), QuotedStr(z[4]), z[5], QuotedStr(z[6]));
        sql << QStringLiteral("insert into mensagens_email(codcli, cobranca, enviado, tipo_da_cobranca, n_documento) "
                              "values(%1, %2, %3, %4, %5);")
                   .arg(e[0], QuotedStr(e[1]), QuotedStr(e[2]), QuotedStr(e[3]), QuotedStr(e[4]));
    }
    return sql;
}

void BM_FazerCobranca(benchmark::State& state)
{
    const int titulos = int(state.range(0));
    const int documentos = titulos / kParcelas;
    BancoDeTeste db;
    DialogosRoteirizados dialogos;
    CriarTitulos(db, documentos);
    TfrmTelaCobrancaParcialAVencer tela;
    SemearGeradorDeAtraso(1);
    TFila& fila = g_filas[titulos];
    for (auto _ : state) {
        state.PauseTiming();
        db.Executar(QStringLiteral("delete from mensagens_zap"));
        db.Executar(QStringLiteral("delete from mensagens_email"));
        for (int d = 0; d < documentos; ++d) {
            tela.AdicionarLinha({QStringLiteral("1"), QStringLiteral("MARIA DA SILVA SANTOS"),
                                 QStringLiteral("B%1").arg(d), {}, {}, {}});
            tela.ui->CobrarClientes->topLevelItem(d)->setCheckState(0, Qt::Checked);
        }
        state.ResumeTiming();
        QElapsedTimer relogio;
        relogio.start();
        tela.BotaoFazerCobrancaClick();
        fila.Segundos = relogio.elapsed() / 1000.0;
    }
    fila.Insercoes = InsercoesFeitas(db);
    if (fila.Insercoes.size() != 2 * titulos)
        state.SkipWithError("the queuing did not write one row per title in each queue");
    state.counters["titulos"] = double(fila.Insercoes.size() / 2);
}
BENCHMARK(BM_FazerCobranca)->Arg(1000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

// isql-fb's run, timed by hand so that the ratio can be reported beside it.
void BM_IsqlMesmosInserts(benchmark::State& state)
{
    const auto fila = g_filas.find(int(state.range(0)));
    if (fila == g_filas.end() || fila->second.Insercoes.isEmpty()) {
        state.SkipWithError("run together with BM_FazerCobranca");
        return;
    }
    QTemporaryDir pasta;
    const QString banco = pasta.filePath(QStringLiteral("isql.fdb"));
    const QString script = pasta.filePath(QStringLiteral("insercoes.sql"));
    double segundos = 0;
    for (auto _ : state) {
        QFile::remove(banco);
        QFile::copy(ModeloDoBancoDeTeste(), banco);
        QFile::setPermissions(banco, QFile::ReadOwner | QFile::WriteOwner);
        QFile f(script);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QStringLiteral("CONNECT '%1' USER 'SYSDBA';\n").arg(banco).toUtf8());
        for (const QString& insercao : std::as_const(fila->second.Insercoes))
            f.write((insercao + QStringLiteral("\nCOMMIT;\n")).toUtf8());
        f.close();
        QElapsedTimer relogio;
        relogio.start();
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                              QStringLiteral("-bail"), QStringLiteral("-i"), script});
        isql.waitForFinished(-1);
        segundos = relogio.elapsed() / 1000.0;
        if (isql.exitCode() != 0)
            state.SkipWithError(("isql-fb failed: " + isql.readAllStandardError().toStdString()).c_str());
        state.SetIterationTime(segundos);
    }
    state.counters["fila_s"] = fila->second.Segundos;
    state.counters["isql_s"] = segundos;
    state.counters["razao"] = segundos > 0 ? fila->second.Segundos / segundos : 0;
}
BENCHMARK(BM_IsqlMesmosInserts)->Arg(1000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
    return RodarBenchmarks(argc, argv);
}
