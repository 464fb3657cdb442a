#include "collection/ListaDeCpfCnpjParaIgnorar.h"
#include "platform/Caminhos.h"
#include "support/ImpressaoQt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kTodos = QStringLiteral("(SELECT cpf_cnpj FROM clientes)");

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
    EXPECT_EQ(GetTuplasCpfCnpj(), QStringList{kTodos});
    EXPECT_EQ(CondicaoCpfCnpj(),
              QStringLiteral("(c.cpf_cnpj in (SELECT cpf_cnpj FROM clientes) or c.cpf_cnpj is null)"));
}

TEST_F(ListaDeCpfCnpjTest, OperandFromFileContents)
{
    const struct {
        const char* conteudo;
        const char* operando; // nullptr: every customer
    } casos[] = {
        {"", nullptr},
        {"A", "('A')"},
        {" A \r\n\r\nB\r\n", "('A','B')"},
        {"\r\n\r\nA\nB\n\n\n", "('A','B')"},
        {"A\rB\r", "('A','B')"},
        {"A\r\n   \r\nB", "('A','','B')"}, // a blank line between entries is an empty CPF/CNPJ
        {"\xEF\xBB\xBF"
         "123.456.789-09\r\n",
         "('123.456.789-09')"},
        {"12 345\t\r\n", "('12 345')"},
        {"\r\n", nullptr}, // no entry at all: nobody is filtered out
        {"  \r\n\t\r\n", nullptr},
        {"x') or 1=1 --", "('x'') or 1=1 --')"}, // a quote cannot end the value
    };
    for (const auto& caso : casos) {
        Gravar(caso.conteudo);
        EXPECT_EQ(GetTuplasCpfCnpj(), QStringList{caso.operando ? QString::fromUtf8(caso.operando) : kTodos})
            << caso.conteudo;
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

TEST_F(ListaDeCpfCnpjTest, ConditionWithListDoesNotAdmitNull)
{
    Gravar("A\r\nB\r\n");
    EXPECT_EQ(CondicaoCpfCnpj(), QStringLiteral("c.cpf_cnpj in ('A','B')"));
}

TEST_F(ListaDeCpfCnpjTest, LongListIsSplitIntoInListsFirebirdAccepts)
{
    QByteArray conteudo;
    for (int i = 1; i <= 3001; ++i)
        conteudo += QByteArray::number(i) + "\r\n";
    Gravar(conteudo);
    const QStringList tuplas = GetTuplasCpfCnpj();
    ASSERT_EQ(tuplas.size(), 3);
    EXPECT_TRUE(tuplas[0].startsWith(QStringLiteral("('1','2',")));
    EXPECT_TRUE(tuplas[0].endsWith(QStringLiteral(",'1500')")));
    EXPECT_TRUE(tuplas[1].startsWith(QStringLiteral("('1501',")));
    EXPECT_TRUE(tuplas[1].endsWith(QStringLiteral(",'3000')")));
    EXPECT_EQ(tuplas[2], QStringLiteral("('3001')"));
    EXPECT_EQ(CondicaoCpfCnpj(), QStringLiteral("(c.cpf_cnpj in %1 or c.cpf_cnpj in %2 or c.cpf_cnpj in %3)")
                                     .arg(tuplas[0], tuplas[1], tuplas[2]));
}

TEST_F(ListaDeCpfCnpjTest, UnreadableFileCountsAsMissing)
{
    // A folder in the file's place cannot be read as text.
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("CPF_CNPJ.txt")));
    EXPECT_EQ(LerListaDeCpfCnpj(), QString());
    EXPECT_EQ(GetTuplasCpfCnpj(), QStringList{kTodos});
}
