#include "channels/ContaEmail.h"
#include "data/TelaConexao.h"

QueryDadosEmail GetEmailESenha()
{
    const TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select email, senha, titulo, sub_titulo from email_zap"));
    QueryDadosEmail conta;
    if (r.IsEmpty())
        return conta;
    conta.Titulo = r.FieldByName(QStringLiteral("TITULO"));
    conta.SubTitulo = r.FieldByName(QStringLiteral("SUB_TITULO"));
    conta.Email = r.FieldByName(QStringLiteral("EMAIL"));
    conta.Senha = r.FieldByName(QStringLiteral("SENHA"));
    return conta;
}
