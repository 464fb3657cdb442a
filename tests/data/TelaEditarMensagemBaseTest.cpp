/*
 * Drives the dialog that edits one stored base text, named by a table (GTabela) and a column
 * (GTipoDaCobranca). Both are set before show, and the text is on screen when Abrir returns. Each
 * editor gets a TEnvioDoCanal of three callbacks: whether the channel is sending, stop and start.
 * When the channel is sending, a good save stops it and waits with the text read-only on the
 * Esperar timer, then starts it again and accepts. Lines are shown joined by LF and stored each
 * ending in CR LF. TDialogosRoteirizados records message boxes instead of showing them. The
 * fixture sets the global dtmUtils for the test's run.
 */
#include "data/TelaEditarMensagemBase.h"
#include "data/dmUtils.h"
#include "support/BancoDeTeste.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"
#include "support/ImpressaoQt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The editor's widgets, found by their object names.
struct TCampos {
    // Looks up both widgets by object name on each construction, so a TCampos built from the
    // window stays in step with the current editor.
    explicit TCampos(const QObject& AJanela)
        : MensagemBase(&Filho<QPlainTextEdit>(AJanela, "MensagemBase")),
          BotaoSalvarAlteracoes(&Filho<QPushButton>(AJanela, "BotaoSalvarAlteracoes"))
    {
    }
    QPlainTextEdit* MensagemBase;
    QPushButton* BotaoSalvarAlteracoes;
};

// Every text the panels' menus open: the table and the column.
struct TTextoBase {
    const char* tabela;
    const char* coluna;
};
// One entry for each text a menu opens. The single-charge columns leave the todas_de_uma_vez
// column of their tables free to prove untouched.
const TTextoBase kTextos[] = {
    {"mensagem_base_zap", "uma_por_vez"},
    {"mensagem_base_promissoria_zap", "mensagem"},
    {"mensagem_pesquisa", "pesquisa"},
    {"mensagem_base_email", "uma_por_vez"},
    {"mensagem_base_promissoria_email", "mensagem"},
};

// The editors opened here belong to a channel that is not sending: a save
// must never reach for the send.
TEnvioDoCanal CanalParado()
{
    // The callbacks are whether the channel is sending, stop and start. Since the first returns
    // false, a save that calls the other two makes the test fail.
    return {[] { return false; }, [] { ADD_FAILURE() << "send stopped"; }, [] { ADD_FAILURE() << "send started"; }};
}

class TelaEditarMensagemBaseTest : public ::testing::Test {
protected:
    // The editor reaches the data through the global dtmUtils, so it points at this fixture's
    // instance only while the test runs.
    void SetUp() override { dtmUtils = &utils; }
    void TearDown() override { dtmUtils = nullptr; }

    // AEnvio moves into the editor. The table and column are set before show.
    std::unique_ptr<TfrmTelaEditarMensagemBase> Abrir(const TTextoBase& ATexto, TEnvioDoCanal AEnvio = CanalParado())
    {
        auto tela = std::make_unique<TfrmTelaEditarMensagemBase>(std::move(AEnvio));
        tela->GTipoDaCobranca = ATexto.coluna;
        tela->GTabela = ATexto.tabela;
        tela->show();
        return tela;
    }

    QString Guardado(const TTextoBase& ATexto)
    {
        return db.Valor(QStringLiteral("select %1 from %2").arg(ATexto.coluna, ATexto.tabela));
    }
    // AValor is placed between single quotes unescaped, so it must hold no single quote.
    void Guardar(const TTextoBase& ATexto, const QString& AValor)
    {
        db.Executar(QStringLiteral("update %1 set %2 = '%3'").arg(ATexto.tabela, ATexto.coluna, AValor));
    }

    // Only the press is sent, with no release, and sendEvent delivers it at once to the widget it
    // targets.
    static void Tecla(QWidget* AAlvo, int ATecla, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QKeyEvent aperto(QEvent::KeyPress, ATecla, AMods);
        QApplication::sendEvent(AAlvo, &aperto);
    }

