/*
 * Pins the two name cleaners with table-driven cases. NomeParaEnvio turns each run of control
 * characters or line separators into one blank and drops format characters. NomeDeArquivoParaEnvio
 * builds on that to give a file name any system accepts, trimmed, capped at 120 characters, and
 * falling back to "boleto" when nothing is left.
 */
#include "data/NomeParaEnvio.h"
#include "support/ImpressaoQt.h"

#include <gtest/gtest.h>

TEST(NomeParaEnvio, ControlCharactersBecomeOneBlankAndFormatCharactersGo)
{
    struct TCaso {
        QString nome;
        QString enviado;
    } casos[] = {
        {QStringLiteral("MARIA DA SILVA"), QStringLiteral("MARIA DA SILVA")},
        {QStringLiteral("LINHA1\nLINHA2\tTAB\aBEL"), QStringLiteral("LINHA1 LINHA2 TAB BEL")},
        {QStringLiteral("A\r\n\r\nB"), QStringLiteral("A B")},
        {QStringLiteral("A\u0085B\u2028C\u2029D"), QStringLiteral("A B C D")},
        {QStringLiteral("JO\u00ADSÉ\u200B\u202E"), QStringLiteral("JOSÉ")},
        {QStringLiteral("\nMARIA"), QStringLiteral(" MARIA")},
        {QString(), QString()},
    };
    // The raw name is streamed on a failure, so the failing case can be told apart.
    for (const TCaso& c : casos)
        EXPECT_EQ(NomeParaEnvio(c.nome), c.enviado) << c.nome.toStdString();
}

TEST(NomeParaEnvio, FileNameThatEverySystemTakes)
{
    const QString longo = QString(200, QLatin1Char('A'));
    struct TCaso {
        QString nome;
        QString arquivo;
    } casos[] = {
        {QStringLiteral("MARIA DA SILVA SANTOS"), QStringLiteral("MARIA DA SILVA SANTOS")},
        {QStringLiteral("LINHA1\nLINHA2\tTAB\aBEL"), QStringLiteral("LINHA1 LINHA2 TAB BEL")},
        {QStringLiteral("ZÉ D'ÁGUA \\ 100% €_X"), QStringLiteral("ZÉ D'ÁGUA _ 100% €_X")},
        {QStringLiteral("A/B:C*D?E\"F<G>H|I"), QStringLiteral("A_B_C_D_E_F_G_H_I")},
        {QStringLiteral("  .OCULTO. . "), QStringLiteral("OCULTO")},
        {QStringLiteral("..\\..\\SISTEMA"), QStringLiteral("_.._SISTEMA")},
        {QStringLiteral("con"), QStringLiteral("con_")},
        {QStringLiteral("LPT1.X"), QStringLiteral("LPT1_.X")},
        {QStringLiteral("COM1 .X"), QStringLiteral("COM1_ .X")},
        {QStringLiteral("CONSTRUTORA"), QStringLiteral("CONSTRUTORA")},
        {QStringLiteral(" \t. "), QStringLiteral("boleto")},
        {QString(), QStringLiteral("boleto")},
        {longo, QString(120, QLatin1Char('A'))},
        {QString(119, QLatin1Char('A')) + QStringLiteral(" B"), QString(119, QLatin1Char('A'))},
        {QString(119, QLatin1Char('A')) + QStringLiteral("\U0001F600"), QString(119, QLatin1Char('A'))},
    };
    for (const TCaso& c : casos)
        EXPECT_EQ(NomeDeArquivoParaEnvio(c.nome), c.arquivo) << c.nome.toStdString();
}
