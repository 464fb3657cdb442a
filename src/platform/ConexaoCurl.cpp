#include "platform/ConexaoCurl.h"

#include <QByteArray>
#include <mutex>

CURL* NovaConexaoCurl(const char* AProtocolos, long ASegundosParaConectar, const QString& AArquivoDeCertificados,
                      char (&ADetalhe)[CURL_ERROR_SIZE])
{
    ADetalhe[0] = '\0';
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* c = curl_easy_init();
    if (!c)
        return nullptr;
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, ADetalhe);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, AProtocolos);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, ASegundosParaConectar);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // The library keeps its own copy of the path. OpenSSL reads it as UTF-8 on
    // every system, Windows included, where the local code page cannot name
    // every folder.
    const QByteArray certificados = AArquivoDeCertificados.toUtf8();
    if (!certificados.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, certificados.constData());
#ifdef Q_OS_WIN
    // Windows has no CA file for OpenSSL to fall back on: without one given,
    // the system's own certificate store is trusted.
    if (certificados.isEmpty())
        curl_easy_setopt(c, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
#endif
    return c;
}

QString TextoDoErroCurl(CURLcode ACodigo, const char (&ADetalhe)[CURL_ERROR_SIZE])
{
    return ADetalhe[0] ? QString::fromLocal8Bit(ADetalhe) : QString::fromUtf8(curl_easy_strerror(ACodigo));
}