    TBancoDeTeste db;
    TdtmUtils utils;
    TDialogosRoteirizados dialogos;
};

TEST_F(TelaEditarMensagemBaseTest, LoadsEditsAndSavesEachTextOfTheMenus)
{
    // Placeholders of every kind, quotes, accents and a no-break space go in
    // and come back exactly; each line is stored followed by CR LF.
    const QString novo = QStringLiteral("Olá {nome_do_cliente}, d'Ávila \"ação\"\u00A0'' ok\n"
                                        "Vence em {data_de_vencimento}: {linha_digitavel} {cobranca_do_sistema}\n"
                                        "\n"
                                        "Fim '");
    // Each LF becomes CR LF, and one more CR LF closes the last line: "Fim '" is stored as "Fim
    // '\r\n".
    const QString guardado = QString(novo).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    const QString todasZap = db.Valor("select todas_de_uma_vez from mensagem_base_zap");
    const QString todasEmail = db.Valor("select todas_de_uma_vez from mensagem_base_email");
    for (const TTextoBase& texto : kTextos) {
        SCOPED_TRACE(std::string(texto.tabela) + "." + texto.coluna);
        const QString antes = Guardado(texto);
        // A stored text must exist, or the load check below would pass on an empty editor.
        ASSERT_FALSE(antes.isEmpty());

        auto tela = Abrir(texto);
        EXPECT_EQ(tela->windowTitle(), "Editando Mensagem Base...");
        EXPECT_EQ(TCampos(*tela).MensagemBase->toPlainText(),
                  TfrmTelaEditarMensagemBase::LinhasDoTexto(antes).join(QLatin1Char('\n')));
        // The caret stands after the last character.
        EXPECT_EQ(TCampos(*tela).MensagemBase->textCursor().position(),
                  TCampos(*tela).MensagemBase->toPlainText().size());

        TCampos(*tela).MensagemBase->setPlainText(novo);
        TCampos(*tela).BotaoSalvarAlteracoes->click();

        EXPECT_FALSE(tela->isVisible());
        EXPECT_EQ(tela->result(), QDialog::Accepted);
        EXPECT_EQ(Guardado(texto), guardado);
        // A save updates the single row in place and never inserts a second one.
        EXPECT_EQ(db.Valor(QStringLiteral("select count(*) from %1").arg(texto.tabela)), "1");
        EXPECT_TRUE(dialogos.Textos().isEmpty());
    }
    // The "uma_por_vez" saves left the other column of their tables alone.
    EXPECT_EQ(db.Valor("select todas_de_uma_vez from mensagem_base_zap"), todasZap);
    EXPECT_EQ(db.Valor("select todas_de_uma_vez from mensagem_base_email"), todasEmail);
}

TEST_F(TelaEditarMensagemBaseTest, TheSavedTextIsWhatTheSendFillsIn)
{
    const TTextoBase boletoZap{"mensagem_base_zap", "uma_por_vez"};
    auto tela = Abrir(boletoZap);
    TCampos(*tela).MensagemBase->setPlainText(
        QStringLiteral("Oi {nome_do_cliente}!\nVence {data_de_vencimento}: {linha_digitavel}"));
    TCampos(*tela).BotaoSalvarAlteracoes->click();

    db.Executar("insert into mensagens_zap (codcli, cobranca, enviado, tipo_da_cobranca, n_documento) "
                "values (1, '20/05/2031', 'False', 'uma_por_vez', '1001')");
    const QString id = db.Valor("select max(id) from mensagens_zap");
    // The text saved in the editor feeds the send directly, so the stored trailing CR LF is still
    // there at the end of the filled-in message.
    EXPECT_EQ(utils.PegarMensagemDeCobranca(id, "123", "mensagens_zap", "mensagem_base_zap", {}, "ANA D'ARC SOUZA"),
              "Oi ANA D'ARC!\r\nVence 20/05/2031: 123\r\n");
}

