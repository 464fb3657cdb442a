#include "channels/EnvioWhatsapp.h"
#include "channels/GatewayWhatsapp.h"
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/Dialogos.h"
#include "platform/Tarefas.h"
#include "platform/TextoSql.h"

namespace {

const QString TabelaDaFila = QStringLiteral("mensagens_zap");
constexpr int Tentativas = 3;
// Width of log_erro and log_erro2.
constexpr int TamanhoDoLogDeErro = 500;

// The error as the log column can hold it: within its width. What its code
// page lacks the connection writes as "?".
QString TextoParaOLog(const QString& AErro)
{
    return AErro.left(TamanhoDoLogDeErro);
}

// A refusal by the gateway is a failed step, not a delivery.
const TRespostaRest& Aceita(const TRespostaRest& AResposta)
{
    if (AResposta.StatusCode >= 400)
        throw TErro(QStringLiteral("StatusCode: %1|%2")
                        .arg(QString::number(AResposta.StatusCode), AResposta.Texto().left(100)));
    return AResposta;
}

} // namespace

// What has already reached the phone, in this call or in an earlier run, so
// that a retry or a resumed run sends only what is missing.
struct TEnvioWhatsapp::TEtapas {
    bool Texto = false;
    bool LinhaDigitavel = false;
    bool Pdf = false;
    bool Pesquisa = false;
    bool Contado = false;
    // The typeable line's failure in the last attempt, for the log column.
    QString FalhaDaLinha;
};

namespace {

// The phone's status column while its row is pending: the last step that
// reached the phone.
const QString ChegouTexto = QStringLiteral("Texto");
const QString ChegouLinha = QStringLiteral("Linha");
const QString ChegouBoleto = QStringLiteral("Boleto");

QString ColunaDoStatus(int AIndexTelcel)
{
    return QStringLiteral("status_telcel%1").arg(AIndexTelcel);
}

QString ColunaDoLog(int AIndexTelcel)
{
    return AIndexTelcel == 1 ? QStringLiteral("log_erro") : QStringLiteral("log_erro2");
}

QString StatusDoTelefone(const QString& AIdSql, int AIndexTelcel)
{
    const QString coluna = ColunaDoStatus(AIndexTelcel);
    return frmTelaConexao->QryResult(QStringLiteral("select %1 from mensagens_zap where id = %2").arg(coluna, AIdSql))
        .FieldByName(coluna.toUpper());
}

// A failure reached no customer: written straight to the database, and
// lost with it when the database is gone, so that the phone is tried again
// rather than marked failed for the database's fault.
void GravarColuna(const QString& AColuna, const QString& AValor, const QString& AIdSql)
{
    ExecutarComando(
        QStringLiteral("update %1 set %2 = %3 where id = %4").arg(TabelaDaFila, AColuna, QuotedStr(AValor), AIdSql));
}

} // namespace

TEnvioWhatsapp::TEnvioWhatsapp(IPainelDeEnvio& APainel, TGerarPdf AGerarPdf)
    : m_painel(APainel), m_gerarPdf(std::move(AGerarPdf))
{
}

void TEnvioWhatsapp::EnviarMensagemWhatsapp(const QString& AMensagemDeCobranca, const QString& ANumeroDoDocumento,
                                            const QString& AId, bool GerarPdf, int IndexTelcel,
                                            const QString& ANumeroDeTelefone)
{
    TentarEnviar(AMensagemDeCobranca, ANumeroDoDocumento, AId, GerarPdf, IndexTelcel, ANumeroDeTelefone);
}

