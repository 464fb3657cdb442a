/*
 * Builds a self-signed P-256 certificate and its private key with OpenSSL, writes both as PEM
 * files named servidor.crt and servidor.key into a temporary folder, and returns their paths.
 * CertificadoDeTeste generates them under std::call_once and keeps the folder in a function-local
 * static, so every caller in the process shares the same two files until exit. Exigir checks each
 * OpenSSL step that can fail and throws std::runtime_error naming that step.
 */
#include "fakes/CertificadoDeTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <string>

namespace {

// Turns an OpenSSL free function into a unique_ptr deleter, so the key and certificate are
// released both on return and when Exigir throws midway.
template <typename T, void (*Liberar)(T*)>
struct TLiberador {
    void operator()(T* AP) const { Liberar(AP); }
};
using TChave = std::unique_ptr<EVP_PKEY, TLiberador<EVP_PKEY, EVP_PKEY_free>>;
using TCertificado = std::unique_ptr<X509, TLiberador<X509, X509_free>>;

void Exigir(bool AOk, const char* APasso)
{
    if (!AOk)
        throw std::runtime_error(std::string("test certificate: ") + APasso + " failed");
}

void AcrescentarExtensao(X509* AX, int ANid, const char* AValor)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Subject and issuer are both AX because the certificate signs itself; the "hash" subject key
    // identifier reads the public key from this subject, so extensions must be added after
    // X509_set_pubkey.
    X509V3_set_ctx(&ctx, AX, AX, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, ANid, AValor);
    Exigir(ext != nullptr, "extension");
    // X509_add_ext stores its own copy, which is why the local extension is freed right after.
    X509_add_ext(AX, ext, -1);
    X509_EXTENSION_free(ext);
}

void GravarPem(const QString& ACaminho, const std::function<int(BIO*)>& AEscrever)
{
    // OpenSSL reads a file's name as UTF-8 on every system, Windows included.
    BIO* bio = BIO_new_file(ACaminho.toUtf8().constData(), "w");
    Exigir(bio != nullptr, "open file");
    const int ok = AEscrever(bio);
    // The BIO is freed before the result is checked, so a failed write does not leave the file
    // open.
    BIO_free(bio);
    Exigir(ok == 1, "write PEM");
}

TArquivosDoCertificado GerarCertificado(const QString& APasta)
{
    TChave chave(EVP_EC_gen("P-256"));
    Exigir(chave != nullptr, "key");
    TCertificado x(X509_new());
    // The value 2 means X.509 v3, the version that can carry the extensions added below.
    X509_set_version(x.get(), 2);
    ASN1_INTEGER_set_int64(X509_get_serialNumber(x.get()), QCoreApplication::applicationPid());
    // notBefore is one hour in the past, so a client whose clock runs slightly behind still
    // accepts it; notAfter is seven days after generation.
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), 7L * 24 * 3600);
    X509_set_pubkey(x.get(), chave.get());
    X509_NAME* nome = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(x.get(), nome);
    AcrescentarExtensao(x.get(), NID_basic_constraints, "critical,CA:TRUE");
    AcrescentarExtensao(x.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    AcrescentarExtensao(x.get(), NID_ext_key_usage, "serverAuth");
    AcrescentarExtensao(x.get(), NID_subject_key_identifier, "hash");
    AcrescentarExtensao(x.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    Exigir(X509_sign(x.get(), chave.get(), EVP_sha256()) > 0, "sign");

    TArquivosDoCertificado arquivos{QDir(APasta).filePath(QStringLiteral("servidor.crt")),
                                    QDir(APasta).filePath(QStringLiteral("servidor.key"))};
    GravarPem(arquivos.Certificado, [&](BIO* AB) { return PEM_write_bio_X509(AB, x.get()); });
    GravarPem(arquivos.Chave, [&](BIO* AB) {
        return PEM_write_bio_PrivateKey(AB, chave.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return arquivos;
}

} // namespace

const TArquivosDoCertificado& CertificadoDeTeste()
{
    static std::once_flag once;
    // Deleted at program exit, taking both files with it.
    static QTemporaryDir pasta;
    static TArquivosDoCertificado arquivos;
    // Only the first call generates; if that call throws, the flag stays unset and a later call
    // tries again.
    std::call_once(once, [] { arquivos = GerarCertificado(pasta.path()); });
    return arquivos;
}
