/*
 * Reads and stores the linked WhatsApp account of numero_zap; the read takes its query from the
 * caller, ConsultaTelefoneESenha being the one the header names.
 */
#include "channels/ContaWhatsapp.h"

#include "channels/LinhaUnica.h"
#include "data/TelaConexao.h"
#include "platform/TextoSql.h"

const QString ConsultaTelefoneESenha = QStringLiteral("select numero_de_telefone, senha from numero_zap");

QueryTelefoneSenha GetTelefoneESenha(const QString& AConsultaSQL)
{
    TResultado r = frmTelaConexao->QryResult(AConsultaSQL);
    QueryTelefoneSenha conta;
    if (!r.IsEmpty()) {
        conta.NumeroDeTelefone = r.FieldByName(QStringLiteral("NUMERO_DE_TELEFONE"));
        conta.Senha = r.FieldByName(QStringLiteral("SENHA"));
    }
    return conta;
}

void GravarContaWhatsapp(const QString& ATelefone, const QString& ASenha)
{
    const QString telefone = QuotedStr(ATelefone), senha = QuotedStr(ASenha);
    // The insert has no column list, so its values bind in the table's column order: the phone
    // first, then the password.
    GravarLinhaUnica(QStringLiteral("numero_zap"),
                     QStringLiteral("insert into numero_zap values(%1, %2)").arg(telefone, senha),
                     QStringLiteral("update numero_zap set numero_de_telefone = %1, senha = %2").arg(telefone, senha));
}
