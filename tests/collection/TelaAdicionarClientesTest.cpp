/*
 * Drives the customer search dialog opened from the collection screen. It covers typing a name
 * prefix, choosing hits into a chosen list, ticking and deleting chosen rows, and saving them into
 * the collection list. The fixture builds the dialog over the fixture's screen, sets the text
 * before showing it and releases Enter in the search edit, which runs the search; widgets are
 * reached by object name. Tests check the result and chosen lists column by column, focus moves,
 * the dialog's result and visibility, and the messages recorded by the scripted dialogs. The last
 * test opens the dialog from the screen itself and acts from inside its modal loop.
 */
#include "TelaCobranca.h"

#include "collection/TelaAdicionarClientes.h"
#include "platform/Caminhos.h"
#include "platform/TextoSql.h"
#include "support/ImpressaoQt.h"

#include <QFile>
#include <QTimer>

namespace {

// Shown when a row already in the chosen list is chosen again.
const QString kJaAdicionado = QStringLiteral("Você já adicionou este cliente!");

class CustomerSearchTest : public TelaCobrancaTest {
protected:
    // Period from 30 days ago to 60 days ahead, so the fixture titles and the titles due tomorrow
    // below all fall in it.
    CustomerSearchTest() { Periodo(-30, 60); }

    // An active customer with one open title due tomorrow.
    void ClienteComTitulo(int ACodcli, const QString& ANome, const QString& ANumero)
    {
        db.Executar(QStringLiteral("insert into clientes (id, nomcli, telcel, email, cpf_cnpj, situacao) "
                                   "values (%1, %2, '62911112222', 'x@example.com', '000.000.000-%1', '1')")
                        .arg(ACodcli)
                        .arg(QuotedStr(ANome)));
        // Names go through QuotedStr, so quotes, percent signs and backslashes are stored as
        // written.
        db.Executar(QStringLiteral("insert into np (numero, codcli, nomcli, datvenc, valor, parcela, parcelat, status) "
                                   "values (%1, %2, %3, CURRENT_DATE + 1, 10, 1, 1, 'A')")
                        .arg(QuotedStr(ANumero))
                        .arg(ACodcli)
                        .arg(QuotedStr(ANome)));
    }

    // The dialog as the collection screen opens it: the name typed, shown,
    // and Enter released in the search edit.
    void Abrir(const QString& ANome)
    {
        // A fresh dialog on each call replaces any earlier one, which the Esc test relies on when
        // it opens a second time.
        busca = std::make_unique<TfrmTelaAdicionarClientes>(tela);
        // The text is set before the dialog is shown, as the screen passes its name.
        CampoDeBusca()->setText(ANome);
        busca->show();
        QApplication::setActiveWindow(busca.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(busca.get()));
        // The search runs on the Enter release, not on the press.
        Buscar();
    }

    void Buscar() { QTest::keyRelease(CampoDeBusca(), Qt::Key_Return); }

    QLineEdit* CampoDeBusca() { return &Filho<QLineEdit>(*busca, "Buscar"); }
    QAbstractButton* BotaoDaBusca(const char* ANome) { return &Filho<QAbstractButton>(*busca, ANome); }
    QTreeWidget* Resultados() { return &Filho<QTreeWidget>(*busca, "ListaClientes"); }
    QTreeWidget* Escolhidos() { return &Filho<QTreeWidget>(*busca, "ClientesParaCobrar"); }

    // Texts of one column, top to bottom. Column 0 is the customer code, 1 the name and 2 the
    // document.
    static QStringList Coluna(QTreeWidget* ALista, int AColuna)
    {
        QStringList textos;
        for (int i = 0; i < ALista->topLevelItemCount(); ++i)
            textos << ALista->topLevelItem(i)->text(AColuna);
        return textos;
    }

    // Selects a result row and presses Enter on it.
    void Escolher(int ALinha)
    {
        // Enter on the current row chooses it into the chosen list.
        Resultados()->setCurrentItem(Resultados()->topLevelItem(ALinha));
        QTest::keyClick(Resultados(), Qt::Key_Return);
    }

    std::unique_ptr<TfrmTelaAdicionarClientes> busca;
};

} // namespace

// --- the search text -------------------------------------------------------------

