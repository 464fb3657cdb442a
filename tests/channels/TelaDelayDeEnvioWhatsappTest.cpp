#include "channels/DelayDeEnvioZap.h"
#include "channels/Teclado.h"
#include "channels/TelaDelayDeEnvioWhatsapp.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/ImpressaoQt.h"
#include "ui_TelaDelayDeEnvioWhatsapp.h"

#include <gtest/gtest.h>

namespace {

class TelaDelayDeEnvioWhatsappTest : public ::testing::Test {
protected:
    std::unique_ptr<TfrmTelaDelayDeEnvioWhatsapp> Abrir()
    {
        auto tela = std::make_unique<TfrmTelaDelayDeEnvioWhatsapp>();
        tela->show();
        return tela;
    }

    void Salvar(const QString& AInicio, const QString& AFim)
    {
        auto tela = Abrir();
        tela->ui->Inicio->setText(AInicio);
        tela->ui->Fim->setText(AFim);
        tela->ui->BotaoSalvar->click();
        EXPECT_FALSE(tela->isVisible());
    }

    QString Linhas() { return db.Valor("select count(*) from delay_de_envio_zap"); }

    TBancoDeTeste db;
    TDialogosRoteirizados dialogos;
};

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
    EXPECT_EQ(tela->ui->Inicio->text(), "10");
    EXPECT_EQ(tela->ui->Fim->text(), "20");

    for (const auto& [inicio, fim] : {std::pair{"", "20"}, {"10", ""}, {"", ""}}) {
        SCOPED_TRACE(std::string(inicio) + " / " + fim);
        dialogos.Limpar();
        tela->ui->Inicio->setText(inicio);
        tela->ui->Fim->setText(fim);
        tela->ui->BotaoSalvar->click();

        EXPECT_EQ(dialogos.Textos(), QStringList{"Preencha todos os perídos!"});
        EXPECT_TRUE(tela->isVisible());
        EXPECT_EQ(tela->ui->Inicio->text(), inicio);
        EXPECT_EQ(tela->ui->Fim->text(), fim);
        EXPECT_EQ(db.Valor("select inicio || '-' || fim from delay_de_envio_zap"), "10-20");
    }
}

TEST_F(TelaDelayDeEnvioWhatsappTest, FirstSaveInsertsLaterOnesUpdate)
{
    db.Executar("delete from delay_de_envio_zap");
    auto tela = Abrir();
    EXPECT_EQ(tela->ui->Inicio->text(), "");
    EXPECT_EQ(tela->ui->Fim->text(), "");
    tela.reset();

    Salvar("15", "45");
    EXPECT_EQ(dialogos.Textos(), QStringList{"Dados Gravados."});
    EXPECT_EQ(Linhas(), "1");
    EXPECT_EQ(GetDelayDeEnvioZap().Inicio, "15");
    EXPECT_EQ(GetDelayDeEnvioZap().Fim, "45");

    // A start above the end is kept as typed.
    Salvar("30", "10");
    EXPECT_EQ(dialogos.Textos(), (QStringList{"Dados Gravados.", "Dados Gravados."}));
    EXPECT_EQ(Linhas(), "1");
    EXPECT_EQ(GetDelayDeEnvioZap().Inicio, "30");
    EXPECT_EQ(GetDelayDeEnvioZap().Fim, "10");
    EXPECT_EQ(Abrir()->ui->Inicio->text(), "30");
}

TEST_F(TelaDelayDeEnvioWhatsappTest, RowWithAnEmptyEndIsUpdatedWithoutGainingAnother)
{
    for (const char* linha : {"insert into delay_de_envio_zap (inicio, fim) values ('10', '')",
                              "insert into delay_de_envio_zap (inicio, fim) values (null, null)"}) {
        SCOPED_TRACE(linha);
        db.Executar("delete from delay_de_envio_zap");
        db.Executar(linha);

        Salvar("5", "15");

        EXPECT_EQ(Linhas(), "1");
        EXPECT_EQ(GetDelayDeEnvioZap().Inicio, "5");
        EXPECT_EQ(GetDelayDeEnvioZap().Fim, "15");
    }
}

TEST_F(TelaDelayDeEnvioWhatsappTest, OnlyWholeSecondsOfUpToNineDigitsCanBeTyped)
{
    auto tela = Abrir();
    tela->ui->Inicio->clear();
    tela->ui->Fim->clear();
    Digitar(tela->ui->Inicio, "1,5' s");
    Digitar(tela->ui->Fim, "-12345678901");
    EXPECT_EQ(tela->ui->Inicio->text(), "15");
    EXPECT_EQ(tela->ui->Fim->text(), "123456789");
}

TEST_F(TelaDelayDeEnvioWhatsappTest, ArrowsAndEnterMoveBetweenTheFieldsAndEscDoesNotClose)
{
    auto tela = Abrir();
    const struct {
        QWidget* de;
        int tecla;
        QWidget* para;
    } casos[] = {
        {tela->ui->Inicio, Qt::Key_Return, tela->ui->Fim},    {tela->ui->Inicio, Qt::Key_Down, tela->ui->Fim},
        {tela->ui->Fim, Qt::Key_Up, tela->ui->Inicio},        {tela->ui->Fim, Qt::Key_Enter, tela->ui->BotaoSalvar},
        {tela->ui->Fim, Qt::Key_Down, tela->ui->BotaoSalvar}, {tela->ui->BotaoSalvar, Qt::Key_Up, tela->ui->Fim},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.de->objectName().toStdString() + " " + std::to_string(caso.tecla));
        caso.de->setFocus();
        Tecla(caso.de, caso.tecla);
        EXPECT_EQ(tela->focusWidget(), caso.para);
    }
    Tecla(tela->ui->Inicio, Qt::Key_Escape);
    EXPECT_TRUE(tela->isVisible());
    // Enter moved focus but never saved from the edits.
    EXPECT_TRUE(dialogos.Textos().isEmpty());

    tela->ui->Inicio->setText("3");
    tela->ui->BotaoSalvar->setFocus();
    Tecla(tela->ui->BotaoSalvar, Qt::Key_Return);
    EXPECT_EQ(dialogos.Textos(), QStringList{"Dados Gravados."});
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(GetDelayDeEnvioZap().Inicio, "3");
}

} // namespace
