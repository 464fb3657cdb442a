/*
 * Checks the helpers that put values into SQL text. QuotedStr wraps text in single quotes and
 * doubles each quote inside it. NumeroSql and InteiroSql accept only a whole decimal number that
 * fits 64 bits. NomeSql accepts only plain names. Refused input either yields no value or throws
 * TErro.
 */
#include "platform/Erros.h"
#include "platform/TextoSql.h"
#include "support/ImpressaoQt.h"
#include <gtest/gtest.h>

TEST(QuotedStr, DoublesEveryQuote)
{
    // The one quote inside becomes two and the outer pair is added: O'Neil gives 'O''Neil'.
    EXPECT_EQ(QuotedStr(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
    // A null QString still gives a literal, the two quotes with nothing between them.
    EXPECT_EQ(QuotedStr(QString()), QStringLiteral("''"));
    // Only the leading quote is doubled, so the whole text stays a single literal, semicolon and
    // comment marks included.
    EXPECT_EQ(QuotedStr(QStringLiteral("'; DROP TABLE np; --")), QStringLiteral("'''; DROP TABLE np; --'"));
}

TEST(NumeroSql, WritesOnlyAWholeNumberThatFits64Bits)
{
    const struct {
        const char* texto;
        // std::nullopt means the text must be refused; otherwise it is what NumeroSql writes.
        // Spaces around the number, a plus sign and leading zeros are dropped, and the largest
        // 64-bit value passes while one more is refused.
        std::optional<QString> escrito;
    } casos[] = {
        {"0", QStringLiteral("0")},
        {"007", QStringLiteral("7")},
        {" 42 ", QStringLiteral("42")},
        {"+5", QStringLiteral("5")},
        {"-5", QStringLiteral("-5")},
        {"9223372036854775807", QStringLiteral("9223372036854775807")},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"1 or 1=1", std::nullopt},
        {"1; delete from mensagens_zap", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // an Arabic-Indic three: a digit, but not one a statement reads
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(NumeroSql(QString::fromUtf8(c.texto)), c.escrito);
        // InteiroSql must agree with NumeroSql on which texts are numbers; only whether it has a
        // value is compared.
        EXPECT_EQ(InteiroSql(QString::fromUtf8(c.texto)).has_value(), c.escrito.has_value());
    }
}

TEST(NumeroSql, ANamedValueThatIsNotANumberIsRefusedWithItsName)
{
    // With a name given, a valid number is still written trimmed.
    EXPECT_EQ(NumeroSql(QStringLiteral(" 12 "), QStringLiteral("Id")), QStringLiteral("12"));
    try {
        // With a name, a refusal throws TErro whose text is the name, "inválido:" and the raw
        // text, quote included.
        NumeroSql(QStringLiteral("12'"), QStringLiteral("Código de cliente"));
        FAIL() << "a code with a quote was written into a statement";
    } catch (const TErro& e) {
        EXPECT_EQ(TextoDoErro(e), QStringLiteral("Código de cliente inválido: 12'"));
    }
}

TEST(NomeSql, TakesOnlyPlainTableAndColumnNames)
{
    // The cases show the rule: a leading ASCII letter, then letters, digits, underscores or $.
    // Spaces, dots, quotes, semicolons and non-ASCII letters are refused.
    const struct {
        const char* nome;
        bool aceito;
    } casos[] = {
        {"mensagens_zap", true},
        {"TEMPO_MENSAGEM_BASE", true},
        {"mon$attachments", true},
        {"c2", true},
        {"", false},
        {"2c", false},
        {"$x", false},
        {"nome;", false},
        {"a b", false},
        {"a.b", false},
        {"\"x\"", false},
        {"ção", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString nome = QString::fromUtf8(c.nome);
        // An accepted name comes back unchanged; a refused one throws instead of returning.
        if (c.aceito)
            EXPECT_EQ(NomeSql(nome), nome);
        else
            EXPECT_THROW(NomeSql(nome), TErro);
    }
}
