/*
 * The WhatsApp send loop supplies TLacoDeEnvio's channel steps for mensagens_zap: each row's
 * countdown spends its stored seconds in the table, its boleto PDF is made first, then one message
 * goes to each of the customer's phones. The start step on the task sets two flags. m_perguntar is
 * used up by the first row's question to skip its wait. m_primeiraDaExecucao lasts until
 * LinhaProcessada clears it, which also sets m_enviouFirstMessage, the flag AoParar reads. The
 * sender m_envio takes this loop and reads the row's boleto back through m_boletoDaLinha.
 */
#include "dispatch/envio/LacoDeEnvioWhatsapp.h"
#include "channels/GatewayWhatsapp.h"
#include "channels/VinculoWhatsapp.h"
#include "data/TelaConexao.h"
#include "dispatch/envio/JanelaDoEnvio.h"
#include "platform/TextoSql.h"

namespace {

// Used both in this file's statements and as the queue name handed to GerarPdf and
// PegarMensagemDeCobranca.
const QString TabelaDaFila = QStringLiteral("mensagens_zap");

// The customer's phones, one send each. No usable phone: one send to an
// empty number, which fails as such.
QStringList TelefonesDaLinha(const TQueryBase& ALinha)
{
    const QString telefones = dtmUtils->GetNumeroDeTelefoneEnvio(ALinha.Codcli);
    // A list is split on ';', so "a;b" gives two sends and "a;" gives a second, empty number; an
    // empty text gives one empty number.
    return telefones.contains(QLatin1Char(';')) ? telefones.split(QLatin1Char(';')) : QStringList{telefones};
}

// Blanks and control characters at both ends do not make a name.
bool SoEspacos(const QString& ATexto)
{
    // An empty text also counts as blanks, since all_of over nothing is true, so an empty contact
    // falls back to the customer's name.
    return std::all_of(ATexto.begin(), ATexto.end(), [](QChar AC) { return AC.unicode() <= 32; });
}

} // namespace

TLacoDeEnvioWhatsapp::TLacoDeEnvioWhatsapp(IPainelDoLaco& APainel, const TEstadoDoEnvio& AEstado,
                                           std::atomic<bool>& AEnviouFirstMessage)
    : TLacoDeEnvio(APainel, AEstado, CanalWhatsapp, TabelaDaFila,
                   {QStringLiteral("Você já Iniciou o Envio das Mensagens!"),
                    QStringLiteral("Envio das Mensagens via Whatsapp finalizado!")}),
      m_enviouFirstMessage(AEnviouFirstMessage),
      m_envio(*this, [this](const QString&, const QString&) { return m_boletoDaLinha; })
{
}

void TLacoDeEnvioWhatsapp::Iniciar()
{
    IniciarExecucao([this] {
        // Read into a local on the main thread, then copied to the members on the task.
        bool perguntar = false;
        NaJanela([&] { perguntar = JanelaDoEnvio().GetPrimeiroEnvio(); });
        m_perguntar = perguntar;
        m_primeiraDaExecucao = perguntar;
    });
}

void TLacoDeEnvioWhatsapp::AoParar()
{
    // Stopped before any message went: the next start asks again.
    if (!m_enviouFirstMessage)
        JanelaDoEnvio().SetPrimeiroEnvio(true);
}

QList<TQueryBase> TLacoDeEnvioWhatsapp::LerPendentes()
{
    // The sum over each id's group makes the countdown the row's own seconds plus its base-message
    // seconds, e.g. tempo 30 and tempo_mensagem_base 10 give 40.
    static const QString consulta = QStringLiteral(
        "SELECT mz.id, c.id AS codcli, c.nomcli, mz.enviado, SUM(mz.tempo + mz.tempo_mensagem_base) AS tempo, "
        "mz.n_documento FROM mensagens_zap AS mz JOIN clientes AS c ON mz.codcli = c.id WHERE mz.enviado = 'False' "
        "GROUP BY mz.id, c.id, c.nomcli, mz.enviado, mz.n_documento ORDER BY mz.id");
    return dtmUtils->GetQueryResults(consulta);
}

bool TLacoDeEnvioWhatsapp::CanalDisponivel()
{
    // With the gateway out of reach, or the account no longer linked, the
    // row keeps its seconds and its status, and nothing else is tried.
    ConferirCanal();
    try {
        // An unreachable gateway surfaces here as TErroHttp, which gets its own warning.
        if (SessaoAberta())
            return true;
        Avisar(WhatsappDesconectado);
    } catch (const TErroHttp&) {
        Avisar(VerifiqueSuaConexao);
    }
    return false;
}

bool TLacoDeEnvioWhatsapp::PularContagem()
{
    if (!m_perguntar)
        return false;
    // Cleared before the question, so only the run's first row can skip, even if the box raises.
    m_perguntar = false;
    bool semContagem = false;
    NaJanela([&] { semContagem = ConfirmarPrimeiroEnvio(); });
    return semContagem;
}

int TLacoDeEnvioWhatsapp::SegundosDaContagem(const TQueryBase& ALinha) const
{
    return InteiroDoBanco(ALinha.Tempo);
}

