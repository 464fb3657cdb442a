/*
 * Drives the dialog that stores the WhatsApp phone number and password in numero_zap, which starts
 * each test without a row. Each test opens a fresh dialog, writes or types into the two edits, and
 * saves with the button or Enter. It then checks the captured boxes, the dialog's result and the
 * stored account read back through GetTelefoneESenha. A successful save closes the dialog without
 * any box, and reopening shows the phone but not the password.
 */
#include "channels/GatewayWhatsapp.h"
#include "channels/Teclado.h"
#include "channels/TelaEditarInformacoes.h"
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
        : NumeroDeTelefone(&Filho<QLineEdit>(AJanela, "NumeroDeTelefone")), Senha(&Filho<QLineEdit>(AJanela, "Senha")),
          BotaoSalvar(&Filho<QPushButton>(AJanela, "BotaoSalvar"))
    {
    }
    QLineEdit* NumeroDeTelefone;
    QLineEdit* Senha;
    QPushButton* BotaoSalvar;
};

class TelaEditarInformacoesTest : public ::testing::Test {
protected:
    // The dialog as the menu opens it: created, then shown (which reads the table).
    std::unique_ptr<TfrmTelaEditarInformacoes> Abrir()
    {
        auto tela = std::make_unique<TfrmTelaEditarInformacoes>();
        tela->show();
        return tela;
    }

    QString Linhas() { return db.Valor("select count(*) from numero_zap"); }
    // Reads the stored account through the same query the program uses.
    QueryTelefoneSenha Conta() { return GetTelefoneESenha(ConsultaTelefoneESenha); }

    TBancoDeTeste db;
    TDialogosRoteirizados dialogos;
};

