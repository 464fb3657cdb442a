// A stand-in WhatsApp gateway for trying the whole program by hand, on
// 127.0.0.1 over plain HTTP. It answers every request the program makes as a
// linked gateway would and notes each one as a JSON line in
// <folder>/requisicoes.jsonl (the path decoded and as it came, document
// bodies shortened).
//
// Its behaviour follows files in the folder, read at every request:
//   estado                the connection state (default "open")
//   fora                  present: every request is left without an answer
//   inexistentes          numbers, one per line, that do not exist (400)
//   foto                  the profile photo's address (default none)
//   mensagens-<num>.json  the find-messages answer for that number
//   demora                milliseconds each send (text or document) waits
//                         before it is answered
//
// Usage: gateway-de-ensaio <folder>; prints "URL <address>" once it listens
// and runs until it is killed.
#include "fakes/FakeGateway.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <cstdio>
#include <mutex>

namespace {

QString Pasta;

QByteArray Ler(const QString& ANome)
{
    QFile f(QDir(Pasta).filePath(ANome));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Existe(const QString& ANome)
{
    return QFile::exists(QDir(Pasta).filePath(ANome));
}

void Anotar(const TFakeGateway::TRequisicao& AR)
{
    static std::mutex mutex;
    QJsonObject corpo = AR.Json.object();
    if (corpo.contains(QStringLiteral("media")))
        corpo[QStringLiteral("media")] =
            QStringLiteral("(%1 caracteres de Base64)").arg(corpo.value(QStringLiteral("media")).toString().size());
    const QJsonObject linha{{"metodo", AR.Metodo}, {"caminho", AR.Caminho}, {"alvo", AR.Alvo}, {"corpo", corpo}};
    std::lock_guard trava(mutex);
    QFile f(QDir(Pasta).filePath(QStringLiteral("requisicoes.jsonl")));
    if (f.open(QIODevice::Append))
        f.write(QJsonDocument(linha).toJson(QJsonDocument::Compact) + '\n');
}

QString NumeroDoCorpo(const TFakeGateway::TRequisicao& AR)
{
    const QString numero = AR.Json.object().value(QStringLiteral("number")).toString();
    if (!numero.isEmpty())
        return numero;
    // find-messages: {"where": {"key": {"remoteJid": "<num>@..."}}}
    const QString jid =
        AR.Json.object()[QStringLiteral("where")][QStringLiteral("key")][QStringLiteral("remoteJid")].toString();
    return jid.section(QLatin1Char('@'), 0, 0);
}

TFakeGateway::TResposta Responder(const TFakeGateway::TRequisicao& AR)
{
    Anotar(AR);
    if (Existe(QStringLiteral("fora")))
        return TFakeGateway::FecharConexao();

    const QString& c = AR.Caminho;
    if (c.startsWith(QLatin1String("/instance/connectionState/"))) {
        const QString estado = QString::fromUtf8(Ler(QStringLiteral("estado"))).trimmed();
        const QJsonObject instancia{{"state", estado.isEmpty() ? QStringLiteral("open") : estado}};
        return TFakeGateway::Json(200, QJsonDocument(QJsonObject{{"instance", instancia}}).toJson());
    }
    if (c.startsWith(QLatin1String("/chat/fetchProfilePictureUrl/"))) {
        const QString foto = QString::fromUtf8(Ler(QStringLiteral("foto"))).trimmed();
        const QJsonValue valor = foto.isEmpty() ? QJsonValue() : QJsonValue(foto);
        return TFakeGateway::Json(200, QJsonDocument(QJsonObject{{"profilePictureUrl", valor}}).toJson());
    }
    if (c == QLatin1String("/instance/create") || c.startsWith(QLatin1String("/instance/connect/"))) {
        // A one-pixel PNG stands in for the QR code.
        static const QByteArray png =
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
        const QByteArray imagem = "data:image/png;base64," + png;
        if (c == QLatin1String("/instance/create"))
            return TFakeGateway::Json(201, "{\"qrcode\": {\"base64\": \"" + imagem + "\"}}");
        return TFakeGateway::Json(200, "{\"base64\": \"" + imagem + "\"}");
    }
    if (c.startsWith(QLatin1String("/instance/logout/")))
        return TFakeGateway::Json(200, R"({"status":"SUCCESS"})");
    if (c.startsWith(QLatin1String("/chat/fetchProfile/"))) {
        const QStringList inexistentes =
            QString::fromUtf8(Ler(QStringLiteral("inexistentes"))).split(QRegularExpression(QStringLiteral("\\s+")));
        if (inexistentes.contains(NumeroDoCorpo(AR)))
            return TFakeGateway::Json(400, R"({"error":"not found"})");
        return TFakeGateway::Json(200, R"({"exists":true})");
    }
    if (c.startsWith(QLatin1String("/message/sendText/")) || c.startsWith(QLatin1String("/message/sendMedia/"))) {
        QThread::msleep(QString::fromUtf8(Ler(QStringLiteral("demora"))).trimmed().toULong());
        return TFakeGateway::Json(201, R"({"status":"PENDING"})");
    }
    if (c.startsWith(QLatin1String("/chat/findMessages/"))) {
        const QByteArray corpo = Ler(QStringLiteral("mensagens-%1.json").arg(NumeroDoCorpo(AR)));
        return TFakeGateway::Json(200, corpo.isEmpty() ? QByteArray(R"({"messages":{"records":[]}})") : corpo);
    }
    return TFakeGateway::Json(404, R"({"error":"Not Found"})");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    Pasta = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(Pasta);
    TFakeGateway gateway;
    for (const char* metodo : {"GET", "POST", "DELETE"})
        gateway.Responder(QString::fromLatin1(metodo), QStringLiteral(".*"), Responder);
    std::printf("URL %s\n", gateway.Url().toLocal8Bit().constData());
    std::fflush(stdout);
    return app.exec();
}
