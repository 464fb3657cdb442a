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

namespace {

const QString kTipoDaCobranca = QStringLiteral("uma_por_vez");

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
    // Nothing can change the range while this handler holds the main thread,
    // so it is read once, when the first title needs it.
    std::optional<TDelayDeEnvioZap> faixa;
    int enfileirados = 0;
    try {
        for (int i = 0; i < lista->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = lista->topLevelItem(i);
            if (item->checkState(0) != Qt::Checked)
                continue;
            enfileirados += EnfileirarTitulos(CodCliListado(item), DocumentoListado(item), faixa);
            // A row queued is not queued again by another press.
            item->setCheckState(0, Qt::Unchecked);
        }
    } catch (const std::exception& e) {
        throw Erro(TextoDoErro(e) + QStringLiteral("\r\n\r\n") + TitulosEnfileiradosAntesDoErro(enfileirados));
    }
    Dialogos().Aviso(QStringLiteral("Acesse o Painel de Mensagens!"),
                     QStringLiteral("Acesse o Painel de mensagens e inicie o Serviço de envio%1"
                                    "tanto dos e-mails, quanto das mensagens do Whatsapp!")
                         .arg(QStringLiteral("\r\n")),
                     TipoDialogo::Aviso);
    lista->clear();
    AtualizarPaineis();
    MostrarSelecaoDePainel();
}

int TfrmTelaCobrancaParcialAVencer::EnfileirarTitulos(const QString& ACodCli, const QString& ANumeroDocumento,
                                                      std::optional<TDelayDeEnvioZap>& AFaixa)
{
    // Only the row's own customer's open titles, and never for a customer put
    // on the do-not-charge list since the list was filled.
    const QList<QueryResultDadosCliente> titulos = GetQueryResults(
        QStringLiteral("select np.codcli, np.parcela, np.parcelat, np.datvenc, np.valor, np.numero, np.nomcli, "
                       "c.telcel, c.telcel2, c.email from np join clientes c on np.codcli = c.id "
                       "where np.numero = %1 and np.codcli = %2 and np.status = 'A' "
                       "and np.codcli not in (select codcli from nao_cobrar) order by np.nomcli, np.numero")
            .arg(QuotedStr(ANumeroDocumento), QuotedStr(ACodCli)));

    const QDate hoje = QDate::currentDate();
    QStringList comandos;
    for (const QueryResultDadosCliente& titulo : titulos) {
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
        comandos << QStringLiteral("insert into mensagens_zap(codcli, cobranca, tempo, enviado, tipo_da_cobranca, "
                                   "tempo_mensagem_base, n_documento) values(%1, %2, %3, %4, %5, %6, %7)")
                        .arg(codcli, QuotedStr(cobranca), QString::number(tempo), QuotedStr(status),
                             QuotedStr(kTipoDaCobranca), QString::number(tempo), QuotedStr(titulo.NumeroDocumento));
        comandos << QStringLiteral("insert into mensagens_email(codcli, cobranca, enviado, tipo_da_cobranca, "
                                   "n_documento) values(%1, %2, %3, %4, %5)")
                        .arg(codcli, QuotedStr(cobranca), QuotedStr(status), QuotedStr(kTipoDaCobranca),
                             QuotedStr(titulo.NumeroDocumento));
    }
    // The row's titles go in together: a press that fails part-way leaves
    // each row wholly queued or not at all.
    if (!comandos.isEmpty())
        ExecutarComandos(comandos);
    return int(titulos.size());
}
