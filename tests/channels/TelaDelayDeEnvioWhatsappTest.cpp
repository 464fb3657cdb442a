/*
 * Drives the WhatsApp sending-delay dialog and the functions behind it against the
 * delay_de_envio_zap table. That table starts each test holding one row with 10 and 20. The tests
 * write the start and end fields, save with the button or keys, and check the captured boxes and
 * the stored row through GetDelayDeEnvioZap. One test calls GravarLinhaUnica directly with its
 * table name and its two statements to show how it guards the one-row table.
 */
#include "channels/DelayDeEnvioZap.h"
#include "channels/LinhaUnica.h"
#include "channels/Teclado.h"
#include "channels/TelaDelayDeEnvioWhatsapp.h"
#include "platform/Erros.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"
#include "support/ImpressaoQt.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The dialog's widgets, found by their object names.
struct TCampos {
    explicit TCampos(const QObject& AJanela)
        : Inicio(&Filho<QLineEdit>(AJanela, "Inicio")), Fim(&Filho<QLineEdit>(AJanela, "Fim")),
          BotaoSalvar(&Filho<QPushButton>(AJanela, "BotaoSalvar"))
    {
    }
    QLineEdit* Inicio;
    QLineEdit* Fim;
    QPushButton* BotaoSalvar;
};

class TelaDelayDeEnvioWhatsappTest : public ::testing::Test {
protected:
    std::unique_ptr<TfrmTelaDelayDeEnvioWhatsapp> Abrir()
    {
        auto tela = std::make_unique<TfrmTelaDelayDeEnvioWhatsapp>();
        tela->show();
        return tela;
    }

    // Checks only that the dialog closed; boxes are not cleared here, so callers see them add up
    // across calls.
    void Salvar(const QString& AInicio, const QString& AFim)
    {
        auto tela = Abrir();
        TCampos(*tela).Inicio->setText(AInicio);
        TCampos(*tela).Fim->setText(AFim);
        TCampos(*tela).BotaoSalvar->click();
        EXPECT_FALSE(tela->isVisible());
    }

    QString Linhas() { return db.Valor("select count(*) from delay_de_envio_zap"); }

    TBancoDeTeste db;
    TDialogosRoteirizados dialogos;
};

// The row starts as 10 and 20; no row and a NULL column both come back as empty texts rather than
// an error.
TEST_F(TelaDelayDeEnvioWhatsappTest, GetDelayDeEnvioZapReadsTheRangeOrGivesEmptyTexts)
{
    TDelayDeEnvioZap delay = GetDelayDeEnvioZap();
    EXPECT_EQ(delay.Inicio, "10");
    EXPECT_EQ(delay.Fim, "20");

    db.Executar("delete from delay_de_envio_zap");
    delay = GetDelayDeEnvioZap();
    EXPECT_EQ(delay.Inicio, "");
    EXPECT_EQ(delay.Fim, "");

    db.Executar("insert into delay_de_envio_zap (inicio, fim) values (null, '7')");
    delay = GetDelayDeEnvioZap();
    EXPECT_EQ(delay.Inicio, "");
    EXPECT_EQ(delay.Fim, "7");
}

TEST_F(TelaDelayDeEnvioWhatsappTest, ShowsTheStoredRangeAndRequiresBothEnds)
{
    auto tela = Abrir();
    EXPECT_EQ(TCampos(*tela).Inicio->text(), "10");
    EXPECT_EQ(TCampos(*tela).Fim->text(), "20");

    // Each pair leaves at least one end empty.
    for (const auto& [inicio, fim] : {std::pair{"", "20"}, {"10", ""}, {"", ""}}) {
        SCOPED_TRACE(std::string(inicio) + " / " + fim);
        dialogos.Limpar();
        TCampos(*tela).Inicio->setText(inicio);
        TCampos(*tela).Fim->setText(fim);
        TCampos(*tela).BotaoSalvar->click();

        EXPECT_EQ(dialogos.Textos(), QStringList{"Preencha todos os perídos!"});
        EXPECT_TRUE(tela->isVisible());
        EXPECT_EQ(TCampos(*tela).Inicio->text(), inicio);
        EXPECT_EQ(TCampos(*tela).Fim->text(), fim);
        // The stored row is still 10 and 20 after each refused save.
        EXPECT_EQ(db.Valor("select inicio || '-' || fim from delay_de_envio_zap"), "10-20");
    }
}

TEST_F(TelaDelayDeEnvioWhatsappTest, FirstSaveInsertsLaterOnesUpdate)
{
    // Without a row, the first save must take the insert path.
    db.Executar("delete from delay_de_envio_zap");
    auto tela = Abrir();
    EXPECT_EQ(TCampos(*tela).Inicio->text(), "");
    EXPECT_EQ(TCampos(*tela).Fim->text(), "");
    tela.reset();

    Salvar("15", "45");
    EXPECT_EQ(dialogos.Textos(), QStringList{"Dados Gravados."});
    EXPECT_EQ(Linhas(), "1");
    EXPECT_EQ(GetDelayDeEnvioZap().Inicio, "15");
    EXPECT_EQ(GetDelayDeEnvioZap().Fim, "45");

    // A start above the end is kept as typed.
    Salvar("30", "10");
    // The extra parentheses keep the comma in the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(dialogos.Textos(), (QStringList{"Dados Gravados.", "Dados Gravados."}));
    EXPECT_EQ(Linhas(), "1");
    EXPECT_EQ(GetDelayDeEnvioZap().Inicio, "30");
    EXPECT_EQ(GetDelayDeEnvioZap().Fim, "10");
    // Reopening shows the reversed range as stored; the temporary dialog is destroyed at the end
    // of this statement.
    EXPECT_EQ(TCampos(*Abrir()).Inicio->text(), "30");
}

