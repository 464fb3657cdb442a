/*
 * Tests Qt's translation loading and LigarProtegido. CarregarTraducaoDoQt installs a translator
 * that puts the standard buttons in Portuguese; the test removes it afterwards so that later tests
 * keep Qt's own texts. LigarProtegido connects a signal to a receiver's handler, and when that
 * handler throws TErro an error box is shown instead. The connection ends when the receiver is
 * deleted.
 */
#include "platform/Dialogos.h"
#include "support/DialogosRoteirizados.h"
#include "support/ImpressaoQt.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

TEST(QtTranslation, StandardButtonsReadInPortugueseWhateverTheLocale)
{
    // The test program runs in the machine's own (here English or C) locale.
    QMessageBox antes(QMessageBox::Question, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
    // Asserts that the buttons start in English, or the later checks would prove nothing.
    // remove('&') drops the mnemonic marker.
    ASSERT_EQ(antes.button(QMessageBox::Cancel)->text().remove('&'), "Cancel");

    ASSERT_TRUE(CarregarTraducaoDoQt());
    QMessageBox caixa(QMessageBox::Question, "t", "x",
                      QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(caixa.button(QMessageBox::Ok)->text(), "OK");
    EXPECT_EQ(caixa.button(QMessageBox::Cancel)->text().remove('&'), "Cancelar");
    EXPECT_EQ(caixa.button(QMessageBox::Yes)->text().remove('&'), "Sim");
    EXPECT_EQ(caixa.button(QMessageBox::No)->text().remove('&'), "Não");

    // Other tests of this program keep Qt's own texts.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

namespace {

class TJanelaQueFalha : public QObject {
public:
    void Falhar() { throw TErro(QStringLiteral("Falhou ao salvar")); }
    int vezes = 0;
};

} // namespace

TEST(LigarProtegido, AFailingHandlerShowsTheErrorBoxAndTheConnectionEndsWithTheWindow)
{
    TDialogosRoteirizados dialogos;
    QAction acao;
    auto* janela = new TJanelaQueFalha;
    LigarProtegido(&acao, &QAction::triggered, janela, &TJanelaQueFalha::Falhar);
    // The second handler still runs after the first one throws, so vezes ends at 1.
    LigarProtegido(&acao, &QAction::triggered, janela, [janela] { ++janela->vezes; });

    acao.trigger();
    EXPECT_EQ(janela->vezes, 1);
    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_EQ(dialogos.Caixas()[0].texto, QStringLiteral("Falhou ao salvar"));

    delete janela;
    // Once janela is deleted, both connections are gone: triggering shows no new box and does not
    // touch the deleted object.
    acao.trigger();
    EXPECT_EQ(dialogos.Caixas().size(), 1);
}
