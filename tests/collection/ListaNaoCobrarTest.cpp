/*
 * Checks that each ListaNaoCobrar operation refuses a customer code or id that is not a whole
 * number by throwing TErro with the message the operator sees, and leaves the do-not-charge table
 * as it was.
 */
#include "collection/ListaNaoCobrar.h"
#include "platform/Erros.h"
#include "support/BancoDeTeste.h"
#include "support/ImpressaoQt.h"

#include <functional>
#include <gtest/gtest.h>

// A code or id that is no whole number is refused with the error the
// operator reads, before any statement: however it is written, it neither
// reads nor changes the list.
TEST(ListaNaoCobrar, WhatIsNoWholeNumberNeverReachesAStatement)
{
    TBancoDeTeste db;
    db.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (5)"));
    // The one row's id, used as a valid id and, with a quote appended, as an invalid one.
    const QString id = db.Valor(QStringLiteral("select id from nao_cobrar"));
    const struct {
        const char* operacao;
        std::function<void()> acao;
        QString erro;
    } casos[] = {
        {"Incluir", [] { ListaNaoCobrar::Incluir(QStringLiteral("7); delete from nao_cobrar where (1=1")); },
         QStringLiteral("Código de cliente inválido: 7); delete from nao_cobrar where (1=1")},
        {"ClienteNaoCadastrado", [] { ListaNaoCobrar::ClienteNaoCadastrado(QStringLiteral("6 or 1=1")); },
         QStringLiteral("Código de cliente inválido: 6 or 1=1")},
        {"TrocarCodigo, the code", [&] { ListaNaoCobrar::TrocarCodigo(id, QStringLiteral("9, codcli = 1")); },
         QStringLiteral("Código de cliente inválido: 9, codcli = 1")},
        {"TrocarCodigo, the id", [] { ListaNaoCobrar::TrocarCodigo(QStringLiteral("0 or 1=1"), QStringLiteral("9")); },
         QStringLiteral("Id inválido: 0 or 1=1")},
        {"Excluir", [] { ListaNaoCobrar::Excluir(QStringLiteral("0 or 1=1")); },
         QStringLiteral("Id inválido: 0 or 1=1")},
        {"Excluir, a quote", [&] { ListaNaoCobrar::Excluir(id + QLatin1Char('\'')); },
         QStringLiteral("Id inválido: ") + id + QLatin1Char('\'')},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.operacao);
        try {
            caso.acao();
            // Reached only when the call did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const TErro& e) {
            EXPECT_EQ(TextoDoErro(e), caso.erro);
        }
        // After every case the table still holds only the seeded row, read back as id:5 through
        // list().
        EXPECT_EQ(db.Valor(QStringLiteral("select list(id || ':' || codcli) from nao_cobrar")),
                  id + QStringLiteral(":5"));
    }
}
