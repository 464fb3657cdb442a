#pragma once
#include <QString>

// The sender account of the e-mail channel: the one row of email_zap.
struct QueryDadosEmail {
    QString Email;     // sender address and SMTP user name
    QString Senha;     // SMTP password
    QString Titulo;    // sender display name
    QString SubTitulo; // subject of every e-mail
};

// Reads the account; every field is empty when the table has no row.
QueryDadosEmail GetEmailESenha();
// Saves the account as the table's one row.
void GravarContaEmail(const QueryDadosEmail& AConta);
