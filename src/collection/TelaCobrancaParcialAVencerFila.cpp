// "Fazer Cobrança": the ticked documents become queued WhatsApp and e-mail messages.
#include "collection/TelaCobrancaParcialAVencer.h"
#include "ui_TelaCobrancaParcialAVencer.h"

#include "channels/DelayDeEnvioZap.h"
#include "collection/AtrasoDeEnvio.h"
#include "collection/AtualizacaoDosPaineis.h"
#include "collection/TitulosDosDocumentos.h"
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/TextoSql.h"
#include "platform/Dialogos.h"
#include "platform/Erros.h"
#include "platform/FormatoBrasileiro.h"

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

// What a row was listed with; none for a customer code that is no whole
// number, which no title has.
std::optional<TDocumento> DocumentoDaLinha(const QTreeWidgetItem* AItem)
{
    const std::optional<qlonglong> codcli = InteiroSql(TfrmTelaCobrancaParcialAVencer::CodCliListado(AItem));
    if (!codcli)
        return std::nullopt;
    return Documento(TfrmTelaCobrancaParcialAVencer::DocumentoListado(AItem), *codcli);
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
