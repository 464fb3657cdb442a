/*
 * Tests the delay between sends: MetadeDoAtraso halves seconds rounding ties to even, and
 * SortearAtraso draws a whole number of seconds from a range given as two strings, using a
 * generator that SemearGeradorDeAtraso can seed.
 */
#include "collection/AtrasoDeEnvio.h"
#include "platform/Erros.h"

#include <gtest/gtest.h>
#include <set>

TEST(AtrasoDeEnvio, HalfRoundsTiesToEven)
{
    // Ties go to the even neighbour: 5 halves to 2.5 and gives 2, 7 halves to 3.5 and gives 4, 11
    // gives 6.
    const std::pair<int, int> casos[] = {{0, 0}, {1, 0}, {2, 1},  {3, 2},  {5, 2},
                                         {7, 4}, {9, 4}, {10, 5}, {11, 6}, {29, 14}};
    for (auto [segundos, metade] : casos)
        EXPECT_EQ(MetadeDoAtraso(segundos), metade) << segundos;
}

TEST(AtrasoDeEnvio, DrawsCoverTheRangeAndNothingElse)
{
    const struct {
        const char* inicio;
        const char* fim;
        int menor;
        int maior;
    } casos[] = {
        {"10", "10", 10, 10}, {"0", "1", 0, 1},
        {"10", "20", 10, 20}, {"11", "10", 11, 11}, // reversed by one: the start itself
        {"30", "10", 11, 29},                       // reversed: strictly between the two
    };
    // A fixed seed makes the draws, and so this test, repeatable.
    SemearGeradorDeAtraso(7);
    for (const auto& caso : casos) {
        std::set<int> vistos;
        // 2000 draws over at most 21 values, so every value in the range is expected to appear.
        for (int i = 0; i < 2000; ++i)
            vistos.insert(SortearAtraso(QString::fromLatin1(caso.inicio), QString::fromLatin1(caso.fim)));
        EXPECT_EQ(*vistos.begin(), caso.menor) << caso.inicio << "-" << caso.fim;
        EXPECT_EQ(*vistos.rbegin(), caso.maior) << caso.inicio << "-" << caso.fim;
        // A count equal to the range's width means every value between the smallest and largest
        // was drawn, e.g. "30" to "10" gives 11 through 29.
        EXPECT_EQ(int(vistos.size()), caso.maior - caso.menor + 1) << caso.inicio << "-" << caso.fim;
    }
}

TEST(AtrasoDeEnvio, SeedMakesDrawsRepeatable)
{
    const auto sortear = [] {
        std::vector<int> v;
        for (int i = 0; i < 20; ++i)
            v.push_back(SortearAtraso(QStringLiteral("0"), QStringLiteral("1000")));
        return v;
    };
    SemearGeradorDeAtraso(42);
    const std::vector<int> primeira = sortear();
    SemearGeradorDeAtraso(42);
    EXPECT_EQ(sortear(), primeira);
    // The repeated draws must also vary, so the seed does not fix a single value.
    EXPECT_GT(std::set<int>(primeira.begin(), primeira.end()).size(), 1u);
}

TEST(AtrasoDeEnvio, RangeThatIsNotANumberIsAConversionError)
{
    // Empty or non-numeric bounds raise TErroConversao.
    EXPECT_THROW(SortearAtraso(QString(), QString()), TErroConversao);
    EXPECT_THROW(SortearAtraso(QStringLiteral("5"), QStringLiteral("dez")), TErroConversao);
}