TEST_F(TelaEditarInformacoesTest, RefusesAnEmptyOrWrongLengthPhoneAndAnEmptyPassword)
{
    struct TCaso {
        const char* telefone;
        const char* senha;
        const char* mensagem;
    };
    // The checks run in order: empty phone first, even when the password is also empty, then
    // length, then password; nine and twelve digits are refused, ten and eleven pass.
    const TCaso casos[] = {
        {"", "1234", "Número de telefone não pode estar vazio!"},
        {"", "", "Número de telefone não pode estar vazio!"},
        {"629999888", "1234", "Número Inválido"},
        {"629999888777", "1234", "Número Inválido"},
        {"62999988887", "", "Todos os Campos devem ser preenchidos!"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(std::string(caso.telefone) + " / " + caso.senha);
        dialogos.Limpar();
        auto tela = Abrir();
        TCampos(*tela).NumeroDeTelefone->setText(caso.telefone);
        TCampos(*tela).Senha->setText(caso.senha);

        TCampos(*tela).BotaoSalvar->click();

        EXPECT_EQ(dialogos.Textos(), QStringList{caso.mensagem});
        EXPECT_TRUE(tela->isVisible());
        EXPECT_EQ(TCampos(*tela).NumeroDeTelefone->text(), caso.telefone);
        EXPECT_EQ(TCampos(*tela).Senha->text(), caso.senha);
        // A refused save never adds a row.
        EXPECT_EQ(Linhas(), "0");
    }
}

TEST_F(TelaEditarInformacoesTest, FirstSaveInsertsAndAnExistingRowIsUpdated)
{
    auto tela = Abrir();
    EXPECT_EQ(TCampos(*tela).NumeroDeTelefone->text(), "");
    EXPECT_EQ(tela->focusWidget(), TCampos(*tela).NumeroDeTelefone);
    TCampos(*tela).NumeroDeTelefone->setText("6233334444");
    TCampos(*tela).Senha->setText("1234");
    TCampos(*tela).BotaoSalvar->click();

    // Unlike the e-mail dialog, a successful save here shows no box.
    EXPECT_TRUE(dialogos.Textos().isEmpty());
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(tela->result(), QDialog::Accepted);
    EXPECT_EQ(Linhas(), "1");
    EXPECT_EQ(Conta().NumeroDeTelefone, "6233334444");
    EXPECT_EQ(Conta().Senha, "1234");

    // Reopened: the stored phone, never the password; an 11-digit phone replaces it.
    tela = Abrir();
    EXPECT_EQ(TCampos(*tela).NumeroDeTelefone->text(), "6233334444");
    EXPECT_EQ(TCampos(*tela).Senha->text(), "");
    // With a phone already stored, focus starts on the password, the only empty field.
    EXPECT_EQ(tela->focusWidget(), TCampos(*tela).Senha);
    TCampos(*tela).NumeroDeTelefone->setText("62999998888");
    TCampos(*tela).Senha->setText("98765");
    TCampos(*tela).BotaoSalvar->click();

    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(Linhas(), "1");
    EXPECT_EQ(Conta().NumeroDeTelefone, "62999998888");
    EXPECT_EQ(Conta().Senha, "98765");
    // Still one row, now holding the eleven-digit number that replaced the stored one.
    EXPECT_EQ(TCampos(*Abrir()).NumeroDeTelefone->text(), "62999998888");
}

TEST_F(TelaEditarInformacoesTest, RowWithEmptyValuesIsUpdatedWithoutGainingAnother)
{
    // Both shapes of an empty row must be overwritten: count stays 1 after saving.
    for (const char* linha : {"insert into numero_zap values ('', '')", "insert into numero_zap values (null, null)"}) {
        SCOPED_TRACE(linha);
        db.Executar("delete from numero_zap");
        db.Executar(linha);

        auto tela = Abrir();
        EXPECT_EQ(TCampos(*tela).NumeroDeTelefone->text(), "");
        TCampos(*tela).NumeroDeTelefone->setText("6233334444");
        TCampos(*tela).Senha->setText("55");
        TCampos(*tela).BotaoSalvar->click();

        EXPECT_EQ(Linhas(), "1");
        EXPECT_EQ(Conta().NumeroDeTelefone, "6233334444");
        EXPECT_EQ(Conta().Senha, "55");
    }
}

TEST_F(TelaEditarInformacoesTest, OnlyDigitsCanBeTypedAndQuotesDoNotBreakTheStatement)
{
    auto tela = Abrir();
    Digitar(TCampos(*tela).NumeroDeTelefone, "(62) 9999-8888x");
    Digitar(TCampos(*tela).Senha, "1'2a3");
    // "(62) 9999-8888x" keeps its ten digits and "1'2a3" keeps "123": the edits accept digits
    // only.
    EXPECT_EQ(TCampos(*tela).NumeroDeTelefone->text(), "6299998888");
    EXPECT_EQ(TCampos(*tela).Senha->text(), "123");

    // A text set past the edit's filter still reaches the table as typed.
    TCampos(*tela).Senha->setText("12'3");
    TCampos(*tela).BotaoSalvar->click();

    EXPECT_TRUE(dialogos.Textos().isEmpty());
    // The quote inside the password is stored as it was set, so the save statement was not broken
    // by it.
    EXPECT_EQ(Conta().Senha, "12'3");
    EXPECT_EQ(Conta().NumeroDeTelefone, "6299998888");
}

TEST_F(TelaEditarInformacoesTest, EnterSavesOnceArrowsChangeFieldEscClosesWithoutSaving)
{
    auto tela = Abrir();
    // Enter in either edit saves once: a failed validation shows one box, not two.
    Tecla(TCampos(*tela).Senha, Qt::Key_Return);
    EXPECT_EQ(dialogos.Textos(), QStringList{"Número de telefone não pode estar vazio!"});
    EXPECT_TRUE(tela->isVisible());

    Tecla(TCampos(*tela).NumeroDeTelefone, Qt::Key_Down);
    EXPECT_EQ(tela->focusWidget(), TCampos(*tela).Senha);
    Tecla(TCampos(*tela).Senha, Qt::Key_Up);
    EXPECT_EQ(tela->focusWidget(), TCampos(*tela).NumeroDeTelefone);

    TCampos(*tela).NumeroDeTelefone->setText("6233334444");
    TCampos(*tela).Senha->setText("77");
    // Esc with both fields filled still rejects and stores nothing.
    Tecla(TCampos(*tela).Senha, Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(tela->result(), QDialog::Rejected);
    EXPECT_EQ(Linhas(), "0");

    tela = Abrir();
    TCampos(*tela).NumeroDeTelefone->setText("6233334444");
    TCampos(*tela).Senha->setText("77");
    // Keypad Enter from the phone field saves just as Return does.
    Tecla(TCampos(*tela).NumeroDeTelefone, Qt::Key_Enter);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(tela->result(), QDialog::Accepted);
    EXPECT_EQ(Linhas(), "1");
    EXPECT_EQ(Conta().Senha, "77");
}

TEST_F(TelaEditarInformacoesTest, DatabaseErrorReachesTheErrorBoxAndTheDialogStaysOpen)
{
    auto tela = Abrir();
    // The table is dropped after the dialog has read it, so only the save meets the missing table.
    db.Executar("drop table numero_zap");
    TCampos(*tela).NumeroDeTelefone->setText("6233334444");
    TCampos(*tela).Senha->setText("1");

    TCampos(*tela).BotaoSalvar->click();

    const auto caixas = dialogos.Caixas();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].tipo, TDialogosRoteirizados::TTipo::Erro);
    // The database's message, naming the table, reaches the box; case is ignored since the table
    // name may be printed in either case.
    EXPECT_TRUE(caixas[0].texto.contains("NUMERO_ZAP", Qt::CaseInsensitive)) << caixas[0].texto.toStdString();
    EXPECT_TRUE(tela->isVisible());
}

} // namespace
