/*
 * Builds each collection-screen test on a TBancoDeTeste database, a TDialogosRoteirizados that
 * captures message boxes, and a TfrmTelaCobrancaParcialAVencer that is shown and made active. It
 * then gives the tests lookups for the screen's named child widgets, readers for the list's
 * columns and a writer that adds titles to table np. Members are constructed in declaration order,
 * so the database and the dialog capture exist before the screen is built and are destroyed after
 * it.
 */
#pragma once
// Shared set-up of the collection screen tests: a fresh database, scripted
// message boxes and the screen itself, shown and active.
#include "collection/TelaCobrancaParcialAVencer.h"
#include "platform/FormatoBrasileiro.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"

#include <QAbstractButton>
#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

class TelaCobrancaTest : public ::testing::Test {
protected:
    TelaCobrancaTest()
    {
        tela.show();
        // The tests check hasFocus and send key clicks, and both depend on an active window, so
        // the constructor waits for activation; the wait's result is discarded.
        QApplication::setActiveWindow(&tela);
        (void)QTest::qWaitForWindowActive(&tela);
    }

    // A date offset from today in the screen's format; for example, Dia(-30) is thirty days ago
    // and Dia(0) is today.
    static QString Dia(int ADeslocamento) { return FormatarData(QDate::currentDate().addDays(ADeslocamento)); }

    QTreeWidget* Lista() { return &Filho<QTreeWidget>(tela, "CobrarClientes"); }
    QLineEdit* Vencimento1() { return &Filho<QLineEdit>(tela, "Vencimento1"); }
    QLineEdit* Vencimento2() { return &Filho<QLineEdit>(tela, "Vencimento2"); }
    QLineEdit* FindClients() { return &Filho<QLineEdit>(tela, "FindClients"); }
    QAbstractButton* Botao(const char* ANome) { return &Filho<QAbstractButton>(tela, ANome); }

    // Fills both edits with setText, so none of the edits' key handling runs here.
    void Periodo(int ADe, int AAte)
    {
        Vencimento1()->setText(Dia(ADe));
        Vencimento2()->setText(Dia(AAte));
    }

    // "Incluir Clientes dentro do Prazo" over the given period.
    void IncluirTodos(int ADe, int AAte)
    {
        Periodo(ADe, AAte);
        Botao("BotaoAddAllClients")->click();
    }

    // One column of every row, in list order.
    QStringList Coluna(int AColuna)
    {
        QStringList textos;
        // Reads the top-level rows in display order; an empty list gives an empty QStringList.
        for (int i = 0; i < Lista()->topLevelItemCount(); ++i)
            textos << Lista()->topLevelItem(i)->text(AColuna);
        return textos;
    }

    QStringList Documentos() { return Coluna(2); }

    // Returns the first row whose document column (2) matches, or nullptr. When a document number
    // appears twice, the earliest row wins.
    QTreeWidgetItem* Linha(const QString& ADocumento)
    {
        for (int i = 0; i < Lista()->topLevelItemCount(); ++i)
            if (Lista()->topLevelItem(i)->text(2) == ADocumento)
                return Lista()->topLevelItem(i);
        return nullptr;
    }

    void Marcar(const QStringList& ADocumentos)
    {
        for (const QString& d : ADocumentos) {
            QTreeWidgetItem* item = Linha(d);
            // A failing ASSERT here returns from Marcar only, not from the calling test, so the
            // caller goes on with only some rows ticked.
            ASSERT_NE(item, nullptr) << d.toStdString();
            item->setCheckState(0, Qt::Checked);
        }
    }

    // A title of the given customer, due the given number of days from today.
    void NovoTitulo(const QString& ANumero, int ACodcli, const QString& ANome, int AVencimento, int AParcela,
                    const QString& AStatus = QStringLiteral("A"))
    {
        // The due date is CURRENT_DATE plus the offset, computed by the database; valor is always
        // 10 and parcelat 3. For example, NovoTitulo("T100-1", 100, "TESTE A", 1, 1) adds an open
        // title due tomorrow. The arguments are pasted into the SQL text exactly as given.
        db.Executar(QStringLiteral("insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) "
                                   "values ('%1', %2, '%3', CURRENT_DATE + %4, 10, %5, 3, '%6')")
                        .arg(ANumero)
                        .arg(ACodcli)
                        .arg(ANome)
                        .arg(AVencimento)
                        .arg(AParcela)
                        .arg(AStatus));
    }

    TBancoDeTeste db;
    TDialogosRoteirizados dialogos;
    TfrmTelaCobrancaParcialAVencer tela;
};
