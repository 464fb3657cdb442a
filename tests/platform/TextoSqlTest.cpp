#include "platform/TextoSql.h"
#include "support/ImpressaoQt.h"
#include <gtest/gtest.h>

TEST(QuotedStr, DoublesEveryQuote)
{
    EXPECT_EQ(QuotedStr(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
    EXPECT_EQ(QuotedStr(QString()), QStringLiteral("''"));
    EXPECT_EQ(QuotedStr(QStringLiteral("'; DROP TABLE np; --")), QStringLiteral("'''; DROP TABLE np; --'"));
}
