#include "dispatch/paineis/ItemDaFila.h"
#include "support/ImpressaoQt.h"

#include <gtest/gtest.h>

namespace {

// A row's cells as it answers them, caption first.
QStringList Textos(const TItemDaFila& AItem)
{
    QStringList textos;
    for (int coluna = 0; coluna < AItem.QuantosTextos(); ++coluna)
        textos << AItem.Texto(coluna);
    return textos;
}

} // namespace

// A row keeps every cell as given, whatever its length or characters, and
// answers each one's length without making it.
TEST(QueueRow, KeepsEveryCellAsGiven)
{
    const struct {
        const char* caso;
        QStringList celulas;
    } casos[] = {
        {"plain texts", {QStringLiteral("12"), QStringLiteral("MARIA DA SILVA"), QStringLiteral("5562999998888")}},
        {"empty cells first, between and last", {QString(), QStringLiteral("João"), QString(), QString()}},
        {"accents and control characters",
         {QStringLiteral("CONCEIÇÃO\tD'ÁVILA"), QStringLiteral("linha 1\r\nlinha 2")}},
        {"a cell longer than 65,535 characters",
         {QStringLiteral("a"), QString(70000, QLatin1Char('x')), QStringLiteral("b")}},
        {"no cell after the caption", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QStringList textos = QStringList{QStringLiteral("100004")} + c.celulas;
        const TItemDaFila item(textos, 100004, -1);
        EXPECT_EQ(Textos(item), textos);
        for (int coluna = 0; coluna < textos.size(); ++coluna)
            EXPECT_EQ(item.TamanhoDoTexto(coluna), textos[coluna].size()) << coluna;
        EXPECT_EQ(item.Texto(textos.size()), QString());
    }
}

// A row shows control characters as blanks and keeps them in its text; a
// cell set alone or a row shown anew changes only what changed.
TEST(QueueRow, ShowsBlanksForControlCharactersAndChangesCellByCell)
{
    TItemDaFila item({QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("ANA\tPAULA"), QStringLiteral("00:05")},
                     7, -1);
    EXPECT_EQ(item.data(2, Qt::DisplayRole).toString(), QStringLiteral("ANA PAULA"));
    EXPECT_EQ(item.data(2, Qt::EditRole).toString(), QStringLiteral("ANA\tPAULA"));
    EXPECT_EQ(item.text(0), QStringLiteral("7"));
    const TItemDaFila outro({QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("ANA\tPAULA")}, 7, -1);
    EXPECT_TRUE(item.MesmoTexto(0, outro));
    EXPECT_FALSE(item.MesmoTexto(1, outro));
    EXPECT_TRUE(item.MesmoTexto(2, outro));
    EXPECT_FALSE(item.MesmoTexto(3, outro));

    item.setText(3, QStringLiteral("00:12 segundos"));
    EXPECT_EQ(Textos(item), (QStringList{QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("ANA\tPAULA"),
                                         QStringLiteral("00:12 segundos")}));

    item.setCheckState(0, Qt::Checked);
    const QStringList novos{QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("ANA PAULA DOS REIS"),
                            QStringLiteral("00:00 segundos")};
    item.Atualizar(novos, 0);
    EXPECT_EQ(Textos(item), novos);
    EXPECT_EQ(item.data(0, TItemDaFila::PapelDaImagem).toInt(), 0);
    EXPECT_EQ(item.checkState(0), Qt::Checked);
}
