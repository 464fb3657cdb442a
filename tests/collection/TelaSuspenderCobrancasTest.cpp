/*
 * Tests the window that lists customers kept out of the collection, and the dialog that adds or
 * edits its entries. They drive both as the operator would, with clicks and keystrokes, and check
 * the message boxes shown, the nao_cobrar table and the rows listed. The fixture builds on
 * TelaCobrancaTest and uses its db, dialogos, Filho, tela and collection helpers; the list window
 * is shown and made active before each test. NoDialogo arms a zero-delay single-shot timer before
 * clicking a button, so the steps run while the dialog is open. RecusadoNosDoisModos repeats one
 * refused input, first in add mode and then in edit mode.
 */
#include "TelaCobranca.h"

#include "collection/TelaAdicionarClienteQueNaoSeraCobrado.h"
#include "collection/TelaAdicionarClientes.h"
#include "collection/TelaSuspenderCobrancas.h"
#include "support/ImpressaoQt.h"

#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <functional>

namespace {

// Texts of the box shown after each accepted save and after a duplicate add; tests compare the
// recorded box texts against these.
const QString kAplicadas = QStringLiteral("Configurações aplicadas!");
const QString kJaCadastrado = QStringLiteral("Este Cliente já está cadastrado na lista!");

using TNaoCobrar = TfrmTelaAdicionarClienteQueNaoSeraCobrado;

class SuspenderCobrancasTest : public TelaCobrancaTest {
protected:
    SuspenderCobrancasTest()
    {
        // The window is shown and made active so that keys sent by QTest reach its widgets; the
        // result of the wait is ignored.
        janela.show();
        QApplication::setActiveWindow(&janela);
        (void)QTest::qWaitForWindowActive(&janela);
    }

    // Filho returns a reference to the child with that object name, so its address is taken here.
    QAbstractButton* BotaoDaLista(const char* ANome) { return &Filho<QAbstractButton>(janela, ANome); }
    static QLineEdit* Codigo(TNaoCobrar& ADialogo) { return &Filho<QLineEdit>(ADialogo, "CodCli"); }
    static QLabel* Editando(TNaoCobrar& ADialogo) { return &Filho<QLabel>(ADialogo, "TextEditando"); }

    // Presses a button of the list window that opens "Não Cobrar"; once the
    // dialog runs its modal loop, `APassos` act on it and Esc closes it.
    void NoDialogo(QAbstractButton* ABotao, const std::function<void(TNaoCobrar&)>& APassos)
    {
        // Set only when the callback finds the dialog visible; it stays false if the click opened
        // no dialog, and the check after the click then fails.
        bool aberto = false;
        QTimer quandoAbrir; // dies with this call, so it never fires after it
        quandoAbrir.setSingleShot(true);
        QObject::connect(&quandoAbrir, &QTimer::timeout, [&] {
            // The dialog is reached through the pointer the code under test holds while it is
            // open; a null or hidden dialog means the click showed something else, such as a box.
            TNaoCobrar* dialogo = frmTelaAdicionarClienteQueNaoSeraCobrado;
            if (!dialogo || !dialogo->isVisible())
                return;
            aberto = true;
            APassos(*dialogo);
            // Esc closes the dialog as the operator would; reject() follows only if Esc left it
            // open, so that the modal loop ends and click() returns.
            QTest::keyClick(Codigo(*dialogo), Qt::Key_Escape);
            if (dialogo->isVisible())
                dialogo->reject();
        });
        // With zero delay, the timeout is handled by the first event loop that runs, and that is
        // the one the dialog starts inside click().
        quandoAbrir.start(0);
        ABotao->click();
        EXPECT_TRUE(aberto);
        // Once closed, the dialog's pointer must be cleared; a stale pointer would be picked up by
        // the next NoDialogo call.
        EXPECT_EQ(frmTelaAdicionarClienteQueNaoSeraCobrado, nullptr);
    }

