/*
 * Tests the partial collection screen through its buttons, keys and menu actions, and checks the
 * rows of its list and the message boxes captured by the fixture. The add-all tests cover the
 * choice of titles for a period: the status, a customer's situation, nao_cobrar, the CPF_CNPJ.txt
 * list file and how rows are ordered. The date-edit tests cover filling in today, the red text,
 * the "Data Inválida" balloon and where focus moves. The later tests cover the removal messages,
 * ticking through the menu and the Escape key, which calls MostrarInicio.
 */
#include "TelaCobranca.h"

#include "collection/BalaoDeDica.h"
#include "collection/TitulosDoPeriodo.h"
#include "data/TelaConexao.h"
#include "platform/Caminhos.h"
#include "platform/TextoSql.h"
#include "support/ImpressaoQt.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QMenu>

namespace {

// The text expected when Enter in the end edit finds a start later than the end; the line break is
// \r\n.
const QString kInicioMaiorQueFim = QStringLiteral(
    "A data de início é maior que a data de término.\r\nCorrija e tente novamente.");

// The screen marks an invalid date through the edit's palette text colour, so the tests compare
// this colour with red or black.
QColor CorDoTexto(const QLineEdit* AEdit)
{
    return AEdit->palette().color(QPalette::Text);
}

} // namespace

// --- add-all over the fixture --------------------------------------------------

