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
};

// Sets the built-in server (a public provider, port 587). For end-to-end runs
// against a local server the environment may override it: MOLVARIN_SMTP_HOST,
// MOLVARIN_SMTP_PORT, and MOLVARIN_CA_FILE for the certificates to trust.
void IniciarServidorSmtp();
// The server every e-mail goes to; as IniciarServidorSmtp sets it until
// DefinirServidorSmtp (tests) replaces it.
TServidorSmtp ServidorSmtp();
void DefinirServidorSmtp(const TServidorSmtp& servidor);

struct TAnexoPdf {
    QString NomeDoArquivo;
    QByteArray Conteudo;
};

struct TMensagemSmtp {
    QString Remetente;      // address; also the envelope sender
    QString NomeRemetente;  // display name, may be empty
    QStringList Destinatarios;
    QString Assunto;
    QString Html;
    std::optional<TAnexoPdf> Anexo;
};

// A failed send, with the mail library's text (and the server's answer when
// there was one). DestinatarioRecusado tells a recipient the server refused,
// or an address that cannot be used at all, from every other failure
// (connection, TLS, login, a server that is down or refuses the message).
class ErroSmtp : public Erro {
public:
    ErroSmtp(const QString& texto, bool destinatarioRecusado)
        : Erro(texto), m_destinatarioRecusado(destinatarioRecusado) {}
    bool DestinatarioRecusado() const { return m_destinatarioRecusado; }

private:
    bool m_destinatarioRecusado;
};

// Sends one message on a connection of its own: connect, STARTTLS (TLS 1.2
// or later), log in, send, close. Raises ErroSmtp. Safe from any thread.
void EnviarMensagemSmtp(const TServidorSmtp& servidor, const QString& usuario, const QString& senha,
                        const TMensagemSmtp& mensagem);