bool TLacoDeEnvioWhatsapp::ContagemTerminaEm(const QString& AStatus) const
{
    // Any other status runs through the seconds left, its status read once
    // for each, and the check after the countdown skips the row.
    return AStatus == QLatin1String("Deletado");
}

bool TLacoDeEnvioWhatsapp::ContarSegundo(const QString& AId, int ARestante)
{
    // Read before this second's decrement, so the panel shows the total as it stood.
    const int pendente = SegundosPendentes();
    NaJanela([&] {
        Painel().MostrarTempoTotal(pendente);
        Painel().IncrementProgressBar();
    });
    // Base seconds are spent first, then tempo. For example, with base 2 and tempo 3 and a
    // countdown of 5, the first two seconds spend base and the next three spend tempo. On the
    // sixth pass tempo is 0, so false ends the countdown and the row goes.
    if (GetTempoMensagemBase(AId) != 0)
        DecrementarTempo(AId, QStringLiteral("tempo_mensagem_base"));
    else if (!DecrementarTempo(AId, QStringLiteral("tempo")))
        return false;
    // Shown only after the table was decremented, so a second that ends the countdown shows no row
    // time.
    NaJanela([&] { Painel().MostrarTempoDaLinha(AId, ARestante); });
    return true;
}

bool TLacoDeEnvioWhatsapp::EnviarBoleto(const TQueryBase& ALinha, const QString& ALinhaDigitavel)
{
    // Made before the first message: a boleto that cannot be made must not
    // follow a text and a line already sent.
    try {
        // The PDF is made on the main thread; a TErroBoleto it raises comes back here on the task.
        NaJanela([&] { m_boletoDaLinha = dtmUtils->GerarPdf(ALinha.Id, TabelaDaFila); });
    } catch (const TErroBoleto& e) {
        MarcarBoletoInvalido(ALinha, e.Texto());
        // The row is marked failed, so the run goes on with the next one.
        return true;
    }
    try {
        EnviarAosTelefones(ALinha, ALinhaDigitavel);
    } catch (const TErroGatewayInacessivel&) {
        // The gateway went away part-way: what reached a phone is recorded
        // with that phone, and the row stays pending so the next run sends
        // only the rest.
        NaJanela([this] { Painel().AtualizarTela(); });
        Avisar(VerifiqueSuaConexao);
        return false;
    }
    // After the run's first message the bar measures the seconds still
    // pending (a message sent at once kept its own).
    if (m_primeiraDaExecucao)
        NaJanela([this] { Painel().UpdateTamanhoProgressBar(); });
    return true;
}

void TLacoDeEnvioWhatsapp::EnviarAosTelefones(const TQueryBase& ALinha, const QString& ALinhaDigitavel)
{
    // Names pair with phones by position, and a phone without one uses the row's name: with three
    // phones, the third always gets Nomcli.
    const QStringList nomes = GetNomesDosContatos(ALinha.Codcli);
    const QStringList partes = TelefonesDaLinha(ALinha);
    for (int i = 0; i < partes.size(); ++i) {
        const int indice = i + 1;
        const QString texto = dtmUtils->PegarMensagemDeCobranca(ALinha.Id, ALinhaDigitavel, TabelaDaFila,
                                                                QStringLiteral("mensagem_base_zap"), QString(),
                                                                nomes.value(i, ALinha.Nomcli));
        // Phones are numbered from 1, matching the status_telcel columns.
        m_envio.EnviarMensagemWhatsapp(texto, ALinha.NumeroDocumento, ALinha.Id, true, indice, partes[i]);
    }
    RegistrarResultadoDaLinha(ALinha.Id, int(partes.size()));
}

void TLacoDeEnvioWhatsapp::MarcarBoletoInvalido(const TQueryBase& ALinha, const QString& AMotivo)
{
    Avisar(QStringLiteral("A mensagem de cobrança que seria enviada para %1 com o número %2 não foi enviada, pois o "
                          "boleto não pôde ser gerado: %3")
               .arg(ALinha.Nomcli, ALinha.NumeroDocumento, AMotivo));
    // Within the width of the log columns.
    const QString falha = QuotedStr(QStringLiteral("Boleto não gerado: %1").arg(AMotivo).left(500));
    // With two phones the statement sets enviado plus, for each phone, log_erro or log_erro2 and
    // status_telcel1 or status_telcel2 to 'Falha'.
    QStringList colunas{QStringLiteral("enviado = 'Numero Invalido'")};
    const qsizetype telefones = TelefonesDaLinha(ALinha).size();
    for (int telefone = 1; telefone <= telefones; ++telefone) {
        const QString log = telefone == 1 ? QStringLiteral("log_erro") : QStringLiteral("log_erro2");
        colunas << QStringLiteral("%1 = %2, status_telcel%3 = 'Falha'").arg(log, falha, QString::number(telefone));
    }
    ExecutarComando(
        QStringLiteral("update mensagens_zap set %1 where id = %2").arg(colunas.join(QStringLiteral(", ")), ALinha.Id));
}

