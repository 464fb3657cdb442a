// "Fazer Cobrança": the ticked documents become queued WhatsApp and e-mail messages.
#include "collection/TelaCobrancaParcialAVencer.h"
#include "ui_TelaCobrancaParcialAVencer.h"

#include "channels/DelayDeEnvioZap.h"
#include "collection/AtrasoDeEnvio.h"
#include "collection/AtualizacaoDosPaineis.h"
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/Dialogos.h"
#include "platform/Erros.h"
#include "platform/FormatoBrasileiro.h"
#include "platform/TextoSql.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QTreeWidget>

namespace {

const QString kTipoDaCobranca = QStringLiteral("uma_por_vez");

// The two rows of each title, prepared on a press's first title: the engine
// parses each text once, however many titles go.
const QStringList kInsercoes = {
    QStringLiteral("insert into mensagens_zap(codcli, cobranca, tempo, enviado, tipo_da_cobranca, "
                   "tempo_mensagem_base, n_documento) values(?, ?, ?, ?, ?, ?, ?)"),
    QStringLiteral("insert into mensagens_email(codcli, cobranca, enviado, tipo_da_cobranca, n_documento) "
                   "values(?, ?, ?, ?, ?)")};
constexpr qsizetype InsercaoZap = 0;
constexpr qsizetype InsercaoEmail = 1;

// The engine takes at most 255 tables and derived tables in one statement,
// and each document listed in it is one.
constexpr qsizetype DocumentosPorConsulta = 200;

// A ticked row's document number and customer, as its titles come back with
// them: the engine compares texts without their trailing blanks.
using TDocumento = std::pair<QString, qlonglong>;

TDocumento Documento(const QString& ANumero, qlonglong ACodCli)
{
    qsizetype fim = ANumero.size();
    while (fim > 0 && ANumero[fim - 1] == QLatin1Char(' '))
        --fim;
    return {ANumero.left(fim), ACodCli};
}

// What a row was listed with; none for a customer code that is no whole
// number, which no title has.
std::optional<TDocumento> DocumentoDaLinha(const QTreeWidgetItem* AItem)
{
    const std::optional<qlonglong> codcli = TdtmUtils::InteiroSql(TfrmTelaCobrancaParcialAVencer::CodCliListado(AItem));
    if (!codcli)
        return std::nullopt;
    return Documento(TfrmTelaCobrancaParcialAVencer::DocumentoListado(AItem), *codcli);
}

// The open titles of the documents, read a couple of hundred documents to a
// statement. A document's titles come by name and, where names tie, by
// installment count, installment, value and due date: the order the engine
// gave them when each document was read on its own, which a statement over
// many documents does not keep by itself.
// The documents are a derived table joined to np. Its first part reads no row
// but has the engine size the table like np, so that where np.numero has no
// index np is read once and matched by hashing, not read once per document;
// where it has one, each document is looked up. The do-not-charge test is
// made on the document's customer, the title's own, so that it runs once per
// document and not for every title of np.
QHash<TDocumento, QList<QueryResultDadosCliente>> TitulosDosDocumentos(const QList<TDocumento>& ADocumentos)
{
    QHash<TDocumento, QList<QueryResultDadosCliente>> titulos;
    titulos.reserve(ADocumentos.size());
    for (qsizetype i = 0; i < ADocumentos.size(); i += DocumentosPorConsulta) {
        QStringList listados;
        for (const TDocumento& documento : ADocumentos.mid(i, DocumentosPorConsulta))
            listados << QStringLiteral("select %1, %2 from rdb$database")
                            .arg(QuotedStr(documento.first), QString::number(documento.second));
        const QList<QueryResultDadosCliente> lidos = TfrmTelaCobrancaParcialAVencer::GetQueryResults(
            QStringLiteral("select np.codcli, np.parcela, np.parcelat, np.datvenc, np.valor, np.numero, np.nomcli, "
                           "c.telcel, c.telcel2, c.email from np "
                           "join (select first 0 numero, codcli from np union all %1) w "
                           "on np.numero = w.numero and np.codcli = w.codcli "
                           "join clientes c on np.codcli = c.id "
                           "where np.status = 'A' and w.codcli not in (select codcli from nao_cobrar) "
                           "order by np.nomcli, np.numero, np.parcelat, np.parcela, np.valor, np.datvenc")
                .arg(listados.join(QStringLiteral(" union all "))));
        for (const QueryResultDadosCliente& titulo : lidos)
            titulos[Documento(titulo.NumeroDocumento, titulo.CodigoCliente.toLongLong())].append(titulo);
    }
    return titulos;
}

// What the error box adds: how many titles went into the queues before the
// error, so that the operator knows a second press queues only the rest.
QString TitulosEnfileiradosAntesDoErro(int ATitulos)
{
    if (ATitulos == 0)
        return QStringLiteral("Nenhum título foi enfileirado.");
    if (ATitulos == 1)
        return QStringLiteral("1 título foi enfileirado antes do erro e desmarcado na lista.");
    return QStringLiteral("%1 títulos foram enfileirados antes do erro e desmarcados na lista.").arg(ATitulos);
}

} // namespace

