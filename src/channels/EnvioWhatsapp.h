#pragma once
#include "channels/DiarioDeEnvio.h"
#include "channels/PosseDoCanal.h"
#include "data/BoletoPdf.h"
#include "platform/Erros.h"
#include <QString>
#include <functional>

// The last attempt failed for want of any answer from the gateway: the number
// is not to blame, so no outcome was written for the phone.
class TErroGatewayInacessivel : public TErro {
public:
    using TErro::TErro;
};

// What the send operation needs of the WhatsApp message panel and its loop.
class IPainelDeEnvio {
public:
    virtual ~IPainelDeEnvio() = default;
    // One phone reached. Called on the send task.
    virtual void ContarEnvio() = 0;
    // Before each request to the gateway, on the send task: raises
    // TErroEnvioInterrompido when the send must not make it.
    virtual void AntesDaRequisicao() = 0;
    // The customer's name as the panel shows it for queue row AId. Called on
    // the main thread; the panel must outlive the send task.
    virtual QString NomeDoCliente(const QString& AId) = 0;
};

// The boleto PDF of the title of queue row AId (document
// ANumeroDoDocumento), and the name the customer receives it under. Runs on
// the main thread.
using TGerarPdf = std::function<TBoletoEmPdf(const QString& ANumeroDoDocumento, const QString& AId)>;

// Delivers one queued collection message to one of the customer's phones:
// the text, the typeable line, the boleto PDF and the survey text, in that
// order, and writes the outcome into the row of mensagens_zap. Runs on the
// send task, never on the main thread.
class TEnvioWhatsapp {
public:
    TEnvioWhatsapp(IPainelDeEnvio& APainel, TGerarPdf AGerarPdf);

    // Up to three attempts, each starting at the number check; what reached
    // the customer in an earlier attempt is not sent again. On success the
    // phone's status says "Sucesso"; after the third failure the error goes
    // to the phone's log column and its status says "Falha". A typeable line
    // the gateway still refuses in the third attempt does not hold back the
    // boleto and the survey: its failure goes to the log column and the
    // phone counts as reached.
    //
    // While the row is pending, the phone's status column holds what has
    // already reached that phone ("Texto", "Linha", "Boleto"; "Sucesso" once
    // the survey has). Each is recorded through the WhatsApp journal
    // (TDiarioDeEnvio) as soon as the gateway has answered. A call for a
    // phone that already has its outcome returns at once, and one for a
    // phone reached part-way sends only the rest, so nothing reaches a phone
    // twice when a run resumes what another left.
    //
    // When the last attempt got no answer from the gateway, no outcome is
    // written and TErroGatewayInacessivel is raised, so that an outage never
    // marks a number invalid. TErroEnvioInterrompido stops the call where it
    // is: raised before a request the panel forbids, or when the database
    // cannot record a step (the journal keeps it). Otherwise only a failing
    // statement of the last step raises. The row's own status is written by
    // RegistrarResultadoDaLinha once every phone has its outcome.
    void EnviarMensagemWhatsapp(const QString& AMensagemDeCobranca, const QString& ANumeroDoDocumento,
                                const QString& AId, bool GerarPdf, int IndexTelcel, const QString& ANumeroDeTelefone);

private:
    struct TEtapas;
    // Marks a step done and records in the phone's column that it reached the phone.
    using TProgresso = std::function<void(bool& AEtapa, const QString& AChegou)>;
    void TentarEnviar(const QString& AMensagemDeCobranca, const QString& ANumeroDoDocumento, const QString& AId,
                      bool GerarPdf, int IndexTelcel, const QString& ANumeroDeTelefone);
    // One attempt; raises its error text when it fails.
    void Enviar(const QString& AMensagemDeCobranca, const QString& ANumeroDoDocumento, const QString& AId,
                bool GerarPdf, const QString& ANumeroDeTelefone, bool AUltimaTentativa, TEtapas& AEtapas,
                const TProgresso& AProgresso);
    void AvisarNumeroInexistente(const QString& AId, const QString& ANumeroDeTelefone, int AStatusCode);

    IPainelDeEnvio& m_painel;
    TGerarPdf m_gerarPdf;
    TDiarioDeEnvio m_diario{CanalWhatsapp.Nome};
};

// Once every phone of queue row AId has its outcome: the row's status
// follows that of its last phone, AUltimoTelefone (1 or 2), "True" when it
// was reached and "Numero Invalido" when not. Until then the row stays
// "False", so a run cut off between phones (the gateway, the database, the
// program's end) leaves the phones not yet reached to the next run.
void RegistrarResultadoDaLinha(const QString& AId, int AUltimoTelefone);

// Sends the boleto to ASendTo as a document under its file name. A request
// without an answer, or refused with an error status, raises.
void SendPdfWpp(const QString& ASendTo, const TBoletoEmPdf& APdf);

// The survey text (empty when mensagem_pesquisa has no row).
QString GetMensagemDePesquisa();