TEST_F(TelaEditarMensagemBaseTest, LoadingAndSavingWithoutChangingAnythingIsStable)
{
    const TTextoBase pesquisa{"mensagem_pesquisa", "pesquisa"};
    struct TCaso {
        const char* guardado;
        const char* mostrado;
        const char* regravado;
    };
    // A run of "a\r\n\r\nb\r\n\r\n" is shown as "a\n\nb\n": the final break goes and an inner
    // blank line stays. Lone LF or CR also split lines. An empty text stays empty with no CR LF
    // added.
    const TCaso casos[] = {
        {"a\r\nb\r\n", "a\nb", "a\r\nb\r\n"},
        {"a\r\n\r\nb\r\n\r\n", "a\n\nb\n", "a\r\n\r\nb\r\n\r\n"},
        {"a\nb\rc", "a\nb\nc", "a\r\nb\r\nc\r\n"},
        {"só uma linha", "só uma linha", "só uma linha\r\n"},
        {"", "", ""},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.guardado);
        Guardar(pesquisa, caso.guardado);
        // Opening and saving twice must give the same result, so the load and save round trip
        // settles after one pass.
        for (int vez = 0; vez < 2; ++vez) {
            auto tela = Abrir(pesquisa);
            EXPECT_EQ(TCampos(*tela).MensagemBase->toPlainText(), caso.mostrado);
            TCampos(*tela).BotaoSalvarAlteracoes->click();
            EXPECT_EQ(Guardado(pesquisa), caso.regravado);
        }
    }
}

TEST_F(TelaEditarMensagemBaseTest, ActivatingAgainDoesNotDiscardWhatWasTyped)
{
    const TTextoBase promissoria{"mensagem_base_promissoria_email", "mensagem"};
    auto tela = Abrir(promissoria);
    // The editor is made active before typing, so the activation that comes later is a second one.
    tela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    TCampos(*tela).MensagemBase->setPlainText("digitado e ainda não gravado");
    // Meanwhile the stored text changes.
    Guardar(promissoria, "outro texto");

    // Another window takes the focus (a message box of a running send, say)
    // and the editor is activated again.
    QWidget outra;
    outra.show();
    outra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
    tela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));

    // Being activated again does not reload the text, so the unsaved typing survives the change
    // stored underneath it.
    EXPECT_EQ(TCampos(*tela).MensagemBase->toPlainText(), "digitado e ainda não gravado");
    TCampos(*tela).BotaoSalvarAlteracoes->click();
    EXPECT_EQ(Guardado(promissoria), "digitado e ainda não gravado\r\n");
}

TEST_F(TelaEditarMensagemBaseTest, EscClosesWithoutSavingCtrlSSaves)
{
    const TTextoBase boletoEmail{"mensagem_base_email", "uma_por_vez"};
    const QString antes = Guardado(boletoEmail);

    auto tela = Abrir(boletoEmail);
    TCampos(*tela).MensagemBase->setPlainText("descartado");
    // S alone is typed, Ctrl with another key does nothing here.
    Tecla(TCampos(*tela).MensagemBase, Qt::Key_S);
    // Neither S alone nor Ctrl with another key may close or save the editor.
    Tecla(TCampos(*tela).MensagemBase, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(tela->isVisible());
    Tecla(TCampos(*tela).MensagemBase, Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(tela->result(), QDialog::Rejected);
    EXPECT_EQ(Guardado(boletoEmail), antes);

    tela = Abrir(boletoEmail);
    TCampos(*tela).MensagemBase->setPlainText("MSG1=gravado com Ctrl+S");
    // Ctrl+S does what the save button does: it stores the text with CR LF and accepts.
    Tecla(TCampos(*tela).MensagemBase, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(tela->result(), QDialog::Accepted);
    EXPECT_EQ(Guardado(boletoEmail), "MSG1=gravado com Ctrl+S\r\n");
}

TEST_F(TelaEditarMensagemBaseTest, DuringTheSecondOfWaitingNothingMoreIsTypedOrSaved)
{
    const TTextoBase pesquisa{"mensagem_pesquisa", "pesquisa"};
    int paradas = 0, partidas = 0;
    auto tela = Abrir(pesquisa, {[] { return true; }, [&] { ++paradas; }, [&] { ++partidas; }});
    TCampos(*tela).MensagemBase->setPlainText("primeira");
    TCampos(*tela).BotaoSalvarAlteracoes->click();
    // A channel that is sending makes the save stop it and start the Esperar timer, and the text
    // is read-only until the timer ends.
    ASSERT_TRUE(tela->Esperar->isActive());
    EXPECT_TRUE(TCampos(*tela).MensagemBase->isReadOnly());

    // A second save in that second is refused: the restart stays pending.
    db.Executar("update mensagem_pesquisa set pesquisa = 'mudada por fora'");
    Tecla(TCampos(*tela).MensagemBase, Qt::Key_S, Qt::ControlModifier);
    // The second Ctrl+S writes nothing and does not call stop again.
    EXPECT_EQ(Guardado(pesquisa), "mudada por fora");
    EXPECT_EQ(paradas, 1);
    EXPECT_TRUE(tela->isVisible());

    // Waits up to three seconds for the timer to close the editor. By then start has run exactly
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tela->isVisible(); }, 3000));
    EXPECT_EQ(partidas, 1);
    EXPECT_EQ(tela->result(), QDialog::Accepted);
}

