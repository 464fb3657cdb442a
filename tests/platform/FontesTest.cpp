#include "platform/Fontes.h"
#include "support/OutroProcesso.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kFamilia = QStringLiteral("DejaVu Sans");

// A fontconfig set-up that knows no font folder: a system without any font.
QString SistemaSemFontes(const QTemporaryDir& APasta)
{
    const QString arquivo = APasta.filePath(QStringLiteral("fonts.conf"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << arquivo.toStdString();
    f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig><cachedir>%1</cachedir></fontconfig>\n")
                .arg(APasta.filePath(QStringLiteral("cache")))
                .toUtf8());
    return arquivo;
}

// A page with a line in the family, plain and bold, as the boleto draws it.
QByteArray PdfNaFamilia(const QString& AArquivo)
{
    {
        QPdfWriter pdf(AArquivo);
        QPainter p(&pdf);
        QFont fonte(kFamilia, 12);
        p.setFont(fonte);
        p.drawText(QPointF(100, 300), QStringLiteral("Pagável em qualquer banco até o vencimento"));
        fonte.setBold(true);
        p.setFont(fonte);
        p.drawText(QPointF(100, 600), QStringLiteral("R$ 1.234,56"));
    }
    QFile f(AArquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The other process starts on a system with no font at all: what it draws in
// the family comes from the fonts inside the program, embedded in the PDF.
TEST(FontesDoPrograma, DrawTheirFamilyOnASystemWithoutIt)
{
    QTemporaryDir pasta;
    if (!NoOutroProcesso()) {
        QProcessEnvironment ambiente;
        ambiente.insert(QStringLiteral("FONTCONFIG_FILE"), SistemaSemFontes(pasta));
        auto outro = RodarEmOutroProcesso(ambiente);
        ASSERT_TRUE(outro);
        ASSERT_TRUE(outro->waitForFinished(60000));
        const QByteArray saida = outro->readAll();
        EXPECT_EQ(outro->exitStatus(), QProcess::NormalExit) << saida.toStdString();
        EXPECT_EQ(outro->exitCode(), 0) << saida.toStdString();
        EXPECT_TRUE(saida.contains("[  PASSED  ] 1 test")) << saida.toStdString();
        return;
    }
    ASSERT_FALSE(QFontDatabase::families().contains(kFamilia)) << "this system has the family itself";
    InstalarFontesDoPrograma();
    EXPECT_TRUE(QFontDatabase::families().contains(kFamilia));
    EXPECT_TRUE(QFontDatabase::styles(kFamilia).contains(QStringLiteral("Bold")));

    const QByteArray pdf = PdfNaFamilia(pasta.filePath(QStringLiteral("fontes.pdf")));
    // Each font in the file as an embedded subset: "/FontName /ABCDEF+DejaVuSans".
    QStringList embutidas;
    for (const auto& m :
         QRegularExpression(QStringLiteral("/FontName /[A-Z]+\\+(\\S+)")).globalMatch(QString::fromLatin1(pdf)))
        embutidas << m.captured(1);
    embutidas.sort();
    EXPECT_EQ(embutidas, QStringList({QStringLiteral("DejaVuSans"), QStringLiteral("DejaVuSans-Bold")}));
    EXPECT_EQ(pdf.count("/FontFile2"), 2) << "both travel inside the file";
}
