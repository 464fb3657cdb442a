/*
 * Reads and writes the table nao_cobrar with statements whose codes and ids go in unquoted. Each
 * code or id first passes through NumeroSql, which turns it into a whole number or raises an error
 * naming the field. Listing goes through frmTelaConexao->QryResult, and every change goes through
 * ExecutarComando.
 */
#include "collection/ListaNaoCobrar.h"

#include "data/TelaConexao.h"
#include "platform/TextoSql.h"

namespace ListaNaoCobrar {

namespace {

QString CodigoSql(const QString& ACodigo)
{
    return NumeroSql(ACodigo, QStringLiteral("Código de cliente"));
}

QString IdSql(const QString& AId)
{
    return NumeroSql(AId, QStringLiteral("Id"));
}

} // namespace

bool CodigoCabe(const QString& ACodigo)
{
    // Text that InteiroSql reads as no number gives false. "2147483648" does read as a number but
    // is larger than MaiorCodigo, so it also gives false.
    const std::optional<qlonglong> codigo = InteiroSql(ACodigo);
    return codigo && *codigo <= MaiorCodigo;
}

QList<TIdParaIgnorar> GetClientesIgnorados()
{
    // Entries whose customer is gone from clientes are listed too (with no
    // name), so that they can still be edited and removed.
    TResultado r = frmTelaConexao->QryResult(QStringLiteral(
        "select nc.id, nc.codcli, c.nomcli from nao_cobrar as nc left join clientes as c on nc.codcli = c.id "
        "order by nc.id"));
    QList<TIdParaIgnorar> entradas;
    // The record count only reserves room; the loop itself stops at Eof.
    entradas.reserve(r.RecordCount());
    for (; !r.Eof(); r.Next())
        entradas.append({r.FieldByName(QStringLiteral("ID")), r.FieldByName(QStringLiteral("CODCLI")),
                         r.FieldByName(QStringLiteral("NOMCLI"))});
    return entradas;
}

bool ClienteNaoCadastrado(const QString& ACodigo)
{
    // The code is converted before the query is built. An empty result means the code is not on
    // the list.
    return frmTelaConexao
        ->QryResult(QStringLiteral("select id from nao_cobrar where codcli = %1").arg(CodigoSql(ACodigo)))
        .IsEmpty();
}

void Incluir(const QString& ACodigo)
{
    ExecutarComando(QStringLiteral("insert into nao_cobrar (codcli) values (%1)").arg(CodigoSql(ACodigo)));
}

void TrocarCodigo(const QString& AId, const QString& ACodigo)
{
    const QString codigo = CodigoSql(ACodigo);
    ExecutarComando(QStringLiteral("update nao_cobrar set codcli = %1 where id = %2").arg(codigo, IdSql(AId)));
}

void Excluir(const QString& AId)
{
    ExecutarComando(QStringLiteral("delete from nao_cobrar where id = %1").arg(IdSql(AId)));
}

} // namespace ListaNaoCobrar
