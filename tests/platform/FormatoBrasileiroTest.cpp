/*
 * Checks the Brazilian-format helpers: numbers and money use a comma for decimals, money also
 * groups thousands with dots, dates read and print as dd/MM/yyyy, display text turns control
 * characters into blanks, and any text that does not parse raises TErroConversao naming that text.
 */
#include "platform/Erros.h"
#include "platform/FormatoBrasileiro.h"
#include "support/ImpressaoQt.h"

#include <gtest/gtest.h>

TEST(FormatoBrasileiro, NumbersAndDates)
{
    EXPECT_EQ(FormatarNumero(150.0), QStringLiteral("150"));
    EXPECT_EQ(FormatarNumero(200.5), QStringLiteral("200,5"));
    EXPECT_EQ(FormatarNumero(1234567.89), QStringLiteral("1234567,89"));
    EXPECT_EQ(FormatarDuasCasas(2.5), QStringLiteral("2,50"));
    EXPECT_EQ(FormatarData(QDate(2026, 3, 4)), QStringLiteral("04/03/2026"));
    EXPECT_EQ(StrToDate(QStringLiteral("29/02/2024")), QDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("2,5")), 2.5);
    EXPECT_EQ(StrToInt(QStringLiteral(" 42 ")), 42);
}

TEST(FormatoBrasileiro, MoneyForAPersonHasTheThousandsSeparator)
{
    // 999.999 rounds to 1.000,00, so the rounding carries into the thousands group; -0.001 rounds
    // to zero and prints with no minus sign.
    const struct {
        double valor;
        const char* texto;
    } casos[] = {
        {0, "0,00"},
        {0.5, "0,50"},
        {999.999, "1.000,00"},
        {1234.56, "1.234,56"},
        {100000, "100.000,00"},
        {1234567.891, "1.234.567,89"},
        {-1234.5, "-1.234,50"},
        {-0.001, "0,00"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(FormatarDinheiro(caso.valor), QString::fromLatin1(caso.texto)) << caso.valor;
}

TEST(FormatoBrasileiro, ControlCharactersAreShownAsBlanks)
{
    EXPECT_EQ(TextoDeExibicao(QStringLiteral("MARIA\r\nDA\tSILVA\a\u0085\u007F SANTOS")),
              QStringLiteral("MARIA  DA SILVA    SANTOS"));
    // Accented letters, the apostrophe, the euro sign and the trailing space all pass through as
    // they are.
    EXPECT_EQ(TextoDeExibicao(QStringLiteral("JOÃO D'ÁVILA € ")), QStringLiteral("JOÃO D'ÁVILA € "));
}

TEST(FormatoBrasileiro, BadTextsFailWithTheirText)
{
    for (const QString& t :
         {QString(), QStringLiteral("31/02/2026"), QStringLiteral("2026-03-04"), QStringLiteral("aa/bb/cccc")})
        EXPECT_THROW(StrToDate(t), TErroConversao) << t.toStdString();
    for (const QString& t : {QString(), QStringLiteral("NullKey"), QStringLiteral("1,5")})
        EXPECT_THROW(StrToInt(t), TErroConversao) << t.toStdString();
    // The catch only checks the message text; the loop above already proved that this call throws.
    // The bad text appears in single quotes.
    try {
        StrToInt(QStringLiteral("NullKey"));
    } catch (const TErroConversao& e) {
        EXPECT_TRUE(e.Texto().contains(QStringLiteral("'NullKey'")));
    }
    EXPECT_THROW(StrToFloat(QStringLiteral("abc")), TErroConversao);
}