void TfrmTelaCobrancaParcialAVencer::BotaoFazerCobrancaClick()
{
    QTreeWidget* lista = ui->CobrarClientes;
    if (!TdtmUtils::TemCheckBoxMarcado(lista)) {
        MostrarMensagem(QStringLiteral("Selecione com ☑ os Clientes antes de fazer a cobrança!"));
        return;
    }
    QList<std::pair<QTreeWidgetItem*, std::optional<TDocumento>>> marcadas;
    QList<TDocumento> documentos;
    QSet<TDocumento> listados;
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lista->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        const std::optional<TDocumento> documento = DocumentoDaLinha(item);
        marcadas.append({item, documento});
        if (documento && !listados.contains(*documento)) {
            listados.insert(*documento);
            documentos.append(*documento);
        }
    }
    // Nothing can change the range while this handler holds the main thread,
    // so it is read once, when the first title needs it.
    std::optional<TDelayDeEnvioZap> faixa;
    int enfileirados = 0;
    try {
        // Every ticked row's titles are read before the first is written.
        const QHash<TDocumento, QList<QueryResultDadosCliente>> titulos = TitulosDosDocumentos(documentos);
        std::optional<TComandosPreparados> insercoes;
        for (const auto& [item, documento] : std::as_const(marcadas)) {
            if (documento)
                enfileirados += EnfileirarTitulos(titulos.value(*documento), faixa, insercoes);
            // A row queued is not queued again by another press.
            item->setCheckState(0, Qt::Unchecked);
        }
    } catch (const std::exception& e) {
        throw TErro(TextoDoErro(e) + QStringLiteral("\r\n\r\n") + TitulosEnfileiradosAntesDoErro(enfileirados));
    }
    Dialogos().Aviso(QStringLiteral("Acesse o Painel de Mensagens!"),
                     QStringLiteral("Acesse o Painel de mensagens e inicie o Serviço de envio%1"
                                    "tanto dos e-mails, quanto das mensagens do Whatsapp!")
                         .arg(QStringLiteral("\r\n")),
                     TTipoDialogo::Aviso);
    lista->clear();
    AtualizarPaineis();
    MostrarSelecaoDePainel();
}

int TfrmTelaCobrancaParcialAVencer::EnfileirarTitulos(const QList<QueryResultDadosCliente>& ATitulos,
                                                      std::optional<TDelayDeEnvioZap>& AFaixa,
                                                      std::optional<TComandosPreparados>& AInsercoes)
{
    const QDate hoje = QDate::currentDate();
    QList<TComandosPreparados::TExecucao> execucoes;
    for (const QueryResultDadosCliente& titulo : ATitulos) {
        const QString codcli = QString::number(StrToInt(titulo.CodigoCliente));
        const QString cobranca = titulo.DataDeVencimento;
        QString status = QStringLiteral("Data Invalida");
        int tempo = 0;
        if (StrToDate(cobranca) >= hoje) {
            status = QStringLiteral("False");
            if (!AFaixa)
                AFaixa = GetDelayDeEnvioZap();
            tempo = MetadeDoAtraso(SortearAtraso(AFaixa->Inicio, AFaixa->Fim));
        }
        execucoes.append({InsercaoZap,
                          {codcli, cobranca, QString::number(tempo), status, kTipoDaCobranca, QString::number(tempo),
                           titulo.NumeroDocumento}});
        execucoes.append({InsercaoEmail, {codcli, cobranca, status, kTipoDaCobranca, titulo.NumeroDocumento}});
    }
    // The row's titles go in together: a press that fails part-way leaves
    // each row wholly queued or not at all.
    if (execucoes.isEmpty())
        return 0;
    if (!AInsercoes)
        AInsercoes = frmTelaConexao->Banco.Preparar(kInsercoes);
    AInsercoes->ExecutarJuntos(execucoes);
    return int(ATitulos.size());
}