    // Types a code the way the operator does and saves it with Enter.
    static void Salvar(TNaoCobrar& ADialogo, const QString& ACodigo)
    {
        // keyClicks sends one key per character, so the field filters them exactly as it filters
        // typing; Return then saves.
        QTest::keyClicks(Codigo(ADialogo), ACodigo);
        QTest::keyClick(Codigo(ADialogo), Qt::Key_Return);
    }

    void Adicionar(const QStringList& ACodigos)
    {
        // Every code is saved during one opening of the dialog, which stays open after each save.
        NoDialogo(BotaoDaLista("BotaoAdicionar"), [&](TNaoCobrar& AD) {
            for (const QString& codigo : ACodigos)
                Salvar(AD, codigo);
        });
    }

    // With the one entry 5 on the list, APassos act in the dialog that
    // "Adicionar" opens, then in the one "Editar" opens on that entry; each
    // time only the boxes ACaixas are shown and the list stays as it was.
    void RecusadoNosDoisModos(const std::function<void(TNaoCobrar&)>& APassos, const QStringList& ACaixas)
    {
        // Entry 5 gives Editar something to open, and it is the only code the table must still
        // hold after each refusal.
        Adicionar({QStringLiteral("5")});
        // Drops the box from this add so that only the boxes caused by APassos are compared.
        dialogos.Limpar();
        for (QAbstractButton* botao : {BotaoDaLista("BotaoAdicionar"), BotaoDaLista("BotaoEditar")}) {
            SCOPED_TRACE(botao->text().toStdString());
            // Editar acts on a checked entry; checking it before Adicionar too keeps the two runs
            // alike.
            MarcarEntradas({QStringLiteral("5")});
            NoDialogo(botao, APassos);
            EXPECT_EQ(dialogos.Textos(), ACaixas);
            EXPECT_EQ(Codigos(), QStringLiteral("5"));
            dialogos.Limpar();
        }
    }

    QTreeWidget* Entradas() { return &Filho<QTreeWidget>(janela, "ListaClientesIgnorados"); }

    // The list window's rows as "code name".
    QStringList Mostradas()
    {
        QStringList linhas;
        for (int i = 0; i < Entradas()->topLevelItemCount(); ++i)
            linhas << Entradas()->topLevelItem(i)->text(1) + QLatin1Char(' ') + Entradas()->topLevelItem(i)->text(2);
        return linhas;
    }

    void MarcarEntradas(const QStringList& ACodigos)
    {
        // Column 0 holds the check box; rows whose code is not in ACodigos keep their state and
        // are not unchecked.
        for (int i = 0; i < Entradas()->topLevelItemCount(); ++i)
            if (ACodigos.contains(Entradas()->topLevelItem(i)->text(1)))
                Entradas()->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }

    // The stored codes, by id.
    QString Codigos()
    {
        // list() joins the codes with a space in id order, so "4 6 99" means three rows stored in
        // that order.
        return db.Valor(QStringLiteral("select list(codcli, ' ') from (select codcli from nao_cobrar order by id)"));
    }

    TfrmTelaSuspenderCobranca janela;
};

} // namespace

TEST_F(SuspenderCobrancasTest, AddingKeepsOneEntryPerCustomerAndTheDialogOpenForMore)
{
    NoDialogo(BotaoDaLista("BotaoAdicionar"), [&](TNaoCobrar& AD) {
        // In add mode the "Editando" label is hidden.
        EXPECT_FALSE(Editando(AD)->isVisible());
        Salvar(AD, QStringLiteral("4"));
        // After a save, the field is emptied for the next code.
        EXPECT_EQ(Codigo(AD)->text(), QString());
        QTest::keyClicks(Codigo(AD), QStringLiteral("6"));
        // The Salvar button saves just as Return does.
        Filho<QAbstractButton>(AD, "BotaoSalvar").click();
        // "04" counts as the same customer as 4, so the duplicate check compares the numbers, not
        // the typed text; it shows kJaCadastrado and stores nothing.
        Salvar(AD, QStringLiteral("04")); // the same customer
        Salvar(AD, QStringLiteral("99")); // no such customer: stored all the same
        EXPECT_TRUE(AD.isVisible());
    });
    // One box for each of the four saves: 4, 6, the duplicate and 99.
    EXPECT_EQ(dialogos.Textos(), (QStringList{kAplicadas, kAplicadas, kJaCadastrado, kAplicadas}));
    EXPECT_EQ(Codigos(), QStringLiteral("4 6 99"));
    EXPECT_EQ(Mostradas(), (QStringList{"4 ANA PAULA DOS REIS", "6 CARLOS O'NEIL", "99 "}));
    // Newly added rows come unchecked.
    for (int i = 0; i < Entradas()->topLevelItemCount(); ++i)
        EXPECT_EQ(Entradas()->topLevelItem(i)->checkState(0), Qt::Unchecked);
}

