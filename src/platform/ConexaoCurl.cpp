#include "platform/ConexaoCurl.h"

#include <QByteArray>
#include <mutex>

CURL* NovaConexaoCurl(const char* protocolos, long segundosParaConectar, const QString& arquivoDeCertificados,
                      char (&detalhe)[CURL_ERROR_SIZE])
{
    detalhe[0] = '\0';
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* c = curl_easy_init();
    if (!c)
        return nullptr;
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalhe);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocolos);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, segundosParaConectar);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // The library keeps its own copy of the path.
    if (const QByteArray certificados = arquivoDeCertificados.toLocal8Bit(); !certificados.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, certificados.constData());
    return c;
}

QString TextoDoErroCurl(CURLcode codigo, const char (&detalhe)[CURL_ERROR_SIZE])
{
    return detalhe[0] ? QString::fromLocal8Bit(detalhe) : QString::fromUtf8(curl_easy_strerror(codigo));
}
