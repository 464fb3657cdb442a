/*
 * Runs the reply check for one day. Verificar converts the typed date, queries the sent rows still
 * without an outcome, and pairs each row with the customer's two phones. ChecarMensagens then
 * walks them phone by phone, checking the pause flag before each one. Each phone's chat is fetched
 * from the gateway and classified. A classified answer is appended to the row's column and logged.
 * A phone that cannot be classified or stored only raises the count of unchecked phones. Every
 * line goes to the screen callback and to the log file through Registrar.
 */
#include "dispatch/respostas/VerificacaoDeFeedback.h"

#include "channels/GatewayWhatsapp.h"
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "dispatch/respostas/RespostaDoCliente.h"
#include "platform/Caminhos.h"
#include "platform/ClienteFirebird.h"
#include "platform/Dialogos.h"
#include "platform/FormatoBrasileiro.h"
#include "platform/TextoSql.h"

#include <QDate>
#include <QFile>

namespace {

// Only a date typed to its last digit converts; "10/05/24" is partly typed.
bool ConverterData(const QString& ATexto, QDate& AData)
{
    // The length check comes first: "10/05/2024" reaches TryStrToDate, while "10/05/24" is
    // rejected without being parsed.
    return ATexto.size() == 10 && TryStrToDate(ATexto, AData);
}

QString LinhaDoLog(TRespostaDoCliente AResposta, const QString& ACodCli, const QString& ATelefone)
{
    switch (AResposta) {
    case TRespostaDoCliente::SemResposta:
        return QStringLiteral("O cliente nº: |%1|  Telcel: %2 não respondeu a mensagem.").arg(ACodCli, ATelefone);
    case TRespostaDoCliente::RespostaInvalida:
        return QStringLiteral("O CLIENTE Nº: |%1|  TELCEL: |%2| DIGITOU UMA RESPOSTA INVÁLIDA, VERIFIQUE MANUALMENTE!")
            .arg(ACodCli, ATelefone);
    case TRespostaDoCliente::Recusou:
        return QStringLiteral("O cliente nº: |%1|  TelCel: %2 NÃO deseja mais receber as mensagens de cobrança.")
            .arg(ACodCli, ATelefone);
    }
    // Reached only by a value outside the three cases; the caller then registers an empty line.
    return {};
}

} // namespace

QString ContagemDeNaoVerificados(int AQuantos)
{
    return QStringLiteral("%1 cliente(s) não puderam ser verificados; verifique novamente mais tarde.").arg(AQuantos);
}

TVerificacaoDeFeedback::TVerificacaoDeFeedback(const std::atomic<bool>& APausar, TAcompanhamento AAcompanhamento)
    : m_pausar(APausar), m_acompanhamento(std::move(AAcompanhamento))
{
}

TFimDaVerificacao TVerificacaoDeFeedback::Verificar(const QString& ADia, QString& AErro)
{
    // Reset at every run, so a reused object counts from zero and reports a refused log file
    // again.
    m_logRecusado = false;
    m_contagem = {};
    QDate data;
    if (!ConverterData(ADia, data))
        return TFimDaVerificacao::DataInvalida;
    try {
        const QList<TGetClientesParaVerificar> clientes = GetClientesParaVerificar(data);
        // Returned before Comecou, so the screen hears of a start only when there are rows to
        // check.
        if (clientes.isEmpty())
            return TFimDaVerificacao::SemLinhas;
        m_acompanhamento.Comecou();
        const TFimDaVerificacao fim = ChecarMensagens(MontarLista(clientes));
        // Only a completed run logs the count; a paused run returns without it.
        if (fim == TFimDaVerificacao::Concluida && m_contagem.NaoVerificados > 0)
            Registrar(ContagemDeNaoVerificados(m_contagem.NaoVerificados));
        return fim;
    } catch (const std::exception& e) {
        AErro = TextoDoErro(e);
        return TFimDaVerificacao::Falhou;
    }
}

QList<TGetClientesParaVerificar> TVerificacaoDeFeedback::GetClientesParaVerificar(const QDate& AData)
{
    // The day matches by prefix, e.g. like '2024-05-10%'. Rows with a null or empty outcome come
    // back in id order.
    TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select id, codcli from mensagens_zap where tentativa_de_envio like %1 and "
                       "(aceita_receber_cobrancas is null or (aceita_receber_cobrancas = '')) and enviado = 'True' "
                       "order by id")
            .arg(QuotedStr(AData.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('%'))));
    QList<TGetClientesParaVerificar> clientes;
    for (; !r.Eof(); r.Next())
        clientes.append({r.FieldByName(QStringLiteral("ID")), r.FieldByName(QStringLiteral("CODCLI"))});
    return clientes;
}

QList<TListaUpdateDataBase> TVerificacaoDeFeedback::MontarLista(const QList<TGetClientesParaVerificar>& AClientes)
{
    QList<TListaUpdateDataBase> lista;
    for (const TGetClientesParaVerificar& cliente : AClientes) {
        // value() yields an empty text for a missing part, so a lookup without ';' leaves Telcel2
        // empty and that phone is skipped.
        const QStringList telefones = dtmUtils->GetNumeroDeTelefoneEnvio(cliente.CodCli).split(QLatin1Char(';'));
        lista.append({telefones.value(0), telefones.value(1), cliente.Id, cliente.CodCli});
    }
    return lista;
}