void TEnvioWhatsapp::TentarEnviar(const QString& AMensagemDeCobranca, const QString& ANumeroDoDocumento,
                                  const QString& AId, bool GerarPdf, int IndexTelcel, const QString& ANumeroDeTelefone)
{
    const QString id = NumeroSql(AId, QStringLiteral("Id de mensagem"));
    const QString coluna = ColunaDoStatus(IndexTelcel);
    const QString registrado = StatusDoTelefone(id, IndexTelcel);
    if (registrado == QLatin1String("Sucesso") || registrado == QLatin1String("Falha"))
        return;
    TEtapas etapas;
    etapas.Texto = registrado == ChegouTexto || registrado == ChegouLinha || registrado == ChegouBoleto;
    etapas.LinhaDigitavel = registrado == ChegouLinha || registrado == ChegouBoleto;
    etapas.Pdf = registrado == ChegouBoleto;
    const auto progresso = [&](bool& AEtapa, const QString& AChegou) {
        AEtapa = true;
        m_diario.Registrar(TabelaDaFila, id, {{coluna, AChegou}});
    };

    QString erro;
    bool semResposta = false;
    for (int tentativa = 1; tentativa <= Tentativas; ++tentativa) {
        try {
            Enviar(AMensagemDeCobranca, ANumeroDoDocumento, AId, GerarPdf, ANumeroDeTelefone, tentativa == Tentativas,
                   etapas, progresso);
            // The survey has reached the phone: recorded with its outcome.
            TDiarioDeEnvio::TColunas sucesso{{coluna, QStringLiteral("Sucesso")}};
            if (!etapas.FalhaDaLinha.isEmpty())
                sucesso.prepend({ColunaDoLog(IndexTelcel), TextoParaOLog(etapas.FalhaDaLinha)});
            m_diario.Registrar(TabelaDaFila, id, sucesso);
            return;
        } catch (const TErroEnvioInterrompido&) {
            throw;
        } catch (const TErroGatewayInacessivel& e) {
            erro = e.Texto();
            semResposta = true;
        } catch (const std::exception& e) {
            erro = TextoDoErro(e);
            semResposta = false;
        }
    }
    // What reached the phone stays recorded in its column, so the next run
    // goes on from there.
    if (semResposta)
        throw TErroGatewayInacessivel(erro);
    GravarColuna(ColunaDoLog(IndexTelcel), TextoParaOLog(erro), id);
    GravarColuna(coluna, QStringLiteral("Falha"), id);
}

