#pragma once
#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QMultiMap>
#include <QString>
#include <functional>
#include <memory>

// A WhatsApp gateway on 127.0.0.1 for tests: plain HTTP, or HTTPS with the
// tests' self-signed certificate for 127.0.0.1 (CertificadoDeTeste). Each test
// scripts the answers per method and path and checks the requests it recorded.
//
// A request that no rule matches is answered 404. Rules added later win over
// earlier ones, so a test can override a general rule for one case.
class TFakeGateway {
public:
    struct TRequisicao {
        QString Metodo;
        // The path decoded, and as it came on the request line.
        QString Caminho;
        QString Alvo;
        // Header names in lower case.
        QMultiMap<QString, QString> Cabecalhos;
        QByteArray Corpo;
        // The body parsed; null when the body is empty or is not valid JSON.
        QJsonDocument Json;
        bool JsonValido = false;
        QString Cabecalho(const QString& ANome) const { return Cabecalhos.value(ANome.toLower()); }
    };

    struct TResposta {
        int Status = 200;
        QByteArray Corpo;
        // Sends the status line and headers, then closes the connection
        // before the announced body: the client gets no complete answer.
        bool FecharConexao = false;
    };
    static TResposta Json(int AStatus, const QByteArray& ACorpo) { return {AStatus, ACorpo, false}; }
    static TResposta FecharConexao() { return {200, {}, true}; }

    enum class TProtocolo { Http, Https };
    explicit TFakeGateway(TProtocolo AProtocolo = TProtocolo::Http);
    ~TFakeGateway();
    TFakeGateway(const TFakeGateway&) = delete;
    TFakeGateway& operator=(const TFakeGateway&) = delete;

    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>", no trailing "/".
    QString Url() const;
    // The certificate to trust for the HTTPS server.
    QString ArquivoDoCertificado() const;

    // `APadraoCaminho` is a regular expression that must match the whole path.
    void Responder(const QString& AMetodo, const QString& APadraoCaminho, TResposta AResposta);
    // One answer per matching request in turn; the last one repeats.
    void ResponderEmSequencia(const QString& AMetodo, const QString& APadraoCaminho, QList<TResposta> ARespostas);
    // The answer decided from the request itself (its body, for instance).
    void Responder(const QString& AMetodo, const QString& APadraoCaminho,
                   std::function<TResposta(const TRequisicao&)> ARoteiro);

    // Every request received, in order of arrival.
    QList<TRequisicao> Requisicoes() const;
    QList<TRequisicao> Requisicoes(const QString& AMetodo, const QString& APadraoCaminho) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};