TEST_F(TelaEditarMensagemBaseTest, FailedSaveKeepsNothingNotEvenForTheSend)
{
    const TTextoBase boletoZap{"mensagem_base_zap", "uma_por_vez"};
    const QString antes = Guardado(boletoZap);
    int paradas = 0;
    auto tela = Abrir(boletoZap, {[] { return true; }, [&] { ++paradas; }, [] { ADD_FAILURE() << "send started"; }});

    // Longer than the column holds: the database refuses the update.
    TCampos(*tela).MensagemBase->setPlainText(QString(5000, QLatin1Char('x')));
    // The column cannot hold 5000 characters, so the update fails.
    TCampos(*tela).BotaoSalvarAlteracoes->click();

    ASSERT_EQ(dialogos.Caixas().size(), 1);
    EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
    EXPECT_TRUE(tela->isVisible());
    EXPECT_FALSE(tela->Esperar->isActive());
    // The stop callback never ran, so a refused update leaves a sending channel alone and no wait
    // starts.
    EXPECT_EQ(paradas, 0);
    EXPECT_EQ(Guardado(boletoZap), antes);
}

// WIN1252 is what the database stores: a character it lacks would come back
// as '?', so the save is refused and names it, and the send goes on.
TEST_F(TelaEditarMensagemBaseTest, ATextTheDatabaseCannotHoldIsRefusedNamingTheCharacters)
{
    const TTextoBase boletoZap{"mensagem_base_zap", "uma_por_vez"};
    struct TCaso {
        const char* descricao;
        QString digitado;
        QString caixa; // empty: saved as typed
    };
    // Each distinct character the database cannot hold is named once, in order of first
    // appearance: the emoji typed twice shows once, before "Ж". One character takes the singular
    // wording and several take the plural.
    const TCaso casos[] = {
        {"a check mark beside a euro sign", QStringLiteral("Marca ✓ e euro €"),
         QStringLiteral("A mensagem não foi salva: o banco de dados não guarda o caractere \"✓\". Troque-o ou "
                        "apague-o e tente novamente.")},
        {"an emoji twice and a Cyrillic letter", QStringLiteral("Oi 😀\nЖ e 😀 de novo"),
         QStringLiteral("A mensagem não foi salva: o banco de dados não guarda os caracteres \"😀\", \"Ж\". "
                        "Troque-os ou apague-os e tente novamente.")},
        {"every WIN1252 letter and sign, a question mark among them",
         QStringLiteral("Pode? € ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ ¡ ç ÿ"), QString()},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        dialogos.Limpar();
        const QString antes = Guardado(boletoZap);
        int paradas = 0;
        auto tela = Abrir(boletoZap,
                          {[] { return true; }, [&] { ++paradas; }, [] { ADD_FAILURE() << "send started"; }});
        TCampos(*tela).MensagemBase->setPlainText(caso.digitado);
        TCampos(*tela).BotaoSalvarAlteracoes->click();

        // An empty box text marks the case saved as typed, which also runs stop once.
        if (caso.caixa.isEmpty()) {
            EXPECT_TRUE(dialogos.Caixas().isEmpty());
            EXPECT_EQ(Guardado(boletoZap), caso.digitado + QStringLiteral("\r\n"));
            EXPECT_EQ(paradas, 1);
            continue;
        }
        ASSERT_EQ(dialogos.Caixas().size(), 1);
        EXPECT_EQ(dialogos.Caixas()[0].tipo, TDialogosRoteirizados::TTipo::Erro);
        EXPECT_EQ(dialogos.Caixas()[0].texto, caso.caixa);
        EXPECT_TRUE(tela->isVisible());
        // The editor stays open with the typed text, so it can be put right and saved again.
        EXPECT_EQ(TCampos(*tela).MensagemBase->toPlainText(), caso.digitado) << "what was typed stays to be put right";
        EXPECT_EQ(paradas, 0);
        EXPECT_EQ(Guardado(boletoZap), antes);
    }
}

