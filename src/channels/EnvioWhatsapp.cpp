#include "channels/EnvioWhatsapp.h"
#include "channels/GatewayWhatsapp.h"
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/Caminhos.h"
#include "platform/Dialogos.h"
#include "platform/Tarefas.h"
#include "platform/TextoSql.h"

#include <QFile>

namespace {

constexpr int Tentativas = 3;
// Width of log_erro and log_erro2.
constexpr int TamanhoDoLogDeErro = 500;
const QString ArquivoDoBoleto = QStringLiteral("boleto.pdf");

// The row id goes into statements unquoted, so it must be a whole number.
QString IdSql(const QString& AId)
{
    const std::optional<QString> id = TdtmUtils::NumeroSql(AId.trimmed());
    if (!id)
        throw Erro(QStringLiteral("Id de mensagem inválido: %1").arg(AId));
    return *id;
}

// The error as the log column can hold it: within its width. What its code
// page lacks the connection writes as "?".
QString TextoParaOLog(const QString& AErro)
{
    return AErro.left(TamanhoDoLogDeErro);
}

// A refusal by the gateway is a failed step, not a delivery.
const RespostaRest& Aceita(const RespostaRest& AResposta)
{
    if (AResposta.StatusCode >= 400)
        throw Erro(QStringLiteral("StatusCode: %1|%2")
                       .arg(QString::number(AResposta.StatusCode), AResposta.Texto().left(100)));
    return AResposta;
}

} // namespace

// What has already reached the customer in this call, so a retry sends only
// what is missing.
struct TEnvioWhatsapp::TEtapas {
    bool Texto = false;
    bool LinhaDigitavel = false;
    bool Pdf = false;
    bool Pesquisa = false;
    bool Contado = false;
};

TEnvioWhatsapp::TEnvioWhatsapp(IPainelDeEnvio& APainel, TGerarPdf AGerarPdf)
    : m_painel(APainel), m_gerarPdf(std::move(AGerarPdf))
{
}

void TEnvioWhatsapp::EnviarMensagemWhatsapp(const QString& AMensagemDeCobranca,
                                            const QString& ANumeroDoDocumento, const QString& AId,
                                            bool GerarPdf, int IndexTelcel, const QString& ANumeroDeTelefone)
{
    TentarEnviar(AMensagemDeCobranca, ANumeroDoDocumento, AId, GerarPdf, IndexTelcel, ANumeroDeTelefone);
}

void TEnvioWhatsapp::TentarEnviar(const QString& AMensagemDeCobranca, const QString& ANumeroDoDocumento,
                                  const QString& AId, bool GerarPdf, int IndexTelcel,
                                  const QString& ANumeroDeTelefone)
{
    TEtapas etapas;
    QString erro;
    bool semResposta = true;
    for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
        try {
            Enviar(AMensagemDeCobranca, ANumeroDoDocumento, AId, GerarPdf, ANumeroDeTelefone, etapas);
            ExecutarComando(QStringLiteral("update mensagens_zap set status_telcel%1 = 'Sucesso' where id = %2")
                                .arg(IndexTelcel)
                                .arg(IdSql(AId)));
            return;
        } catch (const ErroGatewayInacessivel& e) {
            erro = e.Texto();
        } catch (const std::exception& e) {
            erro = TextoDoErro(e);
            semResposta = false;
        }
    }
    // Once the text has reached the customer the row must not go back to
    // pending, or a later run would send it again.
    if (semResposta && !etapas.Texto)
        throw ErroGatewayInacessivel(erro);
    const QString id = IdSql(AId);
    ExecutarComando(QStringLiteral("update mensagens_zap set enviado = 'Numero Invalido' where id = %1").arg(id));
    ExecutarComando(QStringLiteral("update mensagens_zap set %1 = %2 where id = %3")
                        .arg(IndexTelcel == 1 ? QStringLiteral("log_erro") : QStringLiteral("log_erro2"),
                             QuotedStr(TextoParaOLog(erro)), id));
    ExecutarComando(QStringLiteral("update mensagens_zap set status_telcel%1 = 'Falha' where id = %2")
                        .arg(IndexTelcel)
                        .arg(id));
}

