/*
 * Tests the text cipher (CifrarTexto and DecifrarTexto under a pass phrase) and the INI file class
 * TArquivoIni. The cipher must give a different result each time for the same input, produce a
 * single line, map empty to empty, and throw TErro on garbled input. The INI tests check the exact
 * CRLF file text, in-place replacement of a key, case-insensitive lookup, and an error for an
 * unwritable folder.
 */
#include "platform/ArquivoIni.h"
#include "platform/Codec.h"
#include "platform/Erros.h"
#include "support/ImpressaoQt.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString kFrase = QStringLiteral("cobranca@molv.in");
}

TEST(Codec, RoundTripWithRandomIv)
{
    for (const QString& texto : {QStringLiteral("a"), QStringLiteral("C:\\ERP\\DADOS.FDB"),
                                 QStringLiteral("sënha çom acentos €"), QString(40, QLatin1Char('x'))}) {
        const QString c1 = CifrarTexto(texto, kFrase);
        const QString c2 = CifrarTexto(texto, kFrase);
        // Encrypting the same value twice under the same phrase must give two different texts, yet
        // both must decrypt to the original.
        EXPECT_NE(c1, c2) << "the same value must encrypt differently each time";
        EXPECT_FALSE(c1.contains(QLatin1Char('\n')));
        EXPECT_EQ(DecifrarTexto(c1, kFrase), texto);
        EXPECT_EQ(DecifrarTexto(c2, kFrase), texto);
    }
    EXPECT_EQ(CifrarTexto(QString(), kFrase), QString());
    EXPECT_EQ(DecifrarTexto(QString(), kFrase), QString());
}

TEST(Codec, GarbledTextIsAnError)
{
    const QString cifrado = CifrarTexto(QStringLiteral("segredo"), kFrase);
    EXPECT_THROW(DecifrarTexto(QStringLiteral("NullKey"), kFrase), TErro);
    EXPECT_THROW(DecifrarTexto(QStringLiteral("%%% não é base64"), kFrase), TErro);
    // Under another pass phrase the padding check fails almost always; it never yields the text.
    try {
        EXPECT_NE(DecifrarTexto(cifrado, QStringLiteral("outra@frase.com1")), QStringLiteral("segredo"));
    } catch (const TErro&) {
    }
}

TEST(ArquivoIni, WritesExactLinesAndReadsThemBack)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("CONFIG.ini"));
    TArquivoIni ini(caminho);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Software"), QStringLiteral("Database"), QStringLiteral("NullKey")),
              QStringLiteral("NullKey"));
    ini.WriteString(QStringLiteral("Software"), QStringLiteral("Database"), QStringLiteral("YWJj+/=="));
    ini.WriteString(QStringLiteral("Software"), QStringLiteral("TipoDeConexao"), QStringLiteral("0"));
    // Writing Database again replaces its value in place. In the file, Database still comes before
    // TipoDeConexao and appears only once.
    ini.WriteString(QStringLiteral("Software"), QStringLiteral("Database"), QStringLiteral("eHl6=="));
    ini.WriteString(QStringLiteral("Outra"), QStringLiteral("Chave"), QStringLiteral("v"));

    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each key is written as key=value with CRLF line ends, and a blank line separates the
    // sections.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("[Software]\r\nDatabase=eHl6==\r\nTipoDeConexao=0\r\n\r\n[Outra]\r\nChave=v\r\n"));
    // Section and key names match regardless of case.
    EXPECT_EQ(ini.ReadString(QStringLiteral("software"), QStringLiteral("DATABASE"), {}), QStringLiteral("eHl6=="));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Outra"), QStringLiteral("Database"), QStringLiteral("-")),
              QStringLiteral("-"));
}

TEST(ArquivoIni, UnwritableFolderIsAnError)
{
    // No folder can be created under /proc, so the write must throw instead of failing silently.
    TArquivoIni ini(QStringLiteral("/proc/nao-gravavel/CONFIG.ini"));
    EXPECT_THROW(ini.WriteString(QStringLiteral("Software"), QStringLiteral("Database"), QStringLiteral("x")), TErro);
}