// The opener names the table and the column; one that is no plain name
// reaches no statement: the editor says so and no text changes.
TEST_F(TelaEditarMensagemBaseTest, ATableOrColumnThatIsNoNameChangesNoText)
{
    // Joins all four base texts of both tables, so a change to any of them changes this value.
    const QString textos = "select z.uma_por_vez || '|' || z.todas_de_uma_vez || '|' || e.uma_por_vez || '|' || "
                           "e.todas_de_uma_vez from mensagem_base_zap z cross join mensagem_base_email e";
    struct TCaso {
        TTextoBase aberto;
        const char* recusado;
    };
    const TCaso casos[] = {
        {{"mensagem_base_zap", "todas_de_uma_vez = 'trocado', uma_por_vez"},
         "todas_de_uma_vez = 'trocado', uma_por_vez"},
        {{"mensagem_base_zap z", "uma_por_vez"}, "mensagem_base_zap z"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.recusado);
        dialogos.Limpar();
        const QString antes = db.Valor(textos);
        auto tela = Abrir(caso.aberto);
        TCampos(*tela).MensagemBase->setPlainText("novo");
        TCampos(*tela).BotaoSalvarAlteracoes->click();

        const QString recusa = QStringLiteral("Nome de tabela ou coluna inválido: \"%1\"").arg(caso.recusado);
        // The bad name is reported once on opening and once on saving, each time as an error box.
        EXPECT_EQ(dialogos.Textos(), (QStringList{recusa, recusa})) << "on opening and on saving";
        for (const TDialogosRoteirizados::TCaixa& caixa : dialogos.Caixas())
            EXPECT_EQ(caixa.tipo, TDialogosRoteirizados::TTipo::Erro);
        EXPECT_TRUE(tela->isVisible());
        EXPECT_EQ(db.Valor(textos), antes);
    }
}

TEST_F(TelaEditarMensagemBaseTest, TableWithoutItsRowShowsEmptyAndSavesNothing)
{
    const TTextoBase pesquisa{"mensagem_pesquisa", "pesquisa"};
    db.Executar("delete from mensagem_pesquisa");
    auto tela = Abrir(pesquisa);
    EXPECT_EQ(TCampos(*tela).MensagemBase->toPlainText(), "");
    TCampos(*tela).MensagemBase->setPlainText("sem linha");
    TCampos(*tela).BotaoSalvarAlteracoes->click();

    EXPECT_FALSE(tela->isVisible());
    EXPECT_TRUE(dialogos.Textos().isEmpty());
    // With no row in the table, the save closes the editor, shows no box, and inserts no row.
    EXPECT_EQ(db.Valor("select count(*) from mensagem_pesquisa"), "0");
}

} // namespace