TFimDaVerificacao TVerificacaoDeFeedback::ChecarMensagens(const QList<TListaUpdateDataBase>& AMensagens)
{
    for (const TListaUpdateDataBase& mensagem : AMensagens) {
        // Checked before each phone, so a pause can also fall between the two phones of one
        // message.
        if (m_pausar)
            return TFimDaVerificacao::Pausada;
        if (!mensagem.Telcel1.isEmpty())
            GetFeedbackAndUpdateLogsAndDatabase(mensagem.Telcel1, mensagem.Id, mensagem.CodCli, QStringLiteral("1"));
        if (m_pausar)
            return TFimDaVerificacao::Pausada;
        if (!mensagem.Telcel2.isEmpty())
            GetFeedbackAndUpdateLogsAndDatabase(mensagem.Telcel2, mensagem.Id, mensagem.CodCli, QStringLiteral("2"));
        // An empty line separates one message's lines from the next on screen and in the file.
        Registrar(QString());
    }
    return TFimDaVerificacao::Concluida;
}

void TVerificacaoDeFeedback::GetFeedbackAndUpdateLogsAndDatabase(const QString& ATelefone, const QString& AId,
                                                                 const QString& ACodCli, const QString& AIndice)
{
    // Outside the try: a request that fails raises to Verificar and stops the whole run.
    const TRespostaRest conversa = BuscarMensagens(GetInstancia(), ATelefone);
    std::optional<TRespostaDoCliente> resposta;
    try {
        // The status is not looked at: the content says whether there is a chat.
        resposta = ClassificarResposta(LerRegistrosDeMensagens(conversa));
        if (!resposta) {
            NaoVerificado(
                QStringLiteral("O boleto é a mensagem mais recente da conversa, sem a pesquisa depois dele."));
            return;
        }
        // The first outcome sets the column to the answer's word plus the phone index; a second
        // phone's outcome is concatenated after it. An empty, non-null value takes the else
        // branch, which gives the same text.
        ExecutarComando(QStringLiteral("update mensagens_zap set aceita_receber_cobrancas = case when "
                                       "aceita_receber_cobrancas is null then %1 else aceita_receber_cobrancas || %1 "
                                       "end where id = %2")
                            .arg(QuotedStr(PalavraDaResposta(*resposta) + AIndice),
                                 NumeroSql(AId, QStringLiteral("Id de mensagem"))));
    } catch (const TErro& e) {
        // An answer that cannot be read, or an outcome that cannot be
        // stored, leaves this phone for the next run.
        NaoVerificado(e.Texto());
        return;
    }
    // Counted and logged only after the update succeeded.
    ++m_contagem.Verificados;
    Registrar(LinhaDoLog(*resposta, ACodCli, ATelefone));
}

void TVerificacaoDeFeedback::NaoVerificado(const QString& AMotivo)
{
    // The post-increment sees zero only on the first call, so only the first reason is kept.
    if (m_contagem.NaoVerificados++ == 0)
        m_contagem.PrimeiroMotivo = AMotivo;
}

void TVerificacaoDeFeedback::Registrar(const QString& ALinha)
{
    // The screen gets the line first, so it shows even when the file refuses it.
    m_acompanhamento.Linha(ALinha);
    try {
        GravarLogFeedback(ALinha);
    } catch (const TErro& e) {
        // Later refusals in the same run stay silent; the flag is cleared by the next Verificar.
        if (m_logRecusado)
            return;
        m_logRecusado = true;
        const QString texto = QStringLiteral("%1%2Os feedbacks continuam sendo gravados no banco de dados e mostrados "
                                             "na tela.")
                                  .arg(e.Texto(), QStringLiteral("\r\n"));
        // Does not wait for the user, so the run goes on at once.
        MostrarErroSemEsperar(texto);
    }
}

QString TVerificacaoDeFeedback::ArquivoDeLog()
{
    return CaminhoNaPastaDoExecutavel(QStringLiteral("LOG_FEEDBACK.txt"));
}

void TVerificacaoDeFeedback::LimparLogFeedback()
{
    QFile arquivo(ArquivoDeLog());
    // Truncate empties an existing file; opening for writing also creates a missing one.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TErro(QStringLiteral("Não foi possível criar o arquivo de log \"%1\": %2")
                        .arg(arquivo.fileName(), arquivo.errorString()));
}

void TVerificacaoDeFeedback::GravarLogFeedback(const QString& ALinha)
{
    QFile arquivo(ArquivoDeLog());
    // The whole line and its end in one write, so a line is never left half.
    const QByteArray linha = CodificarWin1252(ALinha) + "\r\n";
    // Each line reopens the file in append mode. A short write or a failed flush raises with the
    // file's error text.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append) || arquivo.write(linha) != linha.size() ||
        !arquivo.flush())
        throw TErro(QStringLiteral("Não foi possível gravar no arquivo de log \"%1\": %2")
                        .arg(arquivo.fileName(), arquivo.errorString()));
}
