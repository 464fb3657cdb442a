// "Incluir Clientes dentro do Prazo" over a period of 20,000 titles with a
// CPF_CNPJ.txt of a given number of entries, against the same listing with
// no file. Target: within 1.5x of the listing without a list.
//
//   ListagemBench [--tamanhos=1000,10000] [--servidor=127.0.0.1:3050]
//                 [Google Benchmark flags, e.g. --benchmark_min_time=10x]
//
// --tamanhos gives the list's entries. 1,000 active customers, each with a
// CPF/CNPJ, have ten documents of two open installments in the period, so
// 10,000 rows are listed. Every customer's CPF/CNPJ is in the list and the
// other entries name nobody, so both listings show the same rows. Each
// iteration times both, in turns one first; the counters give the medians
// of both and the median of the iterations' ratios.
#include "collection/TelaCobrancaParcialAVencer.h"
#include "comum/Mediana.h"
#include "comum/ParametrosDoBenchmark.h"
#include "comum/RodarBenchmarks.h"
#include "platform/Caminhos.h"
#include "platform/FormatoBrasileiro.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"

#include <QAbstractButton>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kClientes = 1000;
constexpr int kDocumentosPorCliente = 10;

TParametrosDoBenchmark g_parametros;

QString CpfCnpj(int AN)
{
    return QStringLiteral("%1.%2.%3-%4")
        .arg(AN / 1000000 % 1000, 3, 10, QLatin1Char('0'))
        .arg(AN / 1000 % 1000, 3, 10, QLatin1Char('0'))
        .arg(AN % 1000, 3, 10, QLatin1Char('0'))
        .arg(AN % 97, 2, 10, QLatin1Char('0'));
}

void CriarTitulos(TBancoDeTeste& ADb)
{
    ADb.Executar(QStringLiteral("delete from np"));
    ADb.Executar(
        QStringLiteral("execute block as declare n integer = 0; declare d integer; begin while (n < %1) do begin "
                       "insert into clientes (id, nomcli, telcel, email, cpf_cnpj, situacao) values (1000 + :n, "
                       "'CLIENTE NUMERO ' || :n, '629' || lpad(:n, 8, '0'), 'cliente' || :n || '@example.com', "
                       "lpad(:n / 1000000, 3, '0') || '.' || lpad(mod(:n / 1000, 1000), 3, '0') || '.' || "
                       "lpad(mod(:n, 1000), 3, '0') || '-' || lpad(mod(:n, 97), 2, '0'), '1'); "
                       "d = 0; while (d < %2) do begin "
                       "insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) values "
                       "('L' || :n || '-' || :d, 1000 + :n, 'CLIENTE NUMERO ' || :n, CURRENT_DATE + 1 + :d, 10, 1, 2, "
                       "'A'); "
                       "insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) values "
                       "('L' || :n || '-' || :d, 1000 + :n, 'CLIENTE NUMERO ' || :n, CURRENT_DATE + 31 + :d, 10, 2, 2, "
                       "'A'); "
                       "d = d + 1; end n = n + 1; end end")
            .arg(kClientes)
            .arg(kDocumentosPorCliente));
}

// Every customer's CPF/CNPJ, spread among entries that name nobody.
QByteArray Lista(int AEntradas)
{
    QByteArray texto;
    for (int i = 0; i < AEntradas; ++i) {
        const int cliente = i * kClientes / AEntradas;
        const bool nomeia = i * kClientes % AEntradas < kClientes;
        texto += (nomeia ? CpfCnpj(cliente) : CpfCnpj(900000000 + i)).toLatin1() + "\r\n";
    }
    return texto;
}

void BM_Listagem(benchmark::State& AState)
{
    const int entradas = int(AState.range(0));
    TBancoDoBenchmark banco(g_parametros);
    TBancoDeTeste& db = banco.Banco();
    TDialogosRoteirizados dialogos;
    CriarTitulos(db);
    TfrmTelaCobrancaParcialAVencer tela;
    Filho<QLineEdit>(tela, "Vencimento1").setText(FormatarData(QDate::currentDate()));
    Filho<QLineEdit>(tela, "Vencimento2").setText(FormatarData(QDate::currentDate().addDays(60)));
    auto& incluirTodos = Filho<QAbstractButton>(tela, "BotaoAddAllClients");
    const auto& lista = Filho<QTreeWidget>(tela, "CobrarClientes");
    const QString arquivo = CaminhoNaPastaDoExecutavel(QStringLiteral("CPF_CNPJ.txt"));
    const QByteArray conteudo = Lista(entradas);

    std::vector<double> semLista;
    std::vector<double> comLista;
    int linhasSem = 0;
    int linhasCom = 0;
    const auto listar = [&](bool AComLista, std::vector<double>& ATempos, int& ALinhas) {
        QFile::remove(arquivo);
        if (AComLista) {
            QFile f(arquivo);
            f.open(QIODevice::WriteOnly);
            f.write(conteudo);
        }
        QElapsedTimer relogio;
        relogio.start();
        incluirTodos.click();
        ATempos.push_back(relogio.nsecsElapsed() / 1e9);
        ALinhas = lista.topLevelItemCount();
    };
    for (auto _ : AState) {
        if (comLista.size() % 2 == 0) {
            listar(false, semLista, linhasSem);
            listar(true, comLista, linhasCom);
        } else {
            listar(true, comLista, linhasCom);
            listar(false, semLista, linhasSem);
        }
        AState.SetIterationTime(comLista.back());
    }
    if (!dialogos.Caixas().isEmpty())
        AState.SkipWithError(dialogos.Textos().join(QLatin1Char('\n')).toStdString().c_str());
    else if (linhasCom != linhasSem || linhasSem != kClientes * kDocumentosPorCliente)
        AState.SkipWithError(QStringLiteral("the listings showed %1 and %2 rows, not one for each of the %3 documents")
                                 .arg(linhasSem)
                                 .arg(linhasCom)
                                 .arg(kClientes * kDocumentosPorCliente)
                                 .toStdString()
                                 .c_str());
    AState.counters["sem_lista_ms"] = Mediana(semLista) * 1e3;
    AState.counters["com_lista_ms"] = Mediana(comLista) * 1e3;
    AState.counters["razao"] = MedianaDasRazoes(comLista, semLista);
    AState.counters["linhas"] = linhasCom;
}

} // namespace

int main(int argc, char** argv)
{
    g_parametros = LerParametros(argc, argv, {1000, 10000});
    const char* onde = g_parametros.PeloServidor() ? "servidor" : "embutido";
    auto* b = benchmark::RegisterBenchmark(
        QStringLiteral("BM_Listagem/%1").arg(QLatin1String(onde)).toUtf8().constData(), BM_Listagem);
    b->ArgName("entradas")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);
    for (int entradas : std::as_const(g_parametros.Tamanhos))
        b->Arg(entradas);
    return RodarBenchmarks(argc, argv);
}