TEST_F(SuspenderCobrancasTest, OnlyDigitsAreTypedAndAnEmptyFieldWritesNothing)
{
    RecusadoNosDoisModos(
        [&](TNaoCobrar& AD) {
            Codigo(AD)->clear();
            // Only the digits get into the field: "1a'2 -3;" becomes "123".
            QTest::keyClicks(Codigo(AD), QStringLiteral("1a'2 -3;"));
            EXPECT_EQ(Codigo(AD)->text(), QStringLiteral("123"));
            Codigo(AD)->clear();
            // Return on an empty field shows "Nenhum id foi inserido!", keeps the dialog open and
            // writes no row.
            QTest::keyClick(Codigo(AD), Qt::Key_Return);
            EXPECT_TRUE(AD.isVisible());
        },
        {"Nenhum id foi inserido!"});
}

// The list's column holds codes up to 2147483647: a larger one is refused as
// typed, never cut to fit and stored as another customer's code.
TEST_F(SuspenderCobrancasTest, ACodeTooLargeForTheListIsRefusedAsTyped)
{
    RecusadoNosDoisModos(
        [&](TNaoCobrar& AD) {
            // Each code is above 2147483647, the largest 32-bit signed integer, whether by one or
            // by many digits.
            for (const QString& codigo : {QStringLiteral("99999999999"), QStringLiteral("2147483648"),
                                          QStringLiteral("123456789012345678901234")}) {
                Codigo(AD)->clear();
                Salvar(AD, codigo);
                // A refused code stays in the field so the operator can correct it.
                EXPECT_EQ(Codigo(AD)->text(), codigo) << "the field keeps the code as typed";
            }
        },
        {"O código 99999999999 não foi gravado: os códigos de cliente vão até 2147483647.",
         "O código 2147483648 não foi gravado: os códigos de cliente vão até 2147483647.",
         "O código 123456789012345678901234 não foi gravado: os códigos de cliente vão até 2147483647."});
    // The largest code the column holds is taken.
    Adicionar({QStringLiteral("2147483647")});
    EXPECT_EQ(dialogos.Textos(), QStringList{kAplicadas});
    // Entry 5 is left over from the refused runs; the largest allowed code is stored after it.
    EXPECT_EQ(Codigos(), QStringLiteral("5 2147483647"));
}

