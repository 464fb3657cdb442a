/*
 * Checks static helpers of TdtmUtils that need no database. It covers phone conversion to the
 * gateway form, seconds to minute text, number checks, exact list membership, checked rows of a
 * QTreeWidget and name shortening. Most tests run a table of inputs and expected outputs under
 * SCOPED_TRACE, so a failure names its input.
 */
#include "data/dmUtils.h"
#include "support/ImpressaoQt.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

TEST(DmUtilsConvertNumber, GatewayFormByLengthAndThirdCharacter)
{
    const struct {
        const char* numero;
        const char* esperado;
    } casos[] = {
        {"62987654321", "556287654321"}, // mobile: the 9 after the area code goes
        {"62387654321", ""},             // 11 characters without that 9
        {"6233334444", "556233334444"},  // 10 characters: whole text
        {"629876543210", ""},
        {"123", ""},
        {"", ""},
        {"62-8765432", "5562-8765432"}, // no digit check: the hyphen stays
        {"ab9cdefghij", "55abcdefghij"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        // Only the length and third character decide the result. Eleven characters with a 9 third
        // drop that 9 and get 55 prefixed, so 62987654321 gives 556287654321. Ten characters are
        // prefixed whole, and any other length gives an empty text. Characters are never checked
        // as digits.
        EXPECT_EQ(TdtmUtils::ConvertNumber(QString::fromUtf8(c.numero)), QString::fromUtf8(c.esperado));
    }
}

TEST(DmUtilsConvertSegundosToMinutos, TwoDigitsEachAndMinutesPast59)
{
    const struct {
        int segundos;
        const char* esperado;
    } casos[] = {
        {0, "00:00"},    {5, "00:05"},    {75, "01:15"},   {599, "09:59"},   {600, "10:00"},
        {3599, "59:59"}, {3600, "60:00"}, {3661, "61:01"}, {6000, "100:00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.segundos);
        // Minutes are seconds divided by 60 with no hour rollover, padded to at least two digits.
        // For example, 3661 gives 61:01 and 6000 gives 100:00.
        EXPECT_EQ(TdtmUtils::ConvertSegundosToMinutos(c.segundos), QString::fromUtf8(c.esperado));
    }
}

TEST(DmUtilsIsNumber, PointsRemovedThenA32BitWholeNumber)
{
    const struct {
        const char* texto;
        bool esperado;
    } casos[] = {
        {"", true},
        {".", true},
        {"0", true},
        {"007", true},
        {"1.234.567", true},
        {"2.147.483.647", true},
        {"2147483648", false},
        {"-2147483648", true},
        {"-2147483649", false},
        {"12345678901", false},
        {"+5", true},
        {"-5", true},
        {"-", false},
        {"12-3", false},
        {"1,5", false},
        {" 1", false},
        {"1a", false},
        {"abc", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // Points are removed first, and the rest must parse as a signed 32-bit whole number with
        // an optional sign. An empty remainder counts as a number, so "" and "." are true, while
        // 2147483648 overflows and is false.
        EXPECT_EQ(TdtmUtils::IsNumber(QString::fromUtf8(c.texto)), c.esperado);
    }
}

TEST(DmUtilsMyContains, ExactCaseSensitiveMatch)
{
    const QStringList lista{QStringLiteral("DA"), QStringLiteral("DOS")};
    // Matching is on the whole string and case-sensitive, so "dos" and "D" do not match.
    EXPECT_TRUE(TdtmUtils::MyContains(QStringLiteral("DOS"), lista));
    EXPECT_FALSE(TdtmUtils::MyContains(QStringLiteral("dos"), lista));
    EXPECT_FALSE(TdtmUtils::MyContains(QStringLiteral("D"), lista));
    // An empty list never matches.
    EXPECT_FALSE(TdtmUtils::MyContains(QStringLiteral("DA"), {}));
}

TEST(DmUtilsTemCheckBoxMarcado, TrueOnlyWhenSomeRowIsChecked)
{
    QTreeWidget lista;
    // A list with no rows, or a null pointer, gives false.
    EXPECT_FALSE(TdtmUtils::TemCheckBoxMarcado(&lista));
    EXPECT_FALSE(TdtmUtils::TemCheckBoxMarcado(nullptr));

    QList<QTreeWidgetItem*> itens;
    for (int i = 0; i < 3; ++i) {
        auto* item = new QTreeWidgetItem(&lista, {QString::number(i)});
        item->setCheckState(0, Qt::Unchecked);
        itens.append(item);
    }
    EXPECT_FALSE(TdtmUtils::TemCheckBoxMarcado(&lista));

    itens[1]->setCheckState(0, Qt::PartiallyChecked);
    // A partially checked row does not count; only Qt::Checked does.
    EXPECT_FALSE(TdtmUtils::TemCheckBoxMarcado(&lista));

    itens[2]->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(TdtmUtils::TemCheckBoxMarcado(&lista));
}

TEST(DmUtilsGetNameFormated, FirstNameNextWordAndPreposition)
{
    const struct {
        const char* nome;
        const char* esperado;
    } casos[] = {
        {"MARIA DA SILVA", "MARIA DA SILVA"},
        {"MARIA SILVA SANTOS", "MARIA SILVA"},
        {"ANA DOS REIS SOUZA", "ANA DOS REIS"},
        {"ANA DOS", "ANA DOS"},
        {"MARIA", "MARIA"},
        {"Maria da Silva", "Maria da"}, // prepositions count in upper case only
        {"JOÃO D'ÁVILA CONCEIÇÃO", "JOÃO D'ÁVILA"},
        {"123 ANA DOS REIS SOUZA", "ANA DOS REIS"}, // leading customer code
        {"123 ANA SILVA SANTOS", "ANA SILVA"},
        {"1.234 JOSE", "JOSE"},
        {"123 ANA", "ANA"},
        {"123", ""},
        {"123ANA SILVA", "ANA SILVA"}, // code glued to the name
        {"123-ANA SILVA", "-ANA SILVA"},
        {"99999999999 ANA", "99999999999 ANA"}, // too large to be a code
        {" MARIA SILVA SANTOS", "MARIA SILVA"}, // leading space: empty code word
        {"MARIA  SILVA", "MARIA "},             // double space: empty second word
        {"", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The name is passed already split on single spaces. A leading numeric word, points
        // allowed, is dropped, while 99999999999 fails IsNumber and stays. Then the first word and
        // the next are kept, plus a third when the second is an upper-case preposition. For
        // example, 123 ANA DOS REIS SOUZA gives ANA DOS REIS.
        EXPECT_EQ(TdtmUtils::GetNameFormated(QString::fromUtf8(c.nome).split(QLatin1Char(' '))),
                  QString::fromUtf8(c.esperado));
    }
    // An empty word list gives an empty text.
    EXPECT_EQ(TdtmUtils::GetNameFormated({}), QString());
}
