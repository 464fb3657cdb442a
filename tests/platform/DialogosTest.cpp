#include "platform/Dialogos.h"
#include "support/ImpressaoQt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

TEST(QtTranslation, StandardButtonsReadInPortugueseWhateverTheLocale)
{
    // The test program runs in the machine's own (here English or C) locale.
    QMessageBox antes(QMessageBox::Question, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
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
