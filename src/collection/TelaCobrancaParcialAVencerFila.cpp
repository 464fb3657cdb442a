// "Fazer Cobrança": the ticked documents become queued WhatsApp and e-mail messages.
#include "collection/TelaCobrancaParcialAVencer.h"
#include "ui_TelaCobrancaParcialAVencer.h"

#include "collection/AtualizacaoDosPaineis.h"
#include "collection/FilaDeCobranca.h"
#include "collection/TitulosDosDocumentos.h"
#include "data/dmUtils.h"
#include "platform/Dialogos.h"
#include "platform/Erros.h"
#include "platform/TextoSql.h"

#include <QHash>
#include <QSet>
#include <QTreeWidget>

namespace {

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
    TFilaDeCobranca fila;
    int enfileirados = 0;
    try {
        // Every ticked row's titles are read before the first is written.
        const QHash<TDocumento, QList<QueryResultDadosCliente>> titulos = TitulosDosDocumentos(documentos);
        for (const auto& [item, documento] : std::as_const(marcadas)) {
            if (documento)
                enfileirados += fila.Enfileirar(titulos.value(*documento));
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