TEST_F(SuspenderCobrancasTest, EditingChangesTheFirstCheckedEntryAndKeepsEditingIt)
{
    Adicionar({QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("1")});
    dialogos.Limpar();
    BotaoDaLista("BotaoEditar")->click();
    // Editar with nothing checked shows this box instead of opening the dialog, so NoDialogo is
    // not used here.
    EXPECT_EQ(dialogos.Textos(), QStringList{"Nenhum cliente selecionado!"});
    dialogos.Limpar();

    // With 6 and 1 checked, only the first checked row in list order, 6, is opened for editing.
    MarcarEntradas({QStringLiteral("6"), QStringLiteral("1")});
    NoDialogo(BotaoDaLista("BotaoEditar"), [&](TNaoCobrar& AD) {
        EXPECT_TRUE(Editando(AD)->isVisible());
        EXPECT_EQ(Editando(AD)->text(), QStringLiteral("Editando: 6"));
        EXPECT_EQ(Codigo(AD)->text(), QStringLiteral("6"));
        EXPECT_EQ(AD.Action, QStringLiteral("editar"));
        Codigo(AD)->clear();
        Salvar(AD, QStringLiteral("2"));
        // The field empties after the save, but the dialog keeps editing the same entry, so saving
        // 3 changes it a second time.
        EXPECT_EQ(Codigo(AD)->text(), QString());
        Salvar(AD, QStringLiteral("3")); // the same entry again
    });
    EXPECT_EQ(dialogos.Textos(), (QStringList{kAplicadas, kAplicadas}));
    // The edited entry keeps its id, so 3 stays between 4 and 1.
    EXPECT_EQ(Codigos(), QStringLiteral("4 3 1"));
    EXPECT_EQ(Mostradas(), (QStringList{"4 ANA PAULA DOS REIS", "3 PEDRO SEM CONTATO", "1 MARIA DA SILVA SANTOS"}));
}

// Editing has no duplicate check: two entries of one customer keep it out
// of the collection all the same, and adding its code again is refused.
TEST_F(SuspenderCobrancasTest, EditingToACodeAnotherEntryHasKeepsBothEntries)
{
    Adicionar({QStringLiteral("4"), QStringLiteral("6")});
    dialogos.Limpar();
    MarcarEntradas({QStringLiteral("4")});
    NoDialogo(BotaoDaLista("BotaoEditar"), [&](TNaoCobrar& AD) {
        Codigo(AD)->clear();
        Salvar(AD, QStringLiteral("6"));
    });
    EXPECT_EQ(dialogos.Textos(), QStringList{kAplicadas});
    // Both entries now hold 6.
    EXPECT_EQ(Codigos(), QStringLiteral("6 6"));

    dialogos.Limpar();
    Adicionar({QStringLiteral("6")});
    // The duplicate check on add finds the existing 6.
    EXPECT_EQ(dialogos.Textos(), QStringList{kJaCadastrado});
    EXPECT_EQ(Codigos(), QStringLiteral("6 6"));
}

TEST_F(SuspenderCobrancasTest, RemovingDeletesEveryCheckedEntryWithOneMessage)
{
    Adicionar({QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("1")});
    dialogos.Limpar();
    BotaoDaLista("BotaoRemover")->click();
    EXPECT_EQ(dialogos.Textos(), QStringList{"Nenhum cliente selecionado para deleção!"});
    dialogos.Limpar();

    MarcarEntradas({QStringLiteral("4"), QStringLiteral("1")});
    BotaoDaLista("BotaoRemover")->click();
    // Two entries are removed with one box.
    EXPECT_EQ(dialogos.Textos(), QStringList{"Clientes deletados da lista com Sucesso!"});
    EXPECT_EQ(Codigos(), QStringLiteral("6"));
    EXPECT_EQ(Mostradas(), QStringList{"6 CARLOS O'NEIL"});
}

TEST_F(SuspenderCobrancasTest, EntryOfACustomerGoneFromClientesCanBeEditedAndRemoved)
{
    // Entries are written straight to the table, one of them for code 77, which has no customer.
    db.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (3)"));
    db.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (4)"));
    db.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (77)"));
    // The customer's np rows are deleted first, then the customer itself.
    db.Executar(QStringLiteral("delete from np where codcli = 3"));
    db.Executar(QStringLiteral("delete from clientes where id = 3"));
    // The window reads the table again only when asked, so rows changed behind its back appear
    // after this call.
    janela.UpdateTelaSuspenderCobrancas();
    // An entry whose customer is gone is still listed, with an empty name.
    EXPECT_EQ(Mostradas(), (QStringList{"3 ", "4 ANA PAULA DOS REIS", "77 "}));

    MarcarEntradas({QStringLiteral("3")});
    NoDialogo(BotaoDaLista("BotaoEditar"), [&](TNaoCobrar& AD) {
        EXPECT_EQ(Editando(AD)->text(), QStringLiteral("Editando: 3"));
        Codigo(AD)->clear();
        Salvar(AD, QStringLiteral("1"));
    });
    // The edited entry keeps its place at the top.
    EXPECT_EQ(Mostradas(), (QStringList{"1 MARIA DA SILVA SANTOS", "4 ANA PAULA DOS REIS", "77 "}));

    MarcarEntradas({QStringLiteral("77")});
    BotaoDaLista("BotaoRemover")->click();
    EXPECT_EQ(Codigos(), QStringLiteral("1 4"));
    EXPECT_EQ(Mostradas(), (QStringList{"1 MARIA DA SILVA SANTOS", "4 ANA PAULA DOS REIS"}));
}

