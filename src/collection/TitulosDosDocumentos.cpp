#include "collection/TitulosDosDocumentos.h"

#include "collection/SemBrancosNoFim.h"
#include "data/TelaConexao.h"
#include "platform/TextoSql.h"

#include <algorithm>

namespace {

// Runs a SELECT of titles; every row is read before it returns.
QList<QueryResultDadosCliente> GetQueryResults(const QString& AConsultaSQL)
{
    TResultado r = frmTelaConexao->QryResult(AConsultaSQL);
    QList<QueryResultDadosCliente> titulos;
    titulos.reserve(r.RecordCount());
    for (; !r.Eof(); r.Next())
        titulos.append({r.FieldByName(QStringLiteral("CODCLI")), r.FieldByName(QStringLiteral("PARCELA")),
                        r.FieldByName(QStringLiteral("PARCELAT")), r.FieldByName(QStringLiteral("DATVENC")),
                        r.FieldByName(QStringLiteral("VALOR")), r.FieldByName(QStringLiteral("NOMCLI")),
                        r.FieldByName(QStringLiteral("TELCEL")), r.FieldByName(QStringLiteral("TELCEL2")),
                        r.FieldByName(QStringLiteral("EMAIL")), r.FieldByName(QStringLiteral("NUMERO"))});
    return titulos;
}

// The numbers 0 to 9,999, from four tables of the ten digits crossed: one
// statement reads that many documents while naming a few dozen tables (the
// engine takes at most 255).
constexpr qsizetype DocumentosPorConsulta = 10000;

QString Numeros()
{
    QStringList digitos;
    for (int d = 0; d < 10; ++d)
        digitos << QStringLiteral("select %1 as d from rdb$database").arg(d);
    const QString tabela = QLatin1Char('(') + digitos.join(QStringLiteral(" union all ")) + QLatin1Char(')');
    return QStringLiteral("(select a.d + 10 * b.d + 100 * c.d + 1000 * e.d as i from %1 a cross join %1 b "
                          "cross join %1 c cross join %1 e)")
        .arg(tabela);
}

// The longest text written into the statement, well within the engine's
// bound for one.
constexpr qsizetype MaiorLiteral = 30000;

// The k.i-th of AValores: they lie in fixed-width slots of a few long texts,
// padded with blanks after them, which the engine's comparisons ignore, or,
// with AAntes, before them, which a cast to a number ignores. Picking one is
// a substring, not a comparison per document.
QString Escolha(const QStringList& AValores, bool AAntes)
{
    qsizetype largura = 1;
    for (const QString& valor : AValores)
        largura = std::max(largura, valor.size());
    const qsizetype porTexto = std::max<qsizetype>(1, MaiorLiteral / largura);
    QString escolha = QStringLiteral("case k.i / ") + QString::number(porTexto);
    for (qsizetype inicio = 0; inicio < AValores.size(); inicio += porTexto) {
        QString texto;
        for (const QString& valor : AValores.mid(inicio, porTexto))
            texto += AAntes ? valor.rightJustified(largura) : valor.leftJustified(largura);
        escolha += QStringLiteral(" when ") + QString::number(inicio / porTexto) + QStringLiteral(" then substring(") +
                   QuotedStr(texto) + QStringLiteral(" from mod(k.i, ") + QString::number(porTexto) +
                   QStringLiteral(") * ") + QString::number(largura) + QStringLiteral(" + 1 for ") +
                   QString::number(largura) + QLatin1Char(')');
    }
    return escolha + QStringLiteral(" end");
}

// The documents as a derived table of (numero, codcli). Its first part reads
// no row but has the engine size the table like np, so that where np.numero
// has no index np is read once and matched by hashing, not read once per
// document; where it has one, each document is looked up.
QString TabelaDosDocumentos(const QList<TDocumento>& ADocumentos)
{
    QStringList numeros;
    QStringList clientes;
    for (const TDocumento& documento : ADocumentos) {
        numeros << documento.first;
        clientes << QString::number(documento.second);
    }
    return QStringLiteral("(select first 0 numero, codcli from np union all select ") + Escolha(numeros, false) +
           QStringLiteral(", cast(") + Escolha(clientes, true) + QStringLiteral(" as bigint) from ") + Numeros() +
           QStringLiteral(" k where k.i < ") + QString::number(ADocumentos.size()) + QLatin1Char(')');
}

} // namespace

TDocumento Documento(const QString& ANumero, qlonglong ACodCli)
{
    return {SemBrancosNoFim(ANumero), ACodCli};
}

// The statement over many documents orders them by what orders one
// document's titles. The do-not-charge test is made on the document's
// customer, the title's own, so that it runs once per document and not for
// every title of np.
QHash<TDocumento, QList<QueryResultDadosCliente>> TitulosDosDocumentos(const QList<TDocumento>& ADocumentos)
{
    QHash<TDocumento, QList<QueryResultDadosCliente>> titulos;
    titulos.reserve(ADocumentos.size());
    for (qsizetype i = 0; i < ADocumentos.size(); i += DocumentosPorConsulta) {
        const QList<QueryResultDadosCliente> lidos = GetQueryResults(
            QStringLiteral("select np.codcli, np.parcela, np.parcelat, np.datvenc, np.valor, np.numero, np.nomcli, "
                           "c.telcel, c.telcel2, c.email from np join ") +
            TabelaDosDocumentos(ADocumentos.mid(i, DocumentosPorConsulta)) +
            QStringLiteral(" w on np.numero = w.numero and np.codcli = w.codcli "
                           "join clientes c on np.codcli = c.id "
                           "where np.status = 'A' and w.codcli not in (select codcli from nao_cobrar) "
                           "order by np.nomcli, np.numero, np.parcelat, np.parcela, np.valor, np.datvenc"));
        for (const QueryResultDadosCliente& titulo : lidos)
            titulos[Documento(titulo.NumeroDocumento, titulo.CodigoCliente.toLongLong())].append(titulo);
    }
    return titulos;
}