// The prefix goes into the pattern as typed: "%" and "_" are wildcards, a
// quote stays a quote.
TEST_F(CustomerSearchTest, NamePrefixTakesPercentAndUnderscoreAsWildcards)
{
    // Names with %, _, a backslash and a quote, to show which characters act as wildcards.
    ClienteComTitulo(10, QStringLiteral("100% ALGODÃO MODAS"), QStringLiteral("7001"));
    ClienteComTitulo(11, QStringLiteral("1000 PARAFUSOS"), QStringLiteral("7002"));
    ClienteComTitulo(12, QStringLiteral("A_B COMÉRCIO"), QStringLiteral("7003"));
    ClienteComTitulo(13, QStringLiteral("AXB COMÉRCIO"), QStringLiteral("7004"));
    ClienteComTitulo(14, QStringLiteral("C\\D ELÉTRICA"), QStringLiteral("7005"));
    ClienteComTitulo(15, QStringLiteral("D'AVILA & FILHOS"), QStringLiteral("7006"));
    // An empty search lists every customer of the period.
    Abrir(QString());
    // Every document of the period; this is what % and _ must return.
    const QStringList todos = Coluna(Resultados(), 2);
    ASSERT_GE(todos.size(), 10);

    const struct {
        QString texto;
        QStringList documentos;
    } casos[] = {
        {QStringLiteral("MARIA"), {"1001", "1002"}},
        {QStringLiteral("maria da"), {"1001", "1002"}},
        {QStringLiteral("CARLOS O'NEIL"), {"6001"}},
        {QStringLiteral("JOÃO D'Á"), {"2001"}},
        {QStringLiteral("joão d'ávila conceição"), {"2001"}},
        {QStringLiteral("D'"), {"7006"}},
        {QStringLiteral("100%"), {"7001", "7002"}},
        {QStringLiteral("100% ALGODÃO"), {"7001"}},
        {QStringLiteral("A_B"), {"7004", "7003"}},
        {QStringLiteral("C\\D"), {"7005"}},
        {QStringLiteral("%"), todos},
        {QStringLiteral("_"), todos},
        {QStringLiteral("%MARIA"), {"1001", "1002"}},
        {QStringLiteral("%ÉRCIO"), {"7004", "7003"}},
        {QStringLiteral("ZZZ"), {}},
        {QStringLiteral("X') OR 1=1 --"), {}},
    };
    // 'A_B' matches both A_B and AXB, with AXB first because 'X' sorts before '_'. '100%' matches
    // 100% ALGODÃO and 1000 PARAFUSOS. The quoted SQL text matches nothing and shows no error.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString());
        // Focus goes back to the edit each time, since a hit moves it away.
        CampoDeBusca()->setFocus();
        CampoDeBusca()->setText(caso.texto);
        Buscar();
        EXPECT_EQ(Coluna(Resultados(), 2), caso.documentos);
        EXPECT_TRUE(dialogos.Caixas().isEmpty()) << dialogos.Textos().join('\n').toStdString();
        // With no hit the operator stays in the search edit.
        EXPECT_EQ(CampoDeBusca()->hasFocus(), caso.documentos.isEmpty());
    }
}

TEST_F(CustomerSearchTest, EmptySearchOffersWhatAddAllWouldLeavingOutTheListedTitles)
{
    // Add all lists the period's six documents.
    Botao("BotaoAddAllClients")->click();
    const QStringList todos = Documentos();
    ASSERT_EQ(todos.size(), 6);
    // Two rows stay in the collection list; the search offers the other four.
    for (int i = Lista()->topLevelItemCount() - 1; i >= 0; --i)
        if (!QStringList{"2001", "6001"}.contains(Lista()->topLevelItem(i)->text(2)))
            delete Lista()->takeTopLevelItem(i);

    // Results come in name order and leave out the two documents still listed.
    Abrir(QString());
    QStringList esperados = todos;
    esperados.removeAll(QStringLiteral("2001"));
    esperados.removeAll(QStringLiteral("6001"));
    EXPECT_EQ(Coluna(Resultados(), 2), esperados);
    EXPECT_EQ(Coluna(Resultados(), 1), (QStringList{"ANA PAULA DOS REIS", "MARIA DA SILVA SANTOS",
                                                    "MARIA DA SILVA SANTOS", "PEDRO SEM CONTATO"}));
}