TEST_F(SuspenderCobrancasTest, PopupMenuChecksAndUnchecksEveryRowAndEscCloses)
{
    Adicionar({QStringLiteral("4"), QStringLiteral("6")});
    // MarcarTodos1 checks every row and MarcarTodos2 unchecks every row.
    janela.MarcarTodos1->trigger();
    for (int i = 0; i < Entradas()->topLevelItemCount(); ++i)
        EXPECT_EQ(Entradas()->topLevelItem(i)->checkState(0), Qt::Checked);
    janela.MarcarTodos2->trigger();
    for (int i = 0; i < Entradas()->topLevelItemCount(); ++i)
        EXPECT_EQ(Entradas()->topLevelItem(i)->checkState(0), Qt::Unchecked);
    // The popup menu holds exactly these two actions.
    EXPECT_EQ(janela.PopupMenu->actions().size(), 2);

    // Esc on the list closes the window.
    QTest::keyClick(Entradas(), Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
}

// A customer put on the list through these windows is neither listed, nor
// found by the search, nor queued from a row listed before; removed again,
// it is offered again.
TEST_F(SuspenderCobrancasTest, ListedCustomerIsRefusedByTheCollectionEndToEnd)
{
    IncluirTodos(-30, 60);
    // Document 6001 must be offered before customer 6 is listed, so its absence later can only
    // come from the list.
    ASSERT_TRUE(Documentos().contains(QStringLiteral("6001")));
    Adicionar({QStringLiteral("6")});

    // Both rows were listed before customer 6 was added; only customer 3 gets queued, in both
    // message tables.
    Marcar({QStringLiteral("6001"), QStringLiteral("3001")});
    Botao("BotaoFazerCobranca")->click();
    EXPECT_EQ(db.Valor(QStringLiteral("select list(codcli) from mensagens_zap")), QStringLiteral("3"));
    EXPECT_EQ(db.Valor(QStringLiteral("select list(codcli) from mensagens_email")), QStringLiteral("3"));

    IncluirTodos(-30, 60);
    EXPECT_FALSE(Documentos().contains(QStringLiteral("6001")));
    // The customer search window, built on the collection screen.
    TfrmTelaAdicionarClientes busca(tela);
    Filho<QLineEdit>(busca, "Buscar").setText(QStringLiteral("CARLOS"));
    // The search runs when Return is released, so a release alone triggers it.
    QTest::keyRelease(&Filho<QLineEdit>(busca, "Buscar"), Qt::Key_Return);
    EXPECT_EQ(Filho<QTreeWidget>(busca, "ListaClientes").topLevelItemCount(), 0);

    MarcarEntradas({QStringLiteral("6")});
    BotaoDaLista("BotaoRemover")->click();
    // The same search, run again after customer 6 is removed from the list, finds CARLOS once
    // more.
    QTest::keyRelease(&Filho<QLineEdit>(busca, "Buscar"), Qt::Key_Return);
    EXPECT_EQ(Filho<QTreeWidget>(busca, "ListaClientes").topLevelItemCount(), 1);
    IncluirTodos(-30, 60);
    EXPECT_TRUE(Documentos().contains(QStringLiteral("6001")));
}
