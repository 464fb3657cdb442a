#include "dispatch/envio/LacoDeEnvioEmail.h"
#include "data/TelaConexao.h"

#include <climits>

namespace {

const QString TabelaDaFila = QStringLiteral("mensagens_email");

} // namespace

TLacoDeEnvioEmail::TLacoDeEnvioEmail(IPainelDoLaco& APainel, const TEstadoDoEnvio& AEstado)
    : TLacoDeEnvio(APainel, AEstado, CanalEmail, TabelaDaFila,
                   {QStringLiteral("Você já iniciou o Envio das Mensagens!"),
                    QStringLiteral("Envio dos E-mails finalizado!")}),
      // Once the program is ending, an e-mail not yet handed to the server
      // is not sent, and its row stays pending.
      m_acompanhamento{[this] { ++Estado().MensagensEnviadas; }, [this] { return Encerrando(); },
                       [this] { ConferirCanal(); }}
{
}

void TLacoDeEnvioEmail::Iniciar(int ASegundos)
{
    IniciarExecucao([this, ASegundos] { m_segundos = ASegundos; });
}

qint64 TLacoDeEnvioEmail::GetTempoTotal(int ASegundos)
{
    const TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select count(*) as pendentes from mensagens_email where enviado = 'False'"));
    return qint64(InteiroDoBanco(r.FieldByName(QStringLiteral("PENDENTES")))) * ASegundos;
}

QList<TQueryBase> TLacoDeEnvioEmail::LerPendentes()
{
    static const QString consulta = QStringLiteral(
        "select me.id, c.id as codcli, c.nomcli, me.enviado, me.n_documento from mensagens_email as me "
        "join clientes as c on me.codcli = c.id where me.enviado = 'False' order by me.id");
    return dtmUtils->GetQueryResultEmail(consulta);
}

int TLacoDeEnvioEmail::SegundosDaContagem(const TQueryBase&) const
{
    return m_segundos;
}

bool TLacoDeEnvioEmail::ContagemTerminaEm(const QString&) const
{
    // A row that left the queue meanwhile is not waited for; the check
    // after the countdown skips it.
    return true;
}

bool TLacoDeEnvioEmail::ContarSegundo(const QString& AId, int ARestante)
{
    const qint64 pendente = GetTempoTotal(m_segundos) - (m_segundos - ARestante);
    NaJanela([&] {
        Painel().MostrarTempoDaLinha(AId, ARestante);
        Painel().MostrarTempoTotal(int(std::clamp<qint64>(pendente, 0, INT_MAX)));
        Painel().IncrementProgressBar();
    });
    return true;
}

bool TLacoDeEnvioEmail::EnviarBoleto(const TQueryBase& ALinha, const QString& ALinhaDigitavel)
{
    TBoletoEmPdf boleto;
    try {
        NaJanela([&] { boleto = dtmUtils->GerarPdf(ALinha.Id, TabelaDaFila); });
    } catch (const TErroBoleto& e) {
        MarcarBoletoInvalido(ALinha, e.Texto());
        return true;
    }
    const QString texto = dtmUtils->PegarMensagemDeCobranca(ALinha.Id, ALinhaDigitavel, TabelaDaFila,
                                                            QStringLiteral("mensagem_base_email"), QString(),
                                                            ALinha.Nomcli);
    const TResultadoEmail resultado = EnviarEmail(ALinha.Destinatario, texto, boleto, true, ALinha.Id,
                                                  m_acompanhamento);
    // A wrong password or a server out of reach would fail every e-mail
    // alike: the row stays pending and the sender has already told the
    // operator why.
    return resultado != TResultadoEmail::FalhaNoEnvio && resultado != TResultadoEmail::Interrompido;
}

void TLacoDeEnvioEmail::MarcarBoletoInvalido(const TQueryBase& ALinha, const QString& AMotivo)
{
    // The e-mail queue keeps no reason: the operator's box carries it.
    ExecutarComando(
        QStringLiteral("update mensagens_email set enviado = 'E-mail Invalido' where id = %1").arg(ALinha.Id));
    Avisar(QStringLiteral("O E-mail de cobrança que seria enviado para %1 com o número %2 não foi enviado, pois o "
                          "boleto não pôde ser gerado: %3")
               .arg(ALinha.Nomcli, ALinha.NumeroDocumento, AMotivo));
}

void TLacoDeEnvioEmail::MarcarPromissoria(const TQueryBase& ALinha)
{
    ExecutarComando(QStringLiteral("update mensagens_email set enviado = 'Promissoria' where id = %1").arg(ALinha.Id));
    Avisar(QStringLiteral("O E-mail de cobrança que seria enviado para %1 com o número %2 não será enviado, "
                          "pois é apenas uma promissória!")
               .arg(ALinha.Nomcli, ALinha.NumeroDocumento));
}
