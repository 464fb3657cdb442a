#pragma once
#include "data/BoletoPdf.h"
#include <QString>
#include <QStringList>
#include <functional>

// How one call of EnviarEmail ended. The send loop goes on after Enviado and
// EmailInvalido; after FalhaNoEnvio it must stop, since the next e-mail would
// fail the same way (wrong password, TLS failure, server or network down)
// and the row waits, still pending, for the operator to put the cause right.
enum class TResultadoEmail {
    Enviado,       // sent to every address the server accepted; the row says "True"
    EmailInvalido, // a fault of this e-mail: a blank address, a text that is not a list of well-formed
                   // addresses, every address refused, or the message refused once the server had it;
                   // the row says "E-mail Invalido"
    FalhaNoEnvio,  // any other failure; the row is left pending
    Interrompido,  // the program is closing; nothing sent, the row is left pending
};

// What the sender asks of the layers above it. Each may be left empty.
struct TAcompanhamentoEmail {
    // Counts one e-mail sent on the e-mail panel; called on the sending thread.
    std::function<void()> ContarEnvio;
    // True once the program is closing: nothing more is sent or written.
    std::function<bool()> Encerrando;
    // Right before the e-mail goes to the server: raises
    // TErroEnvioInterrompido when it must not go.
    std::function<void()> AntesDoEnvio;
};

// Sends one queued collection e-mail through the account in email_zap: the
// HTML template beside the executable filled from AMensagemDeCobranca and,
// when GerarPdf is set, the boleto APdf attached. Records the outcome in the
// row AId of mensagens_email through the e-mail journal (TDiarioDeEnvio),
// as soon as the server has answered. A failure is shown to the operator as
// "Erro ao Enviar E-mail: " with its text, without waiting for the box to be
// closed (after FalhaNoEnvio the box also says that the send stopped and the
// rest stays pending); so are the addresses the server refused when others
// took the e-mail. TErroEnvioInterrompido is raised, the row left pending, when
// AntesDoEnvio forbids the send or the database cannot record its outcome
// (the journal keeps it). Meant for the send task: it waits on the network.
TResultadoEmail EnviarEmail(const QString& AEmail, const QString& AMensagemDeCobranca, const TBoletoEmPdf& APdf,
                            bool GerarPdf, const QString& AId, const TAcompanhamentoEmail& AAcompanhamento = {});

// The UTF-8 text of the file (a byte-order mark skipped), every line, the last
// included, ended by CR LF. Raises TErro when the file cannot be read.
QString GetTemplateHtml(const QString& ACaminho);

// AHtml with its slots "{Msg1}" to "{Msg9}" filled from the lines of AMensagens
// marked "MSG1=" to "MSG9="; slots without a line become empty.
QString SetarMensagensHtml(const QString& AMensagens, const QString& AHtml);

// The addresses of a recipient text: commas and semicolons both separate
// them, and "Name <address>" gives the address. A piece that is neither a
// bare text nor such a name followed by its address alone is kept whole, so
// that it is refused as it stands and nothing is ever picked out of it.
QStringList SepararEnderecos(const QString& AEmail);