void TEnvioWhatsapp::Enviar(const QString& AMensagemDeCobranca, const QString& ANumeroDoDocumento,
                            const QString& AId, bool GerarPdf, const QString& ANumeroDeTelefone,
                            TEtapas& AEtapas)
{
    // An account that cannot be read fails the attempt with its own text.
    const QString instancia = GetInstancia();
    try {
        RespostaRest ultima = VerificarNumero(instancia, ANumeroDeTelefone);
        switch (ultima.StatusCode) {
        case 200: break;
        case 400:
            AvisarNumeroInexistente(AId, ANumeroDeTelefone, ultima.StatusCode);
            throw Erro(QStringLiteral("Status Code: 400|Número não existe."));
        case 500:
            throw Erro(QStringLiteral("StatusCode: 500|Houve um erro interno com a API ao verificar se o número existia"));
        default:
            throw Erro(QStringLiteral("StatusCode Desconhecido: %1|%2")
                           .arg(QString::number(ultima.StatusCode), ultima.Texto().left(100)));
        }

        if (!AEtapas.Texto) {
            ultima = Aceita(EnviarTexto(instancia, ANumeroDeTelefone, AMensagemDeCobranca));
            AEtapas.Texto = true;
        }

        if (!AEtapas.LinhaDigitavel) {
            const QString linha =
                dtmUtils->GetLinhaDigitavel(QString(), AId, QStringLiteral("mensagens_zap")).LinhaDigitavel;
            if (!linha.isEmpty()) {
                try {
                    ultima = EnviarTexto(instancia, ANumeroDeTelefone, linha);
                    Aceita(ultima);
                } catch (const std::exception& e) {
                    MostrarMensagem(QStringLiteral("Erro ao enviar linha digitável: %1\r\nStatus Code: %2")
                                        .arg(TextoDoErro(e), QString::number(ultima.StatusCode)));
                    throw;
                }
            }
            AEtapas.LinhaDigitavel = true;
        }

        ExecutarComando(QStringLiteral("update mensagens_zap set enviado = 'True' where id = %1").arg(IdSql(AId)));

        if (GerarPdf && !AEtapas.Pdf) {
            QString nomePdf;
            Sincronizar([&] { nomePdf = m_gerarPdf(ANumeroDoDocumento, AId, ArquivoDoBoleto); });
            SendPdfWpp(ANumeroDeTelefone, nomePdf);
            AEtapas.Pdf = true;
        }

        if (!AEtapas.Pesquisa) {
            Aceita(EnviarTextoComAtraso(instancia, ANumeroDeTelefone, GetMensagemDePesquisa()));
            AEtapas.Pesquisa = true;
        }

        if (!AEtapas.Contado) {
            m_painel.ContarEnvio();
            AEtapas.Contado = true;
        }
    } catch (const ErroHttp& e) {
        throw ErroGatewayInacessivel(QStringLiteral("Erro Desconhecido: %1").arg(e.Texto().left(100)));
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Erro Desconhecido: %1").arg(TextoDoErro(e).left(100)));
    }
}

void TEnvioWhatsapp::AvisarNumeroInexistente(const QString& AId, const QString& ANumeroDeTelefone,
                                             int AStatusCode)
{
    // The attempt goes on at once; the box waits for the operator on its own.
    NaThreadPrincipal([painel = &m_painel, AId, ANumeroDeTelefone, AStatusCode] {
        Dialogos().Aviso(
            QStringLiteral("Número Inexistente!"),
            QStringLiteral("A cobrança para o cliente |%1| não foi realizada pois o número de telefone |%2| "
                           "não existe!%3Status Code: %4")
                .arg(painel->NomeDoCliente(AId), ANumeroDeTelefone.mid(2), QStringLiteral("\r\n"),
                     QString::number(AStatusCode)),
            TipoDialogo::Aviso);
    });
}

void SendPdfWpp(const QString& ASendTo, const QString& ANomePdf)
{
    const QString instancia = GetInstancia();
    QFile arquivo(CaminhoNaPastaDoExecutavel(ArquivoDoBoleto));
    if (!arquivo.open(QIODevice::ReadOnly))
        return;
    const QByteArray conteudo = arquivo.readAll();
    arquivo.close();
    // Gone before the request, so a failed send never leaves a customer's
    // boleto behind for the next title.
    arquivo.remove();
    Aceita(EnviarDocumentoPdf(instancia, ASendTo, conteudo, ANomePdf));
}

QString GetMensagemDePesquisa()
{
    TResultado r = frmTelaConexao->QryResult(QStringLiteral("select pesquisa from mensagem_pesquisa"));
    return r.IsEmpty() ? QString() : r.FieldByName(QStringLiteral("PESQUISA"));
}