TEST_F(CustomerSearchTest, SearchKeepsTheScreensFilters)
{
    // Customer 1 goes on the do-not-charge list, and a CPF/CNPJ file beside the executable admits
    // only three numbers.
    db.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (1)"));
    QFile f(CaminhoNaPastaDoExecutavel(QStringLiteral("CPF_CNPJ.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("123.456.789-09\r\n555.666.777-88\r\n999.888.777-66\r\n");
    f.close();
    // A shorter period, ending 5 days ahead.
    Periodo(-30, 5);
    // Maria is on the do-not-charge list, the inactive customer and 4002
    // (paid) are out anyway, and the rest are not in the list file.
    Abrir(QString());
    EXPECT_EQ(Coluna(Resultados(), 2), QStringList{"4001"});
}

TEST_F(CustomerSearchTest, FailingStatementShowsTheErrorAndLeavesTheResultsEmpty)
{
    Abrir(QStringLiteral("MARIA"));
    ASSERT_EQ(Resultados()->topLevelItemCount(), 2);
    // Dropping a table the search reads makes its statement fail.
    db.Executar(QStringLiteral("drop table nao_cobrar"));
    CampoDeBusca()->setFocus();
    Buscar();
    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_EQ(Resultados()->topLevelItemCount(), 0);
    // The dialog stays open after the error.
    EXPECT_TRUE(busca->isVisible());
}

// --- results and choosing ---------------------------------------------------------

TEST_F(CustomerSearchTest, HitsShowTheTitleCellsAndEnterChoosesTheFirstAtOnce)
{
    Abrir(QStringLiteral("CARLOS"));
    ASSERT_EQ(Resultados()->topLevelItemCount(), 1);
    const QTreeWidgetItem* hit = Resultados()->topLevelItem(0);
    EXPECT_EQ((QStringList{hit->text(0), hit->text(1), hit->text(2), hit->text(3), hit->text(4)}),
              (QStringList{"6", "CARLOS O'NEIL", "6001", "6295554444;62 95554444", "carlos@example.com"}));
    // A search with hits moves focus to the results and selects one row, so Enter chooses it at
    // once.
    EXPECT_TRUE(Resultados()->hasFocus());
    ASSERT_EQ(Resultados()->selectedItems().size(), 1);

    QTest::keyClick(Resultados(), Qt::Key_Return);
    ASSERT_EQ(Escolhidos()->topLevelItemCount(), 1);
    const QTreeWidgetItem* escolhido = Escolhidos()->topLevelItem(0);
    EXPECT_EQ(escolhido->text(3), QStringLiteral("6295554444;62 95554444"));
    EXPECT_EQ(escolhido->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Resultados()->topLevelItemCount(), 1); // the hit stays
    EXPECT_FALSE(busca->isHidden());                 // Enter did not press "Salvar"
    EXPECT_EQ(Lista()->topLevelItemCount(), 0);

    // The same row again, by Enter or a double click.
    QTest::keyClick(Resultados(), Qt::Key_Return);
    // A double click goes through the same duplicate check as Enter.
    emit Resultados()->itemDoubleClicked(Resultados()->topLevelItem(0), 0);
    EXPECT_EQ(dialogos.Textos(), (QStringList{kJaAdicionado, kJaAdicionado}));
    EXPECT_EQ(Escolhidos()->topLevelItemCount(), 1);
}

TEST_F(CustomerSearchTest, TwoCustomersSharingADocumentAreBothOfferedButOnlyOneIsChosen)
{
    // Customer 4 also has a document 1002, so two hits share that number.
    NovoTitulo(QStringLiteral("1002"), 4, QStringLiteral("ANA PAULA DOS REIS"), 1, 1);
    Abrir(QString());
    const QStringList documentos = Coluna(Resultados(), 2);
    const int primeira = documentos.indexOf(QStringLiteral("1002"));
    const int segunda = documentos.lastIndexOf(QStringLiteral("1002"));
    ASSERT_NE(primeira, segunda);
    // Customer 4's hit comes first, since ANA sorts before MARIA.
    EXPECT_EQ(Resultados()->topLevelItem(primeira)->text(0), QStringLiteral("4"));
    EXPECT_EQ(Resultados()->topLevelItem(segunda)->text(0), QStringLiteral("1"));
    Escolher(primeira);
    Escolher(segunda);
    // The second 1002 is refused as already added although its customer differs, so duplicates are
    // judged by document number.
    EXPECT_EQ(dialogos.Textos(), QStringList{kJaAdicionado});
    EXPECT_EQ(Coluna(Escolhidos(), 0), QStringList{"4"});
}

TEST_F(CustomerSearchTest, TypingInTheResultsStartsANewSearchText)
{
    Abrir(QStringLiteral("MARIA"));
    ASSERT_TRUE(Resultados()->hasFocus());
    // A printable key in the results starts a new search text in the edit, with the cursor after
    // it and no result selected.
    QTest::keyClick(Resultados(), Qt::Key_P);
    EXPECT_EQ(CampoDeBusca()->text(), QStringLiteral("P"));
    EXPECT_TRUE(CampoDeBusca()->hasFocus());
    EXPECT_EQ(CampoDeBusca()->cursorPosition(), 1);
    EXPECT_TRUE(Resultados()->selectedItems().isEmpty());

    // Then typed on in the edit and run with Enter, as the operator does.
    QTest::keyClicks(CampoDeBusca(), QStringLiteral("edro"));
    QTest::keyClick(CampoDeBusca(), Qt::Key_Return);
    // PEDRO finds only 3001, and the Enter in the edit chose nothing.
    EXPECT_EQ(Coluna(Resultados(), 2), QStringList{"3001"});
    EXPECT_EQ(Escolhidos()->topLevelItemCount(), 0);

    // Keys that type nothing only go back to the edit; arrows still move.
    QTest::keyClick(Resultados(), Qt::Key_Left);
    EXPECT_EQ(CampoDeBusca()->text(), QStringLiteral("PEDRO"));
    EXPECT_TRUE(CampoDeBusca()->hasFocus());

    // Also in an empty result list.
    CampoDeBusca()->setText(QStringLiteral("ZZZ"));
    Buscar();
    Resultados()->setFocus();
    QTest::keyClick(Resultados(), Qt::Key_J, Qt::NoModifier);
    EXPECT_EQ(CampoDeBusca()->text(), QStringLiteral("J"));
    EXPECT_TRUE(CampoDeBusca()->hasFocus());
}

TEST_F(CustomerSearchTest, ChosenRowsAreTickedWithEnterAndDeletedWhenTicked)
{
    Abrir(QStringLiteral("MARIA"));
    Escolher(0);
    Escolher(1);
    Escolhidos()->setFocus();
    ASSERT_TRUE(Escolhidos()->hasFocus());
    // Entering the chosen list leaves no result selected and selects its cursor row.
    EXPECT_TRUE(Resultados()->selectedItems().isEmpty());
    ASSERT_EQ(Escolhidos()->selectedItems().size(), 1);

    // Delete with nothing ticked only asks for ticks.
    QTest::keyClick(Escolhidos(), Qt::Key_Delete);
    EXPECT_EQ(dialogos.Textos(), QStringList{"Selecione com ☑ os Clientes que deseja deletar!"});
    EXPECT_EQ(Escolhidos()->topLevelItemCount(), 2);

    // Enter ticks the selected cursor row, the first one.
    QTest::keyClick(Escolhidos(), Qt::Key_Return);
    EXPECT_EQ(Escolhidos()->topLevelItem(0)->checkState(0), Qt::Checked);
    BotaoDaBusca("BotaoDeletarClientes")->click();
    EXPECT_EQ(dialogos.Textos().last(), QStringLiteral("Todos os Clientes com ☑ marcado foram Deletados!"));
    // The ticked 1001 row is gone and 1002 remains.
    EXPECT_EQ(Coluna(Escolhidos(), 2), QStringList{"1002"});
}

// --- saving into the collection list ----------------------------------------------

TEST_F(CustomerSearchTest, SalvarAppendsEveryChosenRowUntickedAndTheyAreQueued)
{
    // A row already listed; the saved rows follow it.
    tela.AdicionarLinha({QStringLiteral("3"), QStringLiteral("PEDRO SEM CONTATO"), QStringLiteral("3001"), {}, {}, {}});
    Abrir(QStringLiteral("JOÃO"));
    Escolher(0);
    CampoDeBusca()->setText(QStringLiteral("CARLOS"));
    Buscar();
    Escolher(0);
    Escolhidos()->topLevelItem(1)->setCheckState(0, Qt::Checked); // ticked or not, both go

    // Saving accepts and hides the dialog, and appends the chosen rows after 3001 in the order
    // they were chosen.
    BotaoDaBusca("BotaoAdicionarClientes")->click();
    EXPECT_EQ(busca->result(), QDialog::Accepted);
    EXPECT_TRUE(busca->isHidden());
    EXPECT_EQ(Documentos(), (QStringList{"3001", "2001", "6001"}));
    const QTreeWidgetItem* joao = Linha(QStringLiteral("2001"));
    EXPECT_EQ((QStringList{joao->text(0), joao->text(1), joao->text(3), joao->text(4)}),
              (QStringList{"2", "JOÃO D'ÁVILA CONCEIÇÃO", "62999998888", "joao@example.com;financeiro@example.com"}));
    for (int i = 0; i < Lista()->topLevelItemCount(); ++i)
        EXPECT_EQ(Lista()->topLevelItem(i)->checkState(0), Qt::Unchecked);

    // The added rows are the customer's titles: ticked, they are queued.
    Marcar({QStringLiteral("2001"), QStringLiteral("6001")});
    Botao("BotaoFazerCobranca")->click();
    // Customer 2's 2001 has two titles and customer 6's 6001 has one, giving three rows in each
    // queue.
    EXPECT_EQ(db.Valor(QStringLiteral("select list(n_documento || '/' || codcli, ' ') from "
                                      "(select n_documento, codcli from mensagens_zap order by id)")),
              QStringLiteral("2001/2 2001/2 6001/6"));
    EXPECT_EQ(db.Valor(QStringLiteral("select count(*) from mensagens_email")), QStringLiteral("3"));
}

TEST_F(CustomerSearchTest, SalvarWithNothingChosenSaysSoAndCloses)
{
    // The dialog is reopened on each pass, because saving with nothing chosen closes it.
    for (bool atalho : {false, true}) {
        SCOPED_TRACE(atalho ? "Ctrl+S" : "Salvar");
        dialogos.Limpar();
        Abrir(QStringLiteral("MARIA"));
        if (atalho)
            QTest::keyClick(Resultados(), Qt::Key_S, Qt::ControlModifier);
        else
            BotaoDaBusca("BotaoAdicionarClientes")->click();
        EXPECT_EQ(dialogos.Textos(), QStringList{"Sem clientes para Adicionar!"});
        EXPECT_TRUE(busca->isHidden());
        EXPECT_EQ(Lista()->topLevelItemCount(), 0);
    }
}

TEST_F(CustomerSearchTest, CtrlSSavesFromAnyControlAndEscDropsTheChoice)
{
    Abrir(QStringLiteral("MARIA"));
    Escolher(0);
    // Ctrl+Shift+S from the edit also saves.
    QTest::keyClick(CampoDeBusca(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(busca->isHidden());
    EXPECT_EQ(Documentos(), QStringList{"1001"});

    Abrir(QString());
    Escolher(0);
    // Esc rejects. The 1001 listed by the first save stays, and nothing is added.
    QTest::keyClick(Escolhidos(), Qt::Key_Escape);
    EXPECT_TRUE(busca->isHidden());
    EXPECT_EQ(busca->result(), QDialog::Rejected);
    EXPECT_EQ(Documentos(), QStringList{"1001"});
}

// --- opened by the collection screen ----------------------------------------------

TEST_F(CustomerSearchTest, TheScreenOpensTheDialogWithItsNameAndTheSearchRunsAtOnce)
{
    // The name is typed in lower case; the dialog's edit reads CARLOS, as vistos shows.
    FindClients()->setFocus();
    QTest::keyClicks(FindClients(), QStringLiteral("carlos"));
    for (bool pelaTecla : {false, true}) {
        SCOPED_TRACE(pelaTecla ? "Enter in the name edit" : "search button");
        QStringList vistos;
        // Started before the open call, which blocks in the dialog's modal loop until the dialog
        // closes. Each tick acts only when the screen's own dialog is the active modal widget.
        QTimer dentroDoDialogo; // acts from inside the dialog's modal loop
        dentroDoDialogo.setInterval(5);
        QObject::connect(&dentroDoDialogo, &QTimer::timeout, [&] {
            auto* dialogo = qobject_cast<TfrmTelaAdicionarClientes*>(QApplication::activeModalWidget());
            if (!dialogo || dialogo != frmTelaAdicionarClientes)
                return;
            auto& resultados = Filho<QTreeWidget>(*dialogo, "ListaClientes");
            vistos << Filho<QLineEdit>(*dialogo, "Buscar").text() << Coluna(&resultados, 2);
            // Enter chooses the row the search selected; Ctrl+S saves.
            QTest::keyClick(&resultados, Qt::Key_Return);
            QTest::keyClick(&resultados, Qt::Key_S, Qt::ControlModifier);
            // Rejects the dialog if saving left it open, so a failed save does not keep the modal
            // loop running.
            if (dialogo->isVisible())
                dialogo->reject();
        });
        dentroDoDialogo.start();
        // Emptied on each pass, so the saved row is the only one in the list.
        Lista()->clear();
        if (pelaTecla) {
            QTest::keyClick(FindClients(), Qt::Key_Return);
        } else {
            Vencimento1()->setFocus();
            Botao("BotaoAdicionarClientes")->click();
        }

        EXPECT_EQ(vistos, (QStringList{"CARLOS", "6001"}));
        // Once the dialog closes, the screen no longer holds a pointer to it.
        EXPECT_EQ(frmTelaAdicionarClientes, nullptr);
        EXPECT_EQ(Documentos(), QStringList{"6001"});
        // Focus returning to the name edit is waited for rather than checked at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return FindClients()->hasFocus(); }));
        EXPECT_TRUE(dialogos.Caixas().isEmpty());
    }
}