void TEnvioWhatsapp::Enviar(const QString& AMensagemDeCobranca, const QString& ANumeroDoDocumento, const QString& AId,
                            bool GerarPdf, const QString& ANumeroDeTelefone, bool AUltimaTentativa, TEtapas& AEtapas,
                            const TProgresso& AProgresso)
{
    // An account that cannot be read fails the attempt with its own text.
    const QString instancia = GetInstancia();
    try {
        m_painel.AntesDaRequisicao();
        TRespostaRest ultima = VerificarNumero(instancia, ANumeroDeTelefone);
        switch (ultima.StatusCode) {
        case 200: break;
        case 400:
            AvisarNumeroInexistente(AId, ANumeroDeTelefone, ultima.StatusCode);
            throw TErro(QStringLiteral("Status Code: 400|Número não existe."));
        case 500:
            throw TErro(
                QStringLiteral("StatusCode: 500|Houve um erro interno com a API ao verificar se o número existia"));
        default:
            throw TErro(QStringLiteral("StatusCode Desconhecido: %1|%2")
                            .arg(QString::number(ultima.StatusCode), ultima.Texto().left(100)));
        }

        if (!AEtapas.Texto) {
            m_painel.AntesDaRequisicao();
            ultima = Aceita(EnviarTexto(instancia, ANumeroDeTelefone, AMensagemDeCobranca));
            AProgresso(AEtapas.Texto, ChegouTexto);
        }

        if (!AEtapas.LinhaDigitavel) {
            const QString linha = dtmUtils->GetLinhaDigitavel(QString(), AId, TabelaDaFila).LinhaDigitavel;
            if (!linha.isEmpty()) {
                m_painel.AntesDaRequisicao();
                try {
                    ultima = EnviarTexto(instancia, ANumeroDeTelefone, linha);
                    Aceita(ultima);
                } catch (const std::exception& e) {
                    const QString falha = QStringLiteral("Erro ao enviar linha digitável: %1\r\nStatus Code: %2")
                                              .arg(TextoDoErro(e), QString::number(ultima.StatusCode));
                    MostrarMensagem(falha);
                    // A line the gateway refuses is retried within the
                    // attempts; in the last one the boleto and the survey
                    // still go. Without any answer nothing more would.
                    if (!AUltimaTentativa || dynamic_cast<const TErroHttp*>(&e))
                        throw;
                    AEtapas.FalhaDaLinha = falha;
                }
            }
            AProgresso(AEtapas.LinhaDigitavel, ChegouLinha);
        }

        if (GerarPdf && !AEtapas.Pdf) {
            m_painel.AntesDaRequisicao();
            TBoletoEmPdf boleto;
            Sincronizar([&] { boleto = m_gerarPdf(ANumeroDoDocumento, AId); });
            SendPdfWpp(ANumeroDeTelefone, boleto);
            AProgresso(AEtapas.Pdf, ChegouBoleto);
        }

        if (!AEtapas.Pesquisa) {
            const QString pesquisa = GetMensagemDePesquisa();
            m_painel.AntesDaRequisicao();
            Aceita(EnviarTextoComAtraso(instancia, ANumeroDeTelefone, pesquisa));
            AEtapas.Pesquisa = true;
        }

        if (!AEtapas.Contado) {
            m_painel.ContarEnvio();
            AEtapas.Contado = true;
        }
    } catch (const TErroEnvioInterrompido&) {
        throw;
    } catch (const TErroHttp& e) {
        throw TErroGatewayInacessivel(QStringLiteral("Erro Desconhecido: %1").arg(e.Texto().left(100)));
    } catch (const std::exception& e) {
        throw TErro(QStringLiteral("Erro Desconhecido: %1").arg(TextoDoErro(e).left(100)));
    }
}

void RegistrarResultadoDaLinha(const QString& AId, int AUltimoTelefone)
{
    const QString id = NumeroSql(AId, QStringLiteral("Id de mensagem"));
    const QString resultado = StatusDoTelefone(id, AUltimoTelefone) == QLatin1String("Sucesso")
                                  ? QStringLiteral("True")
                                  : QStringLiteral("Numero Invalido");
    TDiarioDeEnvio(CanalWhatsapp.Nome).Registrar(TabelaDaFila, id, {{QStringLiteral("enviado"), resultado}});
}

void TEnvioWhatsapp::AvisarNumeroInexistente(const QString& AId, const QString& ANumeroDeTelefone, int AStatusCode)
{
    // The attempt goes on at once; the box waits for the operator on its own.
    NaThreadPrincipal([painel = &m_painel, AId, ANumeroDeTelefone, AStatusCode] {
        Dialogos().Aviso(
            QStringLiteral("Número Inexistente!"),
            QStringLiteral("A cobrança para o cliente |%1| não foi realizada pois o número de telefone |%2| "
                           "não existe!%3Status Code: %4")
                .arg(painel->NomeDoCliente(AId), ANumeroDeTelefone.mid(2), QStringLiteral("\r\n"),
                     QString::number(AStatusCode)),
            TTipoDialogo::Aviso);
    });
}

void SendPdfWpp(const QString& ASendTo, const TBoletoEmPdf& APdf)
{
    Aceita(EnviarDocumentoPdf(GetInstancia(), ASendTo, APdf.Conteudo, APdf.NomeDoArquivo));
}

QString GetMensagemDePesquisa()
{
    TResultado r = frmTelaConexao->QryResult(QStringLiteral("select pesquisa from mensagem_pesquisa"));
    return r.IsEmpty() ? QString() : r.FieldByName(QStringLiteral("PESQUISA"));
}
