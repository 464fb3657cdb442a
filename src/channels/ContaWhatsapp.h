#pragma once
#include <QString>

// The linked account: the single row of numero_zap (both empty with no row).
// Its phone and password name the gateway instance.
struct QueryTelefoneSenha {
    QString NumeroDeTelefone;
    QString Senha;
};

extern const QString ConsultaTelefoneESenha; // "select numero_de_telefone, senha from numero_zap"

// Database errors are not caught here.
QueryTelefoneSenha GetTelefoneESenha(const QString& AConsultaSQL);

// Stores the phone and the password as typed, replacing the account there is.
void GravarContaWhatsapp(const QString& ATelefone, const QString& ASenha);
