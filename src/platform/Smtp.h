#pragma once
#include "platform/Erros.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The mail server every e-mail goes through. STARTTLS on the plain port is
// always required, the server's certificate is always verified.
struct TServidorSmtp {
    QString Host;
    int Porta = 587;
    // Certificates to trust instead of the system's store (a private server,
    // the tests' own); empty: the system's store.
    QString ArquivoCa;
    // How long the server may take to connect, greet, secure the connection
    // and take the login.
    int SegundosParaConectar = 30;
};

// Sets the built-in server (a public provider, port 587). For end-to-end runs
// against a local server the environment may override it: MOLVARIN_SMTP_HOST,
// MOLVARIN_SMTP_PORT, and MOLVARIN_CA_FILE for the certificates to trust.
void IniciarServidorSmtp();
// The server every e-mail goes to; as IniciarServidorSmtp sets it until
// DefinirServidorSmtp (tests) replaces it.
TServidorSmtp ServidorSmtp();
void DefinirServidorSmtp(const TServidorSmtp& AServidor);

struct TAnexoPdf {
    QString NomeDoArquivo;
    QByteArray Conteudo;
};

struct TMensagemSmtp {
    QString Remetente;     // address; also the envelope sender
    QString NomeRemetente; // display name, may be empty
    QStringList Destinatarios;
    QString Assunto;
    QString Html;
    std::optional<TAnexoPdf> Anexo;
};

// A failed send: a Portuguese sentence that says what happened and what to
// do, then the mail library's text (and the server's answer when there was
// one). RecusaDaMensagem tells a fault of this one message from a
// fault of the sending side: the server refused every recipient or the
// message itself once it had its data, or a recipient address is not well
// formed. Every other failure (connection, TLS, login, the sender refused, a
// temporary refusal) would fail the next message alike.
class TErroSmtp : public TErro {
public:
    TErroSmtp(const QString& ATexto, bool ARecusaDaMensagem) : TErro(ATexto), m_recusaDaMensagem(ARecusaDaMensagem) {}
    bool RecusaDaMensagem() const { return m_recusaDaMensagem; }

private:
    bool m_recusaDaMensagem;
};

// A bare address "local@domain" as a mail server takes it: a local part of
// printable characters without blanks, brackets or quotes, and a domain of
// two or more dot-separated labels of letters, digits and inner hyphens.
bool EnderecoBemFormado(const QString& AEndereco);

// Sends one message on a connection of its own: connect, STARTTLS (TLS 1.2
// or later), log in, send, close. The message goes to every recipient the
// server accepts; returns those it refused, each with the server's answer
// (empty when all were accepted). Raises TErroSmtp when nothing was sent.
// Safe from any thread.
QStringList EnviarMensagemSmtp(const TServidorSmtp& AServidor, const QString& AUsuario, const QString& ASenha,
                               const TMensagemSmtp& AMensagem);
