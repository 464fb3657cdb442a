#include "collection/ListaDeCpfCnpjParaIgnorar.h"
#include "platform/Caminhos.h"
#include "support/ImpressaoQt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ListaDeCpfCnpjTest : public ::testing::Test {
protected:
    ListaDeCpfCnpjTest() { DefinirPastaDoExecutavel(pasta.path()); }

    void Gravar(const QByteArray& AConteudo)
    {
        QFile f(CaminhoNaPastaDoExecutavel(QStringLiteral("CPF_CNPJ.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(AConteudo);
    }

    QTemporaryDir pasta;
};

} // namespace

TEST_F(ListaDeCpfCnpjTest, WithoutFileEveryoneIncludingNullPasses)
{
    EXPECT_EQ(LerListaDeCpfCnpj(), QString());
    const TListaDeCpfCnpj lista;
    EXPECT_TRUE(lista.Admite(QStringLiteral("123.456.789-09"), false));
    EXPECT_TRUE(lista.Admite(QString(), false));
    EXPECT_TRUE(lista.Admite(QString(), true));
}

// What the file admits, as the engine admitted it when the entries were the
// IN list of the listing's statement.
TEST_F(ListaDeCpfCnpjTest, AdmitsTheCpfCnpjTheEntriesName)
{
    const QString nulo = QStringLiteral("<null>");
    const struct {
        const char* conteudo;
        QStringList admitidos; // empty: every customer
        QStringList recusados;
    } casos[] = {
        {"", {}, {}},
        {"\r\n", {}, {}}, // no entry at all: nobody is filtered out
        {"  \r\n\t\r\n", {}, {}},
        {"A", {"A", "A  "}, {"B", "a", " A", "A\t", "", nulo}},
        {" A \r\n\r\nB\r\n", {"A", "B"}, {" A", "A B", ""}},
        {"\r\n\r\nA\nB\n\n\n", {"A", "B"}, {""}},
        {"A\rB\r", {"A", "B"}, {"AB"}},
        // A blank line between entries is an empty CPF/CNPJ, which blanks
        // alone match too; NULL never is one.
        {"A\r\n   \r\nB", {"A", "", "   ", "B"}, {nulo}},
        {"\xEF\xBB\xBF"
         "123.456.789-09\r\n",
         {"123.456.789-09"},
         {"12345678909", "123456789-09"}},
        {"12 345\t\r\n", {"12 345"}, {"12345", "12 345\t"}},
        {"x') or 1=1 --", {"x') or 1=1 --"}, {"x"}},
        {"abc\r\nÇÃO", {"abc", "ÇÃO"}, {"ABC", "CAO", "ção"}},
        // What WIN1252 lacks reaches the engine as '?'; the five codes it
        // leaves undefined are no WIN1252 characters either.
        {"A\xE2\x9C\x93\r\n\xC2\x81\r\n\xE2\x82\xAC", {"A?", "?", "\xE2\x82\xAC"}, {"A\xE2\x9C\x93", "\xC2\x81"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.conteudo);
        Gravar(caso.conteudo);
        const TListaDeCpfCnpj lista;
        const auto admite = [&](const QString& ACpfCnpj) {
            return ACpfCnpj == nulo ? lista.Admite(QString(), true) : lista.Admite(ACpfCnpj, false);
        };
        if (caso.admitidos.isEmpty()) {
            for (const char* qualquer : {"A", "", "123.456.789-09"})
                EXPECT_TRUE(lista.Admite(QString::fromUtf8(qualquer), false)) << qualquer;
        }
        EXPECT_EQ(caso.admitidos.isEmpty(), admite(nulo));
        for (const QString& cpf : caso.admitidos)
            EXPECT_TRUE(admite(cpf)) << cpf.toStdString();
        for (const QString& cpf : caso.recusados)
            EXPECT_FALSE(admite(cpf)) << cpf.toStdString();
    }
}

TEST_F(ListaDeCpfCnpjTest, TextHasEveryLineEndedByCrLf)
{
    Gravar("\xEF\xBB\xBF"
           "A\nB\rC\r\nD");
    EXPECT_EQ(LerListaDeCpfCnpj(), QStringLiteral("A\r\nB\r\nC\r\nD\r\n"));
    Gravar("A\r\n\r\n");
    EXPECT_EQ(LerListaDeCpfCnpj(), QStringLiteral("A\r\n\r\n"));
}

TEST_F(ListaDeCpfCnpjTest, UnreadableFileCountsAsMissing)
{
    // A folder in the file's place cannot be read as text.
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("CPF_CNPJ.txt")));
    EXPECT_EQ(LerListaDeCpfCnpj(), QString());
    EXPECT_TRUE(TListaDeCpfCnpj().Admite(QStringLiteral("A"), true));
}
