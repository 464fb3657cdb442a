#include "fakes/FakeGateway.h"
#include "fakes/CertificadoDeTeste.h"
#include "support/Esperar.h"

#include <QRegularExpression>
#include <atomic>
#include <httplib.h>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// metodo is stored upper-cased and caminho is anchored, so it must match the whole path.
struct TRegra {
    QString metodo;
    QRegularExpression caminho;
    std::function<TFakeGateway::TResposta(const TFakeGateway::TRequisicao&)> roteiro;
};

} // namespace

struct TFakeGateway::TImpl {
    QString certificado;
    std::unique_ptr<httplib::Server> servidor;
    std::thread thread;
    QString url;

    // Mutable so the const Requisicoes can lock it.
    mutable std::mutex mutex;
    QList<TRegra> regras;
    QList<TRequisicao> requisicoes;

    void Atender(const httplib::Request& AReq, httplib::Response& ARes)
    {
        TRequisicao r;
        r.Metodo = QString::fromStdString(AReq.method);
        r.Caminho = QString::fromStdString(AReq.path);
        r.Alvo = QString::fromStdString(AReq.target);
        for (const auto& [nome, valor] : AReq.headers)
            r.Cabecalhos.insert(QString::fromStdString(nome).toLower(), QString::fromStdString(valor));
        r.Corpo = QByteArray::fromStdString(AReq.body);
        QJsonParseError erro;
        // An empty or malformed body leaves Json null and JsonValido false.
        r.Json = QJsonDocument::fromJson(r.Corpo, &erro);
        r.JsonValido = erro.error == QJsonParseError::NoError;

        std::function<TResposta(const TRequisicao&)> roteiro;
        {
            std::lock_guard trava(mutex);
            requisicoes.append(r);
            // Walking from the end makes the most recently added matching rule win.
            for (auto regra = regras.crbegin(); regra != regras.crend(); ++regra)
                if (regra->metodo == r.Metodo && regra->caminho.match(r.Caminho).hasMatch()) {
                    roteiro = regra->roteiro;
                    break;
                }
        }
        // The script runs after the lock is released, so a script that calls Responder or
        // Requisicoes does not deadlock on this non-recursive mutex.
        const TResposta resposta = roteiro ? roteiro(r) : Json(404, R"({"error":"Not Found"})");
        ARes.status = resposta.Status;
        if (resposta.FecharConexao) {
            // Announce a body and never send it.
            ARes.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        ARes.set_content(resposta.Corpo.toStdString(), "application/json");
    }
};

TFakeGateway::TFakeGateway(TProtocolo AProtocolo) : d(std::make_unique<TImpl>())
{
    if (AProtocolo == TProtocolo::Https) {
        // The tests' self-signed certificate for 127.0.0.1, made with OpenSSL's
        // library, which is also the CA to trust. OpenSSL reads the files'
        // names as UTF-8.
        const TArquivosDoCertificado& certificado = CertificadoDeTeste();
        d->certificado = certificado.Certificado;
        d->servidor = std::make_unique<httplib::SSLServer>(certificado.Certificado.toUtf8().constData(),
                                                           certificado.Chave.toUtf8().constData());
    } else {
        d->servidor = std::make_unique<httplib::Server>();
    }
    if (!d->servidor->is_valid())
        throw std::runtime_error("the fake gateway could not be set up");

    // Captures this, so the object must outlive the server thread; the destructor's join ensures
    // that.
    auto atender = [this](const httplib::Request& AReq, httplib::Response& ARes) { d->Atender(AReq, ARes); };
    d->servidor->Get(".*", atender);
    d->servidor->Post(".*", atender);
    d->servidor->Delete(".*", atender);

    // Binding before listening yields the chosen free port for the URL before the server thread
    // starts.
    const int porta = d->servidor->bind_to_any_port("127.0.0.1");
    if (porta <= 0)
        throw std::runtime_error("the fake gateway could not bind a port");
    d->url = QStringLiteral("%1://127.0.0.1:%2")
                 .arg(AProtocolo == TProtocolo::Https ? QStringLiteral("https") : QStringLiteral("http"))
                 .arg(porta);
    d->thread = std::thread([this] { d->servidor->listen_after_bind(); });
    // Until the loop runs, stop() would not reach it.
    EsperarAte([this] { return d->servidor->is_running(); }, "the fake gateway's loop to run");
}

TFakeGateway::~TFakeGateway()
{
    // stop only ends the loop; join then waits for the thread so Atender cannot run on a destroyed
    // TImpl.
    d->servidor->stop();
    d->thread.join();
}

QString TFakeGateway::Url() const
{
    return d->url;
}

QString TFakeGateway::ArquivoDoCertificado() const
{
    return d->certificado;
}

void TFakeGateway::Responder(const QString& AMetodo, const QString& APadraoCaminho, TResposta AResposta)
{
    Responder(AMetodo, APadraoCaminho, [AResposta](const TRequisicao&) { return AResposta; });
}

void TFakeGateway::ResponderEmSequencia(const QString& AMetodo, const QString& APadraoCaminho,
                                        QList<TResposta> ARespostas)
{
    if (ARespostas.isEmpty())
        throw std::invalid_argument("a sequence needs at least one answer");
    // The counter is shared, so every copy of the std::function advances the same position; it is
    // atomic because requests may be served concurrently.
    auto proxima = std::make_shared<std::atomic<qsizetype>>(0);
    Responder(AMetodo, APadraoCaminho, [ARespostas, proxima](const TRequisicao&) {
        // With two answers A and B, the first three requests get indices 0, 1, 1: A, B, B.
        return ARespostas[std::min(qsizetype((*proxima)++), ARespostas.size() - 1)];
    });
}

void TFakeGateway::Responder(const QString& AMetodo, const QString& APadraoCaminho,
                             std::function<TResposta(const TRequisicao&)> ARoteiro)
{
    std::lock_guard trava(d->mutex);
    // The method is upper-cased here and in Requisicoes, so "post" and "POST" select the same
    // rule.
    d->regras.append({AMetodo.toUpper(), QRegularExpression(QRegularExpression::anchoredPattern(APadraoCaminho)),
                      std::move(ARoteiro)});
}

QList<TFakeGateway::TRequisicao> TFakeGateway::Requisicoes() const
{
    std::lock_guard trava(d->mutex);
    return d->requisicoes;
}

QList<TFakeGateway::TRequisicao> TFakeGateway::Requisicoes(const QString& AMetodo, const QString& APadraoCaminho) const
{
    const QRegularExpression caminho(QRegularExpression::anchoredPattern(APadraoCaminho));
    QList<TRequisicao> r;
    // Filters a copy taken under the lock, so matching runs without holding it.
    for (const TRequisicao& req : Requisicoes())
        if (req.Metodo == AMetodo.toUpper() && caminho.match(req.Caminho).hasMatch())
            r.append(req);
    return r;
}
