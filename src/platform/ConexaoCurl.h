#pragma once
#include <QString>
#include <curl/curl.h>

// A new easy handle of the client library with what every connection of the
// program shares: the library started once, the protocols it may speak, no
// signals (transfers run on any thread), a time limit to connect, TLS 1.2 or
// later with the peer's certificate and name verified against
// arquivoDeCertificados (when empty, the system's store: its CA bundle on
// Linux, its certificate store on Windows), and the library's text of a
// failure written to detalhe. Null when no handle can be made; the caller
// frees it with curl_easy_cleanup.
CURL* NovaConexaoCurl(const char* AProtocolos, long ASegundosParaConectar, const QString& AArquivoDeCertificados,
                      char (&ADetalhe)[CURL_ERROR_SIZE]);

// The text of a failed transfer: the library's detail when it wrote one,
// else the text of its code.
QString TextoDoErroCurl(CURLcode ACodigo, const char (&ADetalhe)[CURL_ERROR_SIZE]);