TEST_F(TelaDelayDeEnvioWhatsappTest, RowWithAnEmptyEndIsUpdatedWithoutGainingAnother)
{
    for (const char* linha : {"insert into delay_de_envio_zap (inicio, fim) values ('10', '')",
                              "insert into delay_de_envio_zap (inicio, fim) values (null, null)"}) {
        SCOPED_TRACE(linha);
        db.Executar("delete from delay_de_envio_zap");
        db.Executar(linha);

        // Salvar asserts only that the dialog closed; the checks below show the row was updated in
        // place.
        Salvar("5", "15");

        EXPECT_EQ(Linhas(), "1");
        EXPECT_EQ(GetDelayDeEnvioZap().Inicio, "5");
        EXPECT_EQ(GetDelayDeEnvioZap().Fim, "15");
    }
}

// The one-row save names its table in a statement of its own: a name with
// more in it would find no row there and add a second one.
TEST_F(TelaDelayDeEnvioWhatsappTest, ASingleRowSaveRefusesATableThatIsNoName)
{
    const QString insert = "insert into delay_de_envio_zap (inicio, fim) values ('1', '2')";
    const QString update = "update delay_de_envio_zap set inicio = '1', fim = '2'";
    // The name holds a where clause, so the call throws TErro before writing.
    EXPECT_THROW(GravarLinhaUnica("delay_de_envio_zap where 1 = 0", insert, update), TErro);
    EXPECT_EQ(Linhas(), "1");
    // Still the starting 10: the refused call wrote nothing.
    EXPECT_EQ(GetDelayDeEnvioZap().Inicio, "10");
    // With a plain name the existing row is found and updated, so the count stays 1.
    GravarLinhaUnica("delay_de_envio_zap", insert, update);
    EXPECT_EQ(Linhas(), "1");
    EXPECT_EQ(GetDelayDeEnvioZap().Inicio, "1");
}

TEST_F(TelaDelayDeEnvioWhatsappTest, OnlyWholeSecondsOfUpToNineDigitsCanBeTyped)
{
    auto tela = Abrir();
    TCampos(*tela).Inicio->clear();
    TCampos(*tela).Fim->clear();
    // "1,5' s" keeps only its digits, giving "15"; "-12345678901" loses the minus and stops after
    // nine digits, giving "123456789".
    Digitar(TCampos(*tela).Inicio, "1,5' s");
    Digitar(TCampos(*tela).Fim, "-12345678901");
    EXPECT_EQ(TCampos(*tela).Inicio->text(), "15");
    EXPECT_EQ(TCampos(*tela).Fim->text(), "123456789");
}

TEST_F(TelaDelayDeEnvioWhatsappTest, ArrowsAndEnterMoveBetweenTheFieldsAndEscDoesNotClose)
{
    auto tela = Abrir();
    const struct {
        QWidget* de;
        int tecla;
        QWidget* para;
    } casos[] = {
        {TCampos(*tela).Inicio, Qt::Key_Return, TCampos(*tela).Fim},
        {TCampos(*tela).Inicio, Qt::Key_Down, TCampos(*tela).Fim},
        {TCampos(*tela).Fim, Qt::Key_Up, TCampos(*tela).Inicio},
        {TCampos(*tela).Fim, Qt::Key_Enter, TCampos(*tela).BotaoSalvar},
        {TCampos(*tela).Fim, Qt::Key_Down, TCampos(*tela).BotaoSalvar},
        {TCampos(*tela).BotaoSalvar, Qt::Key_Up, TCampos(*tela).Fim},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.de->objectName().toStdString() + " " + std::to_string(caso.tecla));
        caso.de->setFocus();
        Tecla(caso.de, caso.tecla);
        EXPECT_EQ(tela->focusWidget(), caso.para);
    }
    // Esc is pressed in a field, and the dialog still stays open.
    Tecla(TCampos(*tela).Inicio, Qt::Key_Escape);
    EXPECT_TRUE(tela->isVisible());
    // Enter moved focus but never saved from the edits.
    EXPECT_TRUE(dialogos.Textos().isEmpty());

    TCampos(*tela).Inicio->setText("3");
    TCampos(*tela).BotaoSalvar->setFocus();
    // Return on the focused button saves, unlike Enter from Fim, which only moved focus to it.
    Tecla(TCampos(*tela).BotaoSalvar, Qt::Key_Return);
    EXPECT_EQ(dialogos.Textos(), QStringList{"Dados Gravados."});
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(GetDelayDeEnvioZap().Inicio, "3");
}

} // namespace
