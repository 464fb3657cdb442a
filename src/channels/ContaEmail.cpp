/*
 * Reads and saves the e-mail sender account in email_zap: the read goes through
 * frmTelaConexao->QryResult, the save through GravarLinhaUnica.
 */
#include "channels/ContaEmail.h"
#include "channels/LinhaUnica.h"
#include "data/TelaConexao.h"
#include "platform/TextoSql.h"

QueryDadosEmail GetEmailESenha()
{
    const TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select email, senha, titulo, sub_titulo from email_zap"));
    QueryDadosEmail conta;
    if (r.IsEmpty())
        return conta;
    // The columns are fetched by upper-case names, though the query writes them in lower case.
    conta.Titulo = r.FieldByName(QStringLiteral("TITULO"));
    conta.SubTitulo = r.FieldByName(QStringLiteral("SUB_TITULO"));
    conta.Email = r.FieldByName(QStringLiteral("EMAIL"));
    conta.Senha = r.FieldByName(QStringLiteral("SENHA"));
    return conta;
}

void GravarContaEmail(const QueryDadosEmail& AConta)
{
    // Each value is quoted once, and the same four texts fill both the insert and the update given
    // to GravarLinhaUnica.
    const QString e = QuotedStr(AConta.Email), s = QuotedStr(AConta.Senha), t = QuotedStr(AConta.Titulo),
                  st = QuotedStr(AConta.SubTitulo);
    GravarLinhaUnica(
        QStringLiteral("email_zap"),
        QStringLiteral("insert into email_zap (email, senha, titulo, sub_titulo) values (%1, %2, %3, %4)")
            .arg(e, s, t, st),
        QStringLiteral("update email_zap set email = %1, senha = %2, titulo = %3, sub_titulo = %4").arg(e, s, t, st));
}
