#pragma once
#include "platform/Erros.h"
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// No answer at all: no connection, a TLS failure, a time-out or a connection
// closed before the answer was complete. Carries the HTTP client's own text.
class ErroHttp : public Erro {
public:
    using Erro::Erro;
};

enum class MetodoHttp { Get, Post, Delete };

struct RequisicaoRest {
    MetodoHttp Metodo = MetodoHttp::Get;
    QString Url;
    // Extra headers, sent as given.
    QList<QPair<QByteArray, QByteArray>> Cabecalhos;
    // Sent as "application/json"; without a body no content type is set.
    std::optional<QByteArray> CorpoJson;
};

struct RespostaRest {
    int StatusCode = 0;
    QByteArray Conteudo;
    QString Texto() const { return QString::fromUtf8(Conteudo); }
};

// Runs one request and waits for its answer. Any HTTP status, 4xx and 5xx
// included, is an answer; only the lack of one raises ErroHttp. HTTPS peers
// are verified and must speak TLS 1.2 or later. Safe to call from any thread.
RespostaRest ExecutarRequisicao(const RequisicaoRest& requisicao);

// Certificates to trust instead of the system's store (a private gateway, the
// tests' own server); empty restores the system's store.
void DefinirArquivoDeCertificados(const QString& caminho);
QString ArquivoDeCertificados();
