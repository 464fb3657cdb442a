#include "collection/TitulosDoPeriodo.h"

#include "collection/ListaDeCpfCnpjParaIgnorar.h"
#include "data/TelaConexao.h"
#include "platform/FormatoBrasileiro.h"
#include "platform/TextoSql.h"

namespace {

QString DataSql(const QString& AData)
{
    return QuotedStr(StrToDate(AData).toString(QStringLiteral("yyyy-MM-dd")));
}

// "np.nomcli like 'PREFIX%'": a "%" or "_" the operator types is a wildcard
// too; only the quotes are escaped, so the text stays within its literal.
QString NomeComecaCom(const QString& APrefixo)
{
    return QStringLiteral("np.nomcli like %1 and ").arg(QuotedStr(APrefixo + QLatin1Char('%')));
}

} // namespace

// A customer has one CPF/CNPJ: grouping by it as well makes no more groups.
QString SqlTitulosDoPeriodo(const QString& AInicio, const QString& AFim, const QString& APrefixoDoNome)
{
    return QStringLiteral("select np.codcli, min(np.nomcli) as nomcli, np.numero, c.telcel, c.telcel2, c.email, "
                          "c.cpf_cnpj, c.cpf_cnpj is null as sem_cpf_cnpj "
                          "from np as np join clientes as c on np.codcli = c.id "
                          "where %1np.datvenc between %2 and %3 and np.status = 'A' "
                          "and c.id not in (select codcli from nao_cobrar) and c.situacao in ('1') "
                          "group by np.codcli, np.numero, c.telcel, c.telcel2, c.email, c.cpf_cnpj order by nomcli")
        .arg(APrefixoDoNome.isEmpty() ? QString() : NomeComecaCom(APrefixoDoNome), DataSql(AInicio), DataSql(AFim));
}

// The list is applied here, not in the statement: an IN list of every entry
// costs the engine a comparison per entry for every row, a hash set one look-up.
QList<QueryDadosCliente> TitulosDoPeriodo(const QString& AInicio, const QString& AFim, const QString& APrefixoDoNome)
{
    const TListaDeCpfCnpj lista;
    TResultado r = frmTelaConexao->QryResult(SqlTitulosDoPeriodo(AInicio, AFim, APrefixoDoNome));
    QList<QueryDadosCliente> dados;
    dados.reserve(r.RecordCount());
    for (; !r.Eof(); r.Next())
        if (lista.Admite(r.FieldByName(QStringLiteral("CPF_CNPJ")),
                         r.FieldByName(QStringLiteral("SEM_CPF_CNPJ")) == QLatin1String("true")))
            dados.append({r.FieldByName(QStringLiteral("CODCLI")), r.FieldByName(QStringLiteral("NOMCLI")),
                          r.FieldByName(QStringLiteral("NUMERO")), r.FieldByName(QStringLiteral("TELCEL")),
                          r.FieldByName(QStringLiteral("TELCEL2")), r.FieldByName(QStringLiteral("EMAIL"))});
    return dados;
}
