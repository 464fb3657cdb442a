#include "collection/TitulosDosDocumentos.h"
#include "data/TelaConexao.h"
#include "support/BancoDeTeste.h"
#include "support/ImpressaoQt.h"

#include <gtest/gtest.h>

namespace {

QString Numero(int AI)
{
    return QStringLiteral("D%1").arg(AI, 19, 10, QLatin1Char('0'));
}

} // namespace

// More documents than one statement reads, with numbers as long as the
// column takes: every document's open titles, its own customer's only, in
// installment order, whatever indexes np has.
TEST(TitulosDosDocumentos, ManyDocumentsAreReadWholeInOrder)
{
    TBancoDeTeste db;
    constexpr int documentos = 10250;
    // The second installment first; a paid third one; customer 6 on the
    // do-not-charge list.
    db.Executar(QStringLiteral("execute block as declare d integer = 0; declare numero varchar(20); begin "
                               "while (d < %1) do begin numero = 'D' || lpad(d, 19, '0'); "
                               "insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) "
                               "values (:numero, 1 + mod(:d, 6), 'X', CURRENT_DATE + 2, 10, 2, 3, 'A'); "
                               "insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) "
                               "values (:numero, 1 + mod(:d, 6), 'X', CURRENT_DATE + 1, 10, 1, 3, 'A'); "
                               "insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) "
                               "values (:numero, 1 + mod(:d, 6), 'X', CURRENT_DATE + 3, 10, 3, 3, 'P'); "
                               "d = d + 1; end end")
                    .arg(documentos));
    db.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (6)"));
    QList<TDocumento> pedidos;
    for (int d = 0; d < documentos; ++d)
        pedidos << Documento(Numero(d), 1 + d % 6);
    // Another customer's document number, and one np does not hold.
    pedidos << Documento(Numero(0), 2) << Documento(QStringLiteral("NAO EXISTE"), 1);

    for (const char* indice : {static_cast<const char*>(nullptr), "create index np_numero on np (numero)"}) {
        SCOPED_TRACE(indice ? indice : "no index");
        if (indice)
            db.Executar(QString::fromLatin1(indice));
        const QHash<TDocumento, QList<QueryResultDadosCliente>> titulos = TitulosDosDocumentos(pedidos);
        int lidos = 0;
        for (int d = 0; d < documentos; ++d) {
            const QList<QueryResultDadosCliente> doDocumento = titulos.value(Documento(Numero(d), 1 + d % 6));
            if (d % 6 == 5) {
                EXPECT_TRUE(doDocumento.isEmpty()) << d;
                continue;
            }
            ASSERT_EQ(doDocumento.size(), 2) << d;
            EXPECT_EQ(doDocumento[0].ParcelaAtual, QStringLiteral("1")) << d;
            EXPECT_EQ(doDocumento[1].ParcelaAtual, QStringLiteral("2")) << d;
            EXPECT_EQ(doDocumento[0].NumeroDocumento, Numero(d));
            EXPECT_EQ(doDocumento[0].CodigoCliente, QString::number(1 + d % 6));
            lidos += 2;
        }
        int todos = 0;
        for (const QList<QueryResultDadosCliente>& doDocumento : titulos)
            todos += int(doDocumento.size());
        EXPECT_EQ(todos, lidos);
    }
}

// Document numbers as np holds them: a quote, blanks in front, blanks at the
// end (which the engine's comparison ignores), a percent sign and what looks
// like a placeholder.
TEST(TitulosDosDocumentos, NumbersAreMatchedAsTheEngineComparesThem)
{
    TBancoDeTeste db;
    const QStringList guardados = {"O'1", "  2", "3   ", "4%", "%15"};
    for (const QString& numero : guardados)
        db.Executar(QStringLiteral("insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) "
                                   "values ('%1', 1, 'X', CURRENT_DATE, 10, 1, 1, 'A')")
                        .arg(QString(numero).replace(QLatin1Char('\''), QStringLiteral("''"))));
    const QList<TDocumento> pedidos = {Documento(QStringLiteral("O'1"), 1), Documento(QStringLiteral("  2"), 1),
                                       Documento(QStringLiteral("3"), 1),   Documento(QStringLiteral("4%"), 1),
                                       Documento(QStringLiteral("%15"), 1), Documento(QStringLiteral("2"), 1)};
    const QHash<TDocumento, QList<QueryResultDadosCliente>> titulos = TitulosDosDocumentos(pedidos);
    EXPECT_EQ(titulos.size(), 5);
    for (const TDocumento& pedido : pedidos.mid(0, 5))
        EXPECT_EQ(titulos.value(pedido).size(), 1) << pedido.first.toStdString();
    EXPECT_FALSE(titulos.contains(Documento(QStringLiteral("2"), 1)));
}
