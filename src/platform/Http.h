#pragma once
#include "platform/Erros.h"
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

// No answer at all: no connection, a TLS failure, a time-out or a connection
// closed before the answer was complete. Carries the HTTP client's own text.
class TErroHttp : public TErro {
public:
    using TErro::TErro;
};

enum class TMetodoHttp { Get, Post, Delete };

struct TRequisicaoRest {
    TMetodoHttp Metodo = TMetodoHttp::Get;
    QString Url;
    // Extra headers, sent as given.
    QList<QPair<QByteArray, QByteArray>> Cabecalhos;
    // Sent as "application/json"; without a body no content type is set.
    std::optional<QByteArray> CorpoJson;
};

struct TRespostaRest {
    int StatusCode = 0;
    QByteArray Conteudo;
    QString Texto() const { return QString::fromUtf8(Conteudo); }
};

// Runs one request and waits for its answer. Any HTTP status, 4xx and 5xx
// included, is an answer; only the lack of one raises TErroHttp. HTTPS peers
// are verified and must speak TLS 1.2 or later. Connecting may take a few
// seconds, the whole request two minutes. Safe to call from any thread.
TRespostaRest ExecutarRequisicao(const TRequisicaoRest& ARequisicao);

// While one lives, the requests made on its thread give up with TErroHttp
// within about a second of `AInterromper` turning true, so that a window that
// closes need not wait for a slow server. `AInterromper` is called on that
// thread.
class TInterrupcaoDeRequisicoes {
public:
    explicit TInterrupcaoDeRequisicoes(std::function<bool()> AInterromper);
    ~TInterrupcaoDeRequisicoes();
    TInterrupcaoDeRequisicoes(const TInterrupcaoDeRequisicoes&) = delete;
    TInterrupcaoDeRequisicoes& operator=(const TInterrupcaoDeRequisicoes&) = delete;

private:
    std::function<bool()> m_interromper;
    const std::function<bool()>* m_anterior;
};

// Certificates to trust instead of the system's store (a private gateway, the
// tests' own server); empty restores the system's store.
void DefinirArquivoDeCertificados(const QString& ACaminho);
QString ArquivoDeCertificados();