void TLacoDeEnvioWhatsapp::MarcarPromissoria(const TQueryBase& ALinha)
{
    Avisar(QStringLiteral("A mensagem de cobrança que seria enviada para %1 com o número %2 não será enviada, "
                          "pois é apenas uma promissória!")
               .arg(ALinha.Nomcli, ALinha.NumeroDocumento));
    ExecutarComando(QStringLiteral("update mensagens_zap set enviado = 'Promissoria' where id = %1").arg(ALinha.Id));
}

void TLacoDeEnvioWhatsapp::LinhaProcessada()
{
    m_primeiraDaExecucao = false;
    m_enviouFirstMessage = true;
}

bool TLacoDeEnvioWhatsapp::DecrementarTempo(const QString& AId, const QString& AColuna)
{
    const TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select %1 from mensagens_zap where id = %2").arg(AColuna, AId));
    // Whichever column the query returned is read; an empty result or NULL counts as 0.
    const int valor = r.IsEmpty() ? 0
                                  : InteiroDoBanco(r.FieldByName(r.TemCampo(QStringLiteral("TEMPO"))
                                                                     ? QStringLiteral("TEMPO")
                                                                     : QStringLiteral("TEMPO_MENSAGEM_BASE")));
    // A column already at 0 is left alone, so it never goes negative.
    if (valor == 0)
        return false;
    ExecutarComando(
        QStringLiteral("update mensagens_zap set %1 = %2 where id = %3").arg(AColuna).arg(valor - 1).arg(AId));
    return true;
}

int TLacoDeEnvioWhatsapp::GetTempoMensagemBase(const QString& AId)
{
    const TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select tempo_mensagem_base from mensagens_zap where id = %1").arg(AId));
    return InteiroDoBanco(r.FieldByName(QStringLiteral("TEMPO_MENSAGEM_BASE")));
}

QString TLacoDeEnvioWhatsapp::GetTempoTotal(const QString& AConsultaSQL)
{
    const TResultado r = frmTelaConexao->QryResult(AConsultaSQL);
    // No result gives an empty text, which InteiroDoBanco turns into 0.
    return r.IsEmpty() ? QString() : r.FieldByName(QStringLiteral("ADD"));
}

int TLacoDeEnvioWhatsapp::SegundosPendentes()
{
    // All seconds still to wait across every pending row, base seconds included.
    return InteiroDoBanco(GetTempoTotal(
        QStringLiteral("select sum(tempo)+sum(tempo_mensagem_base) from mensagens_zap where enviado = 'False'")));
}

bool TLacoDeEnvioWhatsapp::ConfirmarPrimeiroEnvio()
{
    const bool ok = JanelaDoEnvio().Confirmou(
        QStringLiteral("Confirme o Envio"),
        QStringLiteral("Deseja enviar a Primeira mensagem sem esperar o tempo necessário?"));
    // Cleared whatever the answer, so a later run asks only after AoParar sets it again.
    JanelaDoEnvio().SetPrimeiroEnvio(false);
    return ok;
}

void TLacoDeEnvioWhatsapp::FinalizarEnvio()
{
    TLacoDeEnvio::FinalizarEnvio();
    // Unlike the e-mail loop, the end of the WhatsApp queue ends the application once its box is
    // closed.
    JanelaDoEnvio().EncerrarAplicacao();
}

QStringList TLacoDeEnvioWhatsapp::GetNomesDosContatos(const QString& ACodcli)
{
    // The code is checked as a number before it goes into the statement; otherwise no names, and
    // every phone uses the row's name.
    const std::optional<QString> codigo = NumeroSql(ACodcli);
    if (!codigo)
        return {};
    const TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select nomcli, telcel_contato, telcel2_contato from clientes where id = %1").arg(*codigo));
    if (r.IsEmpty())
        return {};
    const QString nome = r.FieldByName(QStringLiteral("NOMCLI"));
    QStringList nomes;
    // A customer who is found always yields two names, one for each contact column.
    for (const char* coluna : {"TELCEL_CONTATO", "TELCEL2_CONTATO"}) {
        const QString contato = r.FieldByName(QLatin1String(coluna));
        nomes.append(SoEspacos(contato) ? nome : contato);
    }
    return nomes;
}

void TLacoDeEnvioWhatsapp::ContarEnvio()
{
    // Atomic, because the sends add to it on the task while the panel reads it.
    ++Estado().MensagensEnviadas;
}

void TLacoDeEnvioWhatsapp::AntesDaRequisicao()
{
    ConferirCanal();
}

QString TLacoDeEnvioWhatsapp::NomeDoCliente(const QString& AId)
{
    // An id that is not a number gives an empty name, and no query is run.
    const std::optional<QString> id = NumeroSql(AId);
    if (!id)
        return {};
    const TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select c.nomcli from mensagens_zap mz join clientes c on c.id = mz.codcli where mz.id = %1")
            .arg(*id));
    return r.IsEmpty() ? QString() : r.FieldByName(QStringLiteral("NOMCLI"));
}
