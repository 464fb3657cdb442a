#include "collection/FilaDeCobranca.h"

#include "collection/AtrasoDeEnvio.h"
#include "data/TelaConexao.h"
#include "platform/FormatoBrasileiro.h"

#include <QDate>

namespace {

const QString kTipoDaCobranca = QStringLiteral("uma_por_vez");

constexpr qsizetype InsercaoZap = 0;
constexpr qsizetype InsercaoEmail = 1;

} // namespace

const QStringList& TFilaDeCobranca::Insercoes()
{
    static const QStringList insercoes = {
        QStringLiteral("insert into mensagens_zap(codcli, cobranca, tempo, enviado, tipo_da_cobranca, "
                       "tempo_mensagem_base, n_documento) values(?, ?, ?, ?, ?, ?, ?)"),
        QStringLiteral("insert into mensagens_email(codcli, cobranca, enviado, tipo_da_cobranca, n_documento) "
                       "values(?, ?, ?, ?, ?)")};
    return insercoes;
}

int TFilaDeCobranca::Enfileirar(const QList<QueryResultDadosCliente>& ATitulos)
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
            // Nothing can change the range while a press holds the main
            // thread, so it is read once, when the first title needs it.
            if (!m_faixa)
                m_faixa = GetDelayDeEnvioZap();
            tempo = MetadeDoAtraso(SortearAtraso(m_faixa->Inicio, m_faixa->Fim));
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
    if (!m_insercoes)
        m_insercoes = frmTelaConexao->Banco.Preparar(Insercoes());
    m_insercoes->ExecutarJuntos(execucoes);
    return int(ATitulos.size());
}
