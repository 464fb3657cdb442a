#pragma once
#include <QString>

// The self-signed certificate for 127.0.0.1 and localhost, and its key, made
// once per test program with OpenSSL's library: the test mail server's and
// the HTTPS gateway's, and the one CA their clients trust.
struct TArquivosDoCertificado {
    QString Certificado;
    QString Chave;
};
const TArquivosDoCertificado& CertificadoDeTeste();
