#include "fakes/FakeGateway.h"
#include "platform/ConexaoCurl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The outcome of one GET through a handle that trusts only AArquivoCa.
CURLcode Buscar(const QString& AUrl, const QString& AArquivoCa)
{
    char detalhe[CURL_ERROR_SIZE];
    CURL* c = NovaConexaoCurl("https", 5, AArquivoCa, detalhe);
    if (!c)
        return CURLE_FAILED_INIT;
    curl_easy_setopt(c, CURLOPT_URL, AUrl.toUtf8().constData());
    curl_easy_setopt(
        c, CURLOPT_WRITEFUNCTION, +[](char*, size_t ATamanho, size_t AQuantos, void*) { return ATamanho * AQuantos; });
    const CURLcode codigo = curl_easy_perform(c);
    curl_easy_cleanup(c);
    return codigo;
}

// The environment variable as it was, whatever the test did with it.
struct TVariavelRestaurada {
    explicit TVariavelRestaurada(const char* ANome) : nome(ANome), valor(qgetenv(ANome)) {}
    ~TVariavelRestaurada() { qputenv(nome, valor); }
    const char* nome;
    QByteArray valor;
};

} // namespace

// A CA file is found under any name a folder may have, also one the local code
// page cannot write (Windows'), and the test gateway makes its certificate
// within the test program, with no program on the PATH (Windows has no
// openssl command).
TEST(ConexaoCurl, TrustsTheCaFileItIsGivenWhateverItsFolderIsNamed)
{
    std::unique_ptr<TFakeGateway> gateway;
    {
        TVariavelRestaurada path("PATH");
        qputenv("PATH", "");
        gateway = std::make_unique<TFakeGateway>(TFakeGateway::TProtocolo::Https);
    }
    gateway->Responder("GET", "/s", TFakeGateway::Json(200, "{}"));
    QTemporaryDir pasta;

    const struct {
        QString pasta;
        bool existe;
        CURLcode esperado;
    } casos[] = {
        {QStringLiteral("certificados"), true, CURLE_OK},
        {QStringLiteral("certificações de São Paulo Ω"), true, CURLE_OK},
        {QStringLiteral("certificações de São Paulo Ω"), false, CURLE_SSL_CACERT_BADFILE},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pasta.toStdString());
        const QString arquivo = QDir(pasta.path()).filePath(c.pasta + QStringLiteral("/ca.crt"));
        QFile::remove(arquivo);
        if (c.existe) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(arquivo).path()));
            ASSERT_TRUE(QFile::copy(gateway->ArquivoDoCertificado(), arquivo));
        }
        EXPECT_EQ(Buscar(gateway->Url() + QStringLiteral("/s"), arquivo), c.esperado);
    }
    EXPECT_EQ(gateway->Requisicoes().size(), 2);
}
