#pragma once
#include "platform/Erros.h"
#include <QString>
#include <functional>

// Every attempt failed for want of any answer from the gateway: the number is
// not to blame, so nothing was written to the row.
class ErroGatewayInacessivel : public Erro {
public:
    using Erro::Erro;
};

// What the send operation needs of the WhatsApp message panel.
class IPainelDeEnvio {
public:
    virtual ~IPainelDeEnvio() = default;
    // One phone reached. Called on the send task.
    virtual void ContarEnvio() = 0;
    // The customer's name as the panel shows it for queue row AId. Called on
    // the main thread; the panel must outlive the send task.
    virtual QString NomeDoCliente(const QString& AId) = 0;
};

// Writes the boleto PDF of the title of queue row AId (document
// ANumeroDoDocumento) under ANomeDoArquivo in the executable's folder and
// returns the name the customer receives it under. Runs on the main thread.
using TGerarPdf = std::function<QString(const QString& ANumeroDoDocumento, const QString& AId,
                                        const QString& ANomeDoArquivo)>;

// Delivers one queued collection message to one of the customer's phones:
// the text, the typeable line, the boleto PDF and the survey text, in that
// order, and writes the outcome into the row of mensagens_zap. Runs on the
// send task, never on the main thread.
class TEnvioWhatsapp {
public:
    TEnvioWhatsapp(IPainelDeEnvio& APainel, TGerarPdf AGerarPdf);

    // Up to three attempts, each starting at the number check; what reached
    // the customer in an earlier attempt is not sent again. On success the
    // phone's status says "Sucesso"; after the third failure the row says
    // "Numero Invalido", the error goes to the phone's log column and its
    // status says "Falha". When no attempt got any answer from the gateway
    // and nothing reached the customer, nothing is written and
    // ErroGatewayInacessivel is raised, so that an outage never marks numbers
    // invalid; otherwise only a failing statement of the last step raises.
    void EnviarMensagemWhatsapp(const QString& AMensagemDeCobranca, const QString& ANumeroDoDocumento,
                                const QString& AId, bool GerarPdf, int IndexTelcel,
                                const QString& ANumeroDeTelefone);

private:
    struct TEtapas;
    void TentarEnviar(const QString& AMensagemDeCobranca, const QString& ANumeroDoDocumento,
                      const QString& AId, bool GerarPdf, int IndexTelcel, const QString& ANumeroDeTelefone);
    // One attempt; raises its error text when it fails.
    void Enviar(const QString& AMensagemDeCobranca, const QString& ANumeroDoDocumento, const QString& AId,
                bool GerarPdf, const QString& ANumeroDeTelefone, TEtapas& AEtapas);
    void AvisarNumeroInexistente(const QString& AId, const QString& ANumeroDeTelefone, int AStatusCode);

    IPainelDeEnvio& m_painel;
    TGerarPdf m_gerarPdf;
};

// Sends "boleto.pdf" of the executable's folder to ASendTo as ANomePdf, and
// deletes the file once read. A missing or unreadable file sends nothing and
// is no error; a request without an answer, or refused with an error status,
// raises.
void SendPdfWpp(const QString& ASendTo, const QString& ANomePdf);

// The survey text (empty when mensagem_pesquisa has no row).
QString GetMensagemDePesquisa();
