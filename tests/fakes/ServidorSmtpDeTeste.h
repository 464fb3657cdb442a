#pragma once
#include "platform/Smtp.h"
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct TOpcoesServidorSmtp {
    bool SemStarttls = false;           // STARTTLS not offered at all
    bool RecusarLogin = false;          // every AUTH answered 535
    QStringList DestinatariosRecusados; // RCPT answered 550
    bool RecusarMensagem = false;       // the message's data answered 554
    bool Mudo = false;                  // takes the connection and never answers
    QString Saudacao = {};              // greets with this line instead, when not empty
};

struct TParteRecebida {
    QString Tipo; // "text/html", "application/pdf"
    QString Charset;
    QString Disposicao; // "attachment", "inline" or empty
    QString NomeDoArquivo;
    QString Texto;       // decoded, for text parts
    QByteArray Conteudo; // decoded bytes
};

// A message as the server's standard mail parser read it.
struct TMensagemRecebida {
    QString RemetenteEnvelope;
    QStringList DestinatariosEnvelope;
    QString Login;
    QString Senha;
    bool Tls = false;
    QByteArray Bruta;
    QString NomeRemetente;
    QString EnderecoRemetente;
    QStringList Para;
    QString Assunto;
    QString MessageId;
    QString Data;           // the Date header as it arrived
    QStringList Cabecalhos; // the top-level header names, in order
    QString Tipo;
    QList<TParteRecebida> Partes;
    QStringList Defeitos; // what the parser found malformed
};

// A local SMTP server on 127.0.0.1 (tests/fakes/servidor_smtp.py) with STARTTLS
// over the tests' self-signed certificate and AUTH. Started in the
// constructor, which returns once it listens; stopped by the destructor.
class TServidorSmtpDeTeste {
public:
    explicit TServidorSmtpDeTeste(TOpcoesServidorSmtp AOpcoes = {});
    ~TServidorSmtpDeTeste();
    TServidorSmtpDeTeste(const TServidorSmtpDeTeste&) = delete;
    TServidorSmtpDeTeste& operator=(const TServidorSmtpDeTeste&) = delete;

    int Porta() const { return m_porta; }
    // 127.0.0.1, this port, and the certificate as the one CA to trust.
    TServidorSmtp Endereco() const;
    // The same address as a failing client sees it: without the certificate
    // to trust, or on a port where nothing listens.
    TServidorSmtp Endereco(bool AConfiarNoCertificado, bool ANoAr) const;
    QList<TMensagemRecebida> Recebidas() const;
    // One entry per AUTH command received: whether TLS was on at the time.
    QList<bool> AuthsRecebidos() const;
    // While ARetendo, each message's data is held unanswered, as a slow
    // server would: the client's send stays in flight.
    void Reter(bool ARetendo);
    // How many messages are held now.
    int Retidas() const;

private:
    QTemporaryDir m_pasta;
    QProcess m_processo;
    int m_porta = 0;
};

// A port on 127.0.0.1 where nothing listens.
int PortaSemServidor();