TEST_F(TelaCobrancaTest, AddAllListsOpenTitlesOfActiveCustomersByName)
{
    // The widest period in use, from thirty days back to sixty days ahead.
    IncluirTodos(-30, 60);
    // 4002 is paid, 5001 belongs to an inactive customer; Carlos has no
    // CPF/CNPJ and still passes without a list file.
    EXPECT_EQ(Coluna(1), (QStringList{"ANA PAULA DOS REIS", "CARLOS O'NEIL", "JOÃO D'ÁVILA CONCEIÇÃO",
                                      "MARIA DA SILVA SANTOS", "MARIA DA SILVA SANTOS", "PEDRO SEM CONTATO"}));
    // The two MARIA rows tie on name, so their order is up to the engine; only the first three
    // documents are checked in order, and the whole set is checked without order.
    const QStringList documentos = Documentos();
    EXPECT_EQ(documentos.mid(0, 3), (QStringList{"4001", "6001", "2001"}));
    EXPECT_EQ(QSet<QString>(documentos.begin(), documentos.end()),
              (QSet<QString>{"4001", "6001", "2001", "1001", "1002", "3001"}));

    QTreeWidgetItem* joao = Linha(QStringLiteral("2001"));
    // Column 0 holds the customer code, 3 the phones and 4 the e-mails; more than one value is
    // joined with ';'.
    EXPECT_EQ(joao->text(0), QStringLiteral("2"));
    EXPECT_EQ(joao->text(3), QStringLiteral("62999998888"));
    EXPECT_EQ(joao->text(4), QStringLiteral("joao@example.com;financeiro@example.com"));
    EXPECT_EQ(Linha(QStringLiteral("6001"))->text(3), QStringLiteral("6295554444;62 95554444"));
    EXPECT_EQ(Linha(QStringLiteral("3001"))->text(3), QStringLiteral("123"));
    // Add-all leaves every row unticked.
    for (int i = 0; i < Lista()->topLevelItemCount(); ++i)
        EXPECT_EQ(Lista()->topLevelItem(i)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
}

TEST_F(TelaCobrancaTest, EmptyListShowsEveryHeaderWhole)
{
    // Checked on the empty list, before any add-all, so that no header caption is cut short.
    const QHeaderView* cabecalho = Lista()->header();
    for (int c = 0; c < cabecalho->count(); ++c)
        EXPECT_GE(cabecalho->sectionSize(c), cabecalho->sectionSizeHint(c))
            << Lista()->headerItem()->text(c).toStdString();
}

TEST_F(TelaCobrancaTest, ControlCharactersInNamesAreShownAsBlanks)
{
    db.Executar(
        QStringLiteral("update np set nomcli = 'PEDRO' || ascii_char(10) || 'SEM' || ascii_char(7) || 'CONTATO' "
                       "where numero = '3001'"));
    // A period of day 3 alone brings only title 3001, so the list holds just the edited name.
    IncluirTodos(3, 3);
    EXPECT_EQ(Coluna(1), QStringList{"PEDRO SEM CONTATO"});
}

TEST_F(TelaCobrancaTest, AddAllKeepsOnlyThePeriod)
{
    IncluirTodos(1, 3);
    EXPECT_EQ(Documentos(), (QStringList{"4001", "6001", "3001"}));
    // Unlike Enter in the end edit, the button with start after end clears the rows left by the
    // earlier call and shows no message.
    IncluirTodos(3, 1); // start after end: nothing, and no message
    EXPECT_EQ(Lista()->topLevelItemCount(), 0);
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
}

TEST_F(TelaCobrancaTest, AddAllWithEmptyEditsTakesToday)
{
    // With both edits empty the button writes today into them and lists the titles due today; here
    // that is only 1002.
    Botao("BotaoAddAllClients")->click();
    EXPECT_EQ(Vencimento1()->text(), Dia(0));
    EXPECT_EQ(Vencimento2()->text(), Dia(0));
    EXPECT_EQ(Documentos(), QStringList{"1002"});
}

TEST_F(TelaCobrancaTest, ListFileRestrictsCustomersWhateverItsLength)
{
    // The entries have surrounding blanks or contain a quote. The expected result shows that the
    // quote-and-SQL entry admits no extra customer.
    const QList<QByteArray> listados = {"111.222.333-44", " 123.456.789-09 ", "x') or 1=1 --"};
    // The same entries among thousands that match nobody, one of them at the
    // start of the second 1,500 and one last of 10,000.
    QList<QByteArray> longa;
    // Each filler entry has the form "000.NNN.000-MM"; for example, i = 7 gives "000.007.000-07"
    // and i = 1234 gives "000.1234.000-34", because 3 is only a minimum width.
    for (int i = 0; i < 10000; ++i)
        longa << QStringLiteral("000.%1.000-%2")
                     .arg(i, 3, 10, QLatin1Char('0'))
                     .arg(i % 100, 2, 10, QLatin1Char('0'))
                     .toLatin1();
    longa[0] = listados[0];
    longa[1500] = listados[1];
    longa[9999] = listados[2];
    // A quote in the middle of the long list must not disturb the listing or raise a message.
    longa[4000] = "a'b";
    // The first pass uses the three entries alone and the second uses the 10,000 lines; both must
    // give the same three rows.
    for (const QList<QByteArray>& linhas : {listados, longa}) {
        // Failures are tagged with 3 or 10000, showing which pass failed.
        SCOPED_TRACE(linhas.size());
        QFile f(CaminhoNaPastaDoExecutavel(QStringLiteral("CPF_CNPJ.txt")));
        // Truncate makes each pass replace the file, so the second pass does not keep the first
        // one's lines.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The UTF-8 byte order mark comes first and every line ends in \r\n, including the last.
        f.write("\xEF\xBB\xBF" + linhas.join("\r\n") + "\r\n");
        f.close();
        IncluirTodos(-30, 60);
        EXPECT_EQ(Coluna(1), (QStringList{"MARIA DA SILVA SANTOS", "MARIA DA SILVA SANTOS", "PEDRO SEM CONTATO"}));
        // On failure, the texts of any captured boxes are printed.
        EXPECT_TRUE(dialogos.Caixas().isEmpty()) << dialogos.Textos().join('\n').toStdString();
    }
}

// Customers whose CPF/CNPJ differs from the list's entries in form: the
// listing keeps those the engine kept when the entries were an IN list of its
// statement, in name order. Where names tie, the engine's order of those rows
// is its own; with the list they come as the listing without it has them.
TEST_F(TelaCobrancaTest, ListFileAdmitsWhomTheStatementsInListAdmitted)
{
    const QByteArray entradas = "111.111.111-11\r\nABC\r\n   \r\nA\xE2\x9C\x93\r\n\xC3\x87\xE2\x82\xAC\r\n"
                                "x'y\r\n\xC2\x81\r\n123.456.789-09\r\n";
    // The CPF/CNPJ as SQL: trailing and leading blanks, no punctuation,
    // another case, empty, NULL, blanks alone, what WIN1252 lacks, the byte
    // WIN1252 leaves undefined, a quote.
    const QStringList cpfs = {"'111.111.111-11'",
                              "'111.111.111-11   '",
                              "' 111.111.111-11'",
                              "'11111111111'",
                              "'abc'",
                              "''",
                              "null",
                              "'   '",
                              "'A?'",
                              "'Ç€'",
                              "'x''y'",
                              "ascii_char(129)",
                              "'?'"};
    // Thirteen customers with ids 100 to 112, one per CPF/CNPJ form. The names rotate through
    // TESTE A, B and C (for example, i = 4 gives 'A' + 1, which is B), so many rows tie on name.
    for (int i = 0; i < cpfs.size(); ++i) {
        const QString nome = QStringLiteral("TESTE %1").arg(QChar(u'A' + i % 3));
        db.Executar(QStringLiteral("insert into clientes (id, nomcli, telcel, email, cpf_cnpj, situacao) "
                                   "values (%1, '%2', '62911112222', 'x@example.com', %3, '1')")
                        .arg(100 + i)
                        .arg(nome, cpfs[i]));
        // Each customer gets two open titles due tomorrow, T<id>-1 and T<id>-2, which fall inside
        // the period used below.
        for (int documento : {1, 2})
            NovoTitulo(QStringLiteral("T%1-%2").arg(100 + i).arg(documento), 100 + i, nome, 1, 1);
    }
    // Each row becomes "code|name|document", for example "100|TESTE A|T100-1", so that both
    // listings can be compared as strings.
    const auto listados = [&] {
        QStringList linhas;
        for (int i = 0; i < Lista()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = Lista()->topLevelItem(i);
            linhas << QStringList{item->text(0), item->text(1), item->text(2)}.join(QLatin1Char('|'));
        }
        return linhas;
    };
    IncluirTodos(-30, 60);
    // The reference listing, taken before the list file is written.
    const QStringList semLista = listados();

    QFile f(CaminhoNaPastaDoExecutavel(QStringLiteral("CPF_CNPJ.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(entradas);
    f.close();
    QStringList emIn;
    // This builds the IN list the way the entries would have appeared in a statement. Lines are
    // split on \r\n, empty lines are dropped, and each entry is trimmed and quoted, so the line of
    // blanks becomes ''.
    for (const QString& entrada : QString::fromUtf8(entradas).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        emIn << QuotedStr(entrada.trimmed());
    // The period is written as ISO dates, and the selection matches the listing's apart from the
    // IN clause on c.cpf_cnpj.
    const QString comIn = QStringLiteral(
                              "select np.codcli, min(np.nomcli) as nomcli, np.numero from np as np join clientes as c "
                              "on np.codcli = c.id where np.datvenc between '%1' and '%2' and np.status = 'A' "
                              "and c.cpf_cnpj in (%3) and c.id not in (select codcli from nao_cobrar) "
                              "and c.situacao in ('1') group by np.codcli, np.numero, c.telcel, c.telcel2, c.email "
                              "order by nomcli")
                              .arg(QDate::currentDate().addDays(-30).toString(Qt::ISODate),
                                   QDate::currentDate().addDays(60).toString(Qt::ISODate), emIn.join(QLatin1Char(',')));
    QStringList peloBanco;
    QStringList nomesPeloBanco;
    QSet<QString> admitidos;
    // Each result row is codcli, nomcli, numero. The customer codes collect the customers the
    // engine admitted.
    for (const QStringList& linha : db.Conexao().GetQueryResults(comIn)) {
        peloBanco << linha.join(QLatin1Char('|'));
        nomesPeloBanco << linha[1];
        admitidos.insert(linha[0]);
    }
    // Maria's two documents and eight customers' two.
    ASSERT_EQ(peloBanco.size(), 18);

    IncluirTodos(-30, 60);
    const QStringList comLista = listados();
    // The rows are compared as a set because tied names may come in a different order.
    EXPECT_EQ(QSet<QString>(comLista.begin(), comLista.end()), QSet<QString>(peloBanco.begin(), peloBanco.end()));
    // Only the name column has to follow the engine's order.
    EXPECT_EQ(Coluna(1), nomesPeloBanco);
    QStringList semListaAdmitidos;
    for (const QString& linha : semLista)
        if (admitidos.contains(linha.section(QLatin1Char('|'), 0, 0)))
            semListaAdmitidos << linha;
    // Filtering the reference listing by the admitted codes, in its own order, must give exactly
    // the listing with the file. This shows that the file only removes rows and never reorders
    // ties.
    EXPECT_EQ(comLista, semListaAdmitidos);
    EXPECT_TRUE(dialogos.Caixas().isEmpty()) << dialogos.Textos().join('\n').toStdString();
}

// The engine compares every entry of an IN list with every row: the list is
// applied to the rows read instead, and the statement stays the one without it.
TEST_F(TelaCobrancaTest, ListingStatementDoesNotGrowWithTheList)
{
    // The statement text for a period and a name, built before the list file exists.
    const QString semLista = SqlTitulosDoPeriodo(Dia(-30), Dia(60), QStringLiteral("MARIA"));
    QFile f(CaminhoNaPastaDoExecutavel(QStringLiteral("CPF_CNPJ.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < 10000; ++i)
        f.write(QByteArray::number(i) + "\r\n");
    // 10,000 numeric lines followed by one CPF entry make a file far longer than the statement
    // itself.
    f.write("123.456.789-09\r\n");
    f.close();
    const QString comLista = SqlTitulosDoPeriodo(Dia(-30), Dia(60), QStringLiteral("MARIA"));
    // On failure, the lengths of the two statements are printed instead of both full texts.
    EXPECT_TRUE(comLista == semLista) << "from " << semLista.size() << " to " << comLista.size() << " characters";
    IncluirTodos(-30, 60);
    // The listing still applies the file, with the 10,001 entries applied to the rows that were
    // read.
    EXPECT_EQ(Coluna(1), (QStringList{"MARIA DA SILVA SANTOS", "MARIA DA SILVA SANTOS"}));
}

TEST_F(TelaCobrancaTest, DoNotChargeCustomersAreLeftOut)
{
    // Customers 4 and 6 own titles 4001 and 6001, so the six rows of the full period drop to four.
    db.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (4)"));
    db.Executar(QStringLiteral("insert into nao_cobrar (codcli) values (6)"));
    IncluirTodos(-30, 60);
    EXPECT_FALSE(Documentos().contains(QStringLiteral("4001")));
    EXPECT_FALSE(Documentos().contains(QStringLiteral("6001")));
    EXPECT_EQ(Lista()->topLevelItemCount(), 4);
}

TEST_F(TelaCobrancaTest, SharedDocumentNumberShowsOnceForTheFirstName)
{
    // Customer 4, ANA PAULA, gets a second title numbered 1002.
    NovoTitulo(QStringLiteral("1002"), 4, QStringLiteral("ANA PAULA DOS REIS"), 1, 1);
    IncluirTodos(-30, 60);
    EXPECT_EQ(Documentos().count(QStringLiteral("1002")), 1);
    // ANA PAULA sorts before MARIA, so the single 1002 row carries code 4.
    EXPECT_EQ(Linha(QStringLiteral("1002"))->text(0), QStringLiteral("4"));
}

TEST_F(TelaCobrancaTest, AddAllReplacesEarlierRows)
{
    // AdicionarLinha takes six fields: code, name, document and three empty ones. The row comes
    // from outside any period.
    tela.AdicionarLinha({QStringLiteral("9"), QStringLiteral("DE OUTRA BUSCA"), QStringLiteral("9999"), {}, {}, {}});
    IncluirTodos(0, 0);
    EXPECT_EQ(Documentos(), QStringList{"1002"});
}

TEST_F(TelaCobrancaTest, AddAllWithAnImpossibleDateShowsTheErrorAndLeavesTheListEmpty)
{
    // A row already present shows that the list is emptied even when the date fails.
    tela.AdicionarLinha({QStringLiteral("9"), QStringLiteral("X"), QStringLiteral("9999"), {}, {}, {}});
    Vencimento1()->setText(QStringLiteral("31/02/2024"));
    Vencimento2()->setText(Dia(0));
    Botao("BotaoAddAllClients")->click();
    // The size is asserted first so that indexing [0] is always in range.
    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_TRUE(dialogos.Caixas()[0].texto.contains(QStringLiteral("31/02/2024")));
    EXPECT_EQ(Lista()->topLevelItemCount(), 0);
}

TEST_F(TelaCobrancaTest, AddAllPutsTheCursorOnTheFirstRow)
{
    IncluirTodos(-30, 60);
    EXPECT_TRUE(Lista()->hasFocus());
    ASSERT_EQ(Lista()->selectedItems().size(), 1);
    EXPECT_EQ(Lista()->selectedItems()[0], Lista()->topLevelItem(0));
    // Return on the current row toggles its tick: the first press ticks it and the second unticks
    // it.
    QTest::keyClick(Lista(), Qt::Key_Return);
    EXPECT_EQ(Lista()->topLevelItem(0)->checkState(0), Qt::Checked);
    QTest::keyClick(Lista(), Qt::Key_Return);
    EXPECT_EQ(Lista()->topLevelItem(0)->checkState(0), Qt::Unchecked);
}

// --- the date edits -------------------------------------------------------------

TEST_F(TelaCobrancaTest, EmptyStartBecomesTodayAndMovesOn)
{
    // Return and Down behave alike on an empty start edit: today is filled in, the text turns
    // black and focus moves to the end edit.
    for (Qt::Key tecla : {Qt::Key_Return, Qt::Key_Down}) {
        Vencimento1()->clear();
        Vencimento1()->setFocus();
        QTest::keyClick(Vencimento1(), tecla);
        EXPECT_EQ(Vencimento1()->text(), Dia(0));
        EXPECT_TRUE(Vencimento2()->hasFocus());
        EXPECT_EQ(CorDoTexto(Vencimento1()), QColor(Qt::black));
    }
}

TEST_F(TelaCobrancaTest, ImpossibleStartShowsTheBalloonAndKeepsTheFocus)
{
    Vencimento1()->setFocus();
    Vencimento1()->setText(QStringLiteral("31/02/2024"));
    QTest::keyClick(Vencimento1(), Qt::Key_Return);
    EXPECT_TRUE(Vencimento1()->hasFocus());
    EXPECT_EQ(CorDoTexto(Vencimento1()), QColor(Qt::red));
    EXPECT_TRUE(tela.PopupDataInvalida->isVisible());
    EXPECT_EQ(tela.PopupDataInvalida->text(), QStringLiteral("Data Inválida"));
    const QLineEdit* edit = Vencimento1();
    // The balloon's tip sits at the bottom centre of the edit, in global coordinates.
    EXPECT_EQ(tela.PopupDataInvalida->Ponta(), edit->mapToGlobal(QPoint(edit->width() / 2, edit->height())));
    // The balloon hides by itself; qWaitFor returns true as soon as it is hidden within 3000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tela.PopupDataInvalida->isVisible(); }, 3000));

    // Corrected, it turns black again and is written in full.
    Vencimento1()->setText(QStringLiteral("01/02/24"));
    QTest::keyClick(Vencimento1(), Qt::Key_Return);
    EXPECT_EQ(Vencimento1()->text(), QStringLiteral("01/02/2024"));
    EXPECT_EQ(CorDoTexto(Vencimento1()), QColor(Qt::black));
    EXPECT_TRUE(Vencimento2()->hasFocus());
}

TEST_F(TelaCobrancaTest, PartlyTypedDateIsInvalid)
{
    Vencimento2()->setFocus();
    // "12" is only part of a date, so it gets the same balloon and red text as an impossible date,
    // and no message box.
    Vencimento2()->setText(QStringLiteral("12"));
    QTest::keyClick(Vencimento2(), Qt::Key_Return);
    EXPECT_EQ(CorDoTexto(Vencimento2()), QColor(Qt::red));
    EXPECT_TRUE(tela.PopupDataInvalida->isVisible());
    EXPECT_TRUE(Vencimento2()->hasFocus());
    EXPECT_TRUE(dialogos.Caixas().isEmpty());
}

TEST_F(TelaCobrancaTest, EnterInTheEndEditChecksThePeriod)
{
    const struct {
        QString inicio;
        QString fim;
        bool aceito;
    } casos[] = {
        {Dia(0), Dia(5), true},  {Dia(3), Dia(3), true},     {Dia(0), QString(), true}, // an empty end is today
        {Dia(5), Dia(0), false}, {QString(), Dia(5), false}, // an empty start is not a date here
    };
    for (const auto& caso : casos) {
        // The captured boxes are cleared so that each case checks only its own message.
        dialogos.Limpar();
        Vencimento1()->setText(caso.inicio);
        Vencimento2()->setText(caso.fim);
        Vencimento2()->setFocus();
        QTest::keyClick(Vencimento2(), Qt::Key_Return);
        if (caso.aceito) {
            // An accepted period moves focus on to the name search edit.
            EXPECT_TRUE(FindClients()->hasFocus()) << caso.inicio.toStdString() << " " << caso.fim.toStdString();
            EXPECT_TRUE(dialogos.Caixas().isEmpty());
            EXPECT_EQ(Vencimento2()->text(), caso.fim.isEmpty() ? Dia(0) : caso.fim);
        } else {
            EXPECT_TRUE(Vencimento2()->hasFocus()) << caso.inicio.toStdString() << " " << caso.fim.toStdString();
            EXPECT_EQ(dialogos.Textos(), QStringList{kInicioMaiorQueFim});
        }
    }
}

TEST_F(TelaCobrancaTest, UpInTheEndEditGoesBackWhenItPasses)
{
    Vencimento2()->setFocus();
    // Up on an empty end edit fills in today and moves back to the start edit.
    QTest::keyClick(Vencimento2(), Qt::Key_Up);
    EXPECT_EQ(Vencimento2()->text(), Dia(0));
    EXPECT_TRUE(Vencimento1()->hasFocus());

    // An impossible end edit keeps the focus on Up and shows the balloon.
    Vencimento2()->setText(QStringLiteral("99/99/9999"));
    Vencimento2()->setFocus();
    QTest::keyClick(Vencimento2(), Qt::Key_Up);
    EXPECT_TRUE(Vencimento2()->hasFocus());
    EXPECT_TRUE(tela.PopupDataInvalida->isVisible());
}

TEST_F(TelaCobrancaTest, SearchButtonChecksThePeriodFirst)
{
    // With both edits empty, the search button fills in today for both and shows no message.
    Botao("BotaoAdicionarClientes")->click();
    EXPECT_EQ(Vencimento1()->text(), Dia(0));
    EXPECT_EQ(Vencimento2()->text(), Dia(0));
    EXPECT_TRUE(dialogos.Caixas().isEmpty());

    Periodo(5, 0);
    FindClients()->setFocus();
    // Return in the name edit checks the period, and its message text differs from the one shown
    // by Enter in the end edit.
    QTest::keyClick(FindClients(), Qt::Key_Return);
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral(
                                     "Existe uma inconsistência no período informado.\r\nCorrija e tente novamente.")});
}

TEST_F(TelaCobrancaTest, NameSearchIsUpperCase)
{
    FindClients()->setFocus();
    // Lower-case typing is shown in upper case.
    QTest::keyClicks(FindClients(), QStringLiteral("maria"));
    EXPECT_EQ(FindClients()->text(), QStringLiteral("MARIA"));
}

TEST_F(TelaCobrancaTest, FocusOnTheStartEditLeavesNoRowSelected)
{
    IncluirTodos(-30, 60);
    ASSERT_FALSE(Lista()->selectedItems().isEmpty());
    Vencimento1()->setFocus();
    // Moving focus to the start edit clears the row selection left by add-all.
    EXPECT_TRUE(Lista()->selectedItems().isEmpty());
}

// --- removing and ticking -------------------------------------------------------

TEST_F(TelaCobrancaTest, RemovalMessagesFollowTheListState)
{
    using TAcao = std::function<void()>;
    const TAcao botao = [&] { Botao("BotaoDeletarClientes")->click(); };
    const TAcao tecla = [&] { QTest::keyClick(Lista(), Qt::Key_Delete); };
    const TAcao menuMarcados = [&] { tela.ExcluirMarcados1->trigger(); };
    const TAcao menuTodos = [&] { tela.ExcluirTodos1->trigger(); };
    const struct {
        const char* nome;
        TAcao acao;
        // The rows are D0 to D4 at most. When ticking is asked for, D1 and D3 (the second and
        // fourth rows) are ticked, so three rows remain after removing the ticked ones.
        int linhas;           // rows in the list before the action
        bool marcar;          // tick the second and fourth rows
        const char* mensagem; // nullptr: none
        int restam;
    } casos[] = {
        {"button, empty", botao, 0, false, "Não há Clientes para Deletar.", 0},
        {"button, none ticked", botao, 5, false, "Nenhum Cliente foi selecionado para deleção.", 5},
        {"button, ticked", botao, 5, true, "Todos os Clientes marcados foram Deletados!", 3},
        {"Delete, none ticked", tecla, 5, false, "Nenhum Cliente foi selecionado para deleção.", 5},
        {"Delete, ticked", tecla, 5, true, "Todos os Clientes marcados foram Deletados!", 3},
        {"Excluir Marcados, empty", menuMarcados, 0, false, "Não há Clientes para Deletar.", 0},
        {"Excluir Marcados, none ticked", menuMarcados, 5, false, "Nenhum Cliente foi marcado para Deleção.", 5},
        {"Excluir Marcados, ticked", menuMarcados, 5, true, nullptr, 3},
        {"Excluir Todos, empty", menuTodos, 0, false, "Não há Clientes para Deletar.", 0},
        {"Excluir Todos", menuTodos, 5, true, "Todos os Clientes foram removidos!", 0},
    };
    for (const auto& caso : casos) {
        // The list is emptied directly and the boxes are cleared, so each case starts only from
        // its own rows.
        Lista()->clear();
        dialogos.Limpar();
        for (int i = 0; i < caso.linhas; ++i)
            tela.AdicionarLinha({QString::number(i), QStringLiteral("C"), QStringLiteral("D%1").arg(i), {}, {}, {}});
        if (caso.marcar)
            Marcar({QStringLiteral("D1"), QStringLiteral("D3")});
        caso.acao();
        // The case texts are read as UTF-8 because of their accented letters; nullptr expects no
        // box at all.
        EXPECT_EQ(dialogos.Textos(), caso.mensagem ? QStringList{QString::fromUtf8(caso.mensagem)} : QStringList())
            << caso.nome;
        EXPECT_EQ(Lista()->topLevelItemCount(), caso.restam) << caso.nome;
        if (caso.marcar && caso.restam == 3) {
            // The unticked rows stay in their original order.
            EXPECT_EQ(Documentos(), (QStringList{"D0", "D2", "D4"})) << caso.nome;
        }
    }
}

TEST_F(TelaCobrancaTest, MenuTicksAndUnticksEveryRow)
{
    IncluirTodos(-30, 60);
    tela.MarcarTodos1->trigger();
    for (int i = 0; i < Lista()->topLevelItemCount(); ++i)
        EXPECT_EQ(Lista()->topLevelItem(i)->checkState(0), Qt::Checked);
    tela.DesmarcarTodos1->trigger();
    for (int i = 0; i < Lista()->topLevelItemCount(); ++i)
        EXPECT_EQ(Lista()->topLevelItem(i)->checkState(0), Qt::Unchecked);
    // The menu holds exactly the four actions used in these tests.
    EXPECT_EQ(tela.Options->actions().size(), 4);
}

TEST_F(TelaCobrancaTest, EscapeFromAnyControlShowsTheHomeScreen)
{
    int vezes = 0;
    // MostrarInicio is replaced by a counter, so leaving the screen can be counted without showing
    // anything.
    tela.MostrarInicio = [&] { ++vezes; };
    for (QWidget* w :
         std::initializer_list<QWidget*>{Vencimento1(), FindClients(), Lista(), Botao("BotaoFazerCobranca")})
        QTest::keyClick(w, Qt::Key_Escape);
    // One call for each of the four widgets, including the list and a button.
    EXPECT_EQ(vezes, 4);
}

TEST_F(TelaCobrancaTest, EscapeClosesAnOpenMenuBeforeLeavingTheScreen)
{
    int vezes = 0;
    tela.MostrarInicio = [&] { ++vezes; };
    IncluirTodos(-30, 60);
    // The list's menu, opened as a right click opens it.
    QContextMenuEvent pedido(QContextMenuEvent::Mouse, QPoint(20, 10),
                             Lista()->viewport()->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(Lista()->viewport(), &pedido);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_EQ(menu, tela.Options);
    ASSERT_TRUE(menu->isVisible());

    // With the menu open the keyboard is the menu's.
    QTest::keyClick(menu, Qt::Key_Escape);
    // The first Escape goes to the open menu and closes it without calling MostrarInicio.
    EXPECT_FALSE(tela.Options->isVisible());
    EXPECT_EQ(vezes, 0);
    QTest::keyClick(Lista(), Qt::Key_Escape);
    // Only a second Escape, with the menu closed, leaves the screen.
    EXPECT_EQ(vezes, 1);
}
