/*
 * Tests of the actions the two message panels offer over their views: deleting ticked rows into
 * each status's deleted state, never marking a row deleted twice, leaving rows the send already
 * took, and doing thousands of rows in a few statements. They also cover previews of pending
 * messages, mark and unmark all in the current tab, focus and selection when a view takes the
 * focus again, closing, layout against the designed forms, and Enter in the seconds field.
 * PanelActionsTest builds on TPaineisDeTeste's panels, database and queue helper and scripts every
 * box, so each test reads what the operator would be told from dialogos. The views show only what
 * the last reload read, so rows written behind them appear only after Recarregar.
 */
#include "data/TelaConexao.h"
#include "dispatch/envio/LinhaEmEnvio.h"
#include "dispatch/paineis/PaineisAbertos.h"
#include "dispatch/paineis/PainelDeTeste.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"
#include "support/ImpressaoQt.h"
#include "ui_TelaPainelDeMensagensEmail.h"
#include "ui_TelaPainelDeMensagensWhatsapp.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Box texts are compared exactly, so any change to the program's wording must change these too.
const QString Deletadas = "As Mensagens marcadas foram deletadas!";
const QString Selecione = "Selecione os Clientes que deseja deletar com ☑.";

// Both panels at rest, with scripted boxes.
class PanelActionsTest : public TPaineisDeTeste {
public:
    void Recarregar()
    {
        Zap().updateTelaMensagensWhatsapp();
        Email().UpdateTelaMensagensEmail();
    }

    // The enviado column holds the row's state, e.g. "False" pending, "True" sent, or one of these
    // with "Deletado" appended.
    QString Status(const QString& ATabela, int AId) { return ColunaDaFila(db, ATabela, AId, "enviado"); }
    // The tab whose view shows id, and the view; none when no view does.
    static QTreeWidget* VistaQueMostra(QTabWidget* AAbas, const QString& AId)
    {
        // Tabs are walked in order, so a row listed in two views is found in the earlier tab.
        for (int a = 0; a < AAbas->count(); ++a) {
            auto* vista = AAbas->widget(a)->findChild<QTreeWidget*>();
            if (Legendas(vista).contains(AId))
                return vista;
        }
        return nullptr;
    }
    TDialogosRoteirizados dialogos;
};

// One starting status of a row, the status a delete must leave, and the view that shows the row
// afterwards.
struct TCasoDeExclusao {
    QString enviado;
    QString depois;
    QString vistaDepois; // empty: shown nowhere
};

} // namespace

TEST_F(PanelActionsTest, DeleteTurnsEachRowIntoItsDeletedStateAndView)
{
    // Only a pending "False" row becomes "Deletado" and moves to Excluídas. Every other status
    // gets "Deletado" appended and is shown in no view, e.g. "True" becomes "TrueDeletado" and
    // "Deletado" becomes "DeletadoDeletado".
    const QList<TCasoDeExclusao> comuns = {
        {"False", "Deletado", "ListaMensagensExcluidas"},
        {"True", "TrueDeletado", ""},
        {"Promissoria", "PromissoriaDeletado", ""},
        {"Data Invalida", "Data InvalidaDeletado", ""},
        {"Deletado", "DeletadoDeletado", ""},
    };
    struct TCanal {
        QString tabela;
        QString falha;
        TPainelDeMensagens* painel;
        QTabWidget* abas;
        std::function<void(int, const QString&)> fila;
    };
    const QList<TCanal> canais = {
        {"mensagens_zap", "Numero Invalido", &Zap(), &Filho<QTabWidget>(Zap(), "Abas"),
         [&](int AId, const QString& AEnviado) { fila.Zap(AId, 2, AEnviado); }},
        {"mensagens_email", "E-mail Invalido", &Email(), &Filho<QTabWidget>(Email(), "Abas"),
         [&](int AId, const QString& AEnviado) { fila.Email(AId, 2, AEnviado); }},
    };
    for (const TCanal& canal : canais) {
        QList<TCasoDeExclusao> casos = comuns;
        // Each channel adds its own invalid-address status, e.g. "Numero Invalido" becomes "Numero
        // InvalidoDeletado".
        casos.append({canal.falha, canal.falha + "Deletado", ""});
        for (int i = 0; i < casos.size(); ++i) {
            const TCasoDeExclusao& caso = casos[i];
            SCOPED_TRACE((canal.tabela + " " + caso.enviado).toStdString());
            // Each case starts from an empty table, so ids 1 to n are exactly this case's rows,
            // and the i-th case ticks id i+1.
            db.Executar("delete from " + canal.tabela);
            // A row of each status; only the one of this case is ticked.
            for (int j = 0; j < casos.size(); ++j)
                canal.fila(j + 1, casos[j].enviado);
            Recarregar();
            dialogos.Limpar();
            const QString id = QString::number(i + 1);
            // Looked up before ticking: every starting status must be shown in some view to be
            // deletable at all.
            QTreeWidget* vista = VistaQueMostra(canal.abas, id);
            ASSERT_NE(vista, nullptr);
            Marcar(canal.abas, vista, {id});

            canal.painel->BotaoDeletarMensagensClick();

            // Exactly one box, the confirmation, for a single ticked row of any status.
            EXPECT_EQ(dialogos.Textos(), QStringList{Deletadas});
            EXPECT_EQ(Status(canal.tabela, i + 1), caso.depois);
            QTreeWidget* agora = VistaQueMostra(canal.abas, id);
            EXPECT_EQ(agora ? agora->objectName() : QString(), caso.vistaDepois);
            if (agora) {
                // The row found through Legendas is the item whose image index is checked in its
                // new view.
                EXPECT_EQ(TPainelDeMensagens::IndiceDaImagem(agora->topLevelItem(Legendas(agora).indexOf(id))), 2);
            }
            // Only the ticked row changes; every other status stays as inserted.
            for (int j = 0; j < casos.size(); ++j) {
                if (j != i) {
                    EXPECT_EQ(Status(canal.tabela, j + 1), casos[j].enviado) << "row " << j + 1 << " untouched";
                }
            }
        }
    }
}

TEST_F(PanelActionsTest, ARowIsNeverGivenDeletadoTwice)
{
    // Customer 4 has two phones: message 1 reached both, message 2 only the
    // first, so each is shown once per phone.
    fila.Zap(1, 4, "True");
    // Both phones succeeded for message 1 but only the first for message 2, which is why the
    // finished view lists 1 twice.
    db.Executar("update mensagens_zap set status_telcel1 = 'Sucesso', status_telcel2 = 'Sucesso' where id = 1");
    fila.Zap(2, 4, "True");
    db.Executar("update mensagens_zap set status_telcel1 = 'Sucesso', status_telcel2 = 'Falha' where id = 2");
    Zap().updateTelaMensagensWhatsapp();
    QTreeWidget* finalizadas = &Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas");
    // Newest id first, with message 1 once per phone.
    ASSERT_EQ(Legendas(finalizadas), (QStringList{"2", "1", "1"}));
    // Ticking id 1 ticks both of its items, so a naive per-item delete would append twice.
    Marcar(&Filho<QTabWidget>(Zap(), "Abas"), finalizadas, {"1", "2"});

    Zap().BotaoDeletarMensagensClick();
    EXPECT_EQ(Status("mensagens_zap", 1), "TrueDeletado") << "both items of message 1 were ticked";
    EXPECT_EQ(Status("mensagens_zap", 2), "TrueDeletado");

    // The same message deleted again from a view not reloaded since (its
    // failed phone's item in Com Falha), or a row deleted while pending
    // and then from Excluídas twice: each gets it once per step only.
    TLinhaEmEnvio linhas("mensagens_zap");
    // Row 2 is already TrueDeletado, and the id repeated within one call changes nothing; the
    // returned list is empty.
    EXPECT_EQ(linhas.Deletar({}, {2, 2}), QList<qint64>{});
    EXPECT_EQ(Status("mensagens_zap", 2), "TrueDeletado");
    fila.Zap(3, 2, "False");
    // The pending delete repeated, in one call or two, leaves the row at "Deletado" once.
    EXPECT_EQ(linhas.Deletar({3, 3}, {}), QList<qint64>{3});
    EXPECT_EQ(linhas.Deletar({3}, {}), QList<qint64>{3});
    EXPECT_EQ(Status("mensagens_zap", 3), "Deletado");
    // Two processed deletes of a row already "Deletado" add the suffix only once in all.
    linhas.Deletar({}, {3});
    linhas.Deletar({}, {3});
    EXPECT_EQ(Status("mensagens_zap", 3), "DeletadoDeletado");
}

// "Marcar Todos" and "Excluir Marcados" over thousands of rows cost a few
// statements, not one per row, also when the rows' ids are far more than
// the engine takes in one list. Every statement of the program runs in a
// transaction of its own, so the engine's count of transactions tells how
// many ran.
TEST_F(PanelActionsTest, DeletingThousandsOfTickedRowsTakesAFewStatements)
{
    // Pending and sent rows take turns: no two ids of a tab follow each other.
    for (const char* tabela : {"mensagens_zap", "mensagens_email"})
        db.Executar(QString("execute block as declare n integer = 1; begin while (n <= 5000) do begin "
                            "insert into %1 (id, codcli, cobranca, enviado, tipo_da_cobranca, n_documento) values "
                            "(:n, 2, '01/01/2030', trim(iif(mod(:n, 2) = 1, 'False', 'True')), 'uma_por_vez', '2001'); "
                            "n = n + 1; end end")
                        .arg(tabela));
    // 5000 rows per table, odd ids pending and even ids sent, loaded into both panels.
    Recarregar();
    // mon$next_transaction grows with every transaction started, so its difference before and
    // after counts the statements run.
    const auto transacoes = [&] { return db.Valor("select mon$next_transaction from mon$database").toLongLong(); };
    struct TCaso {
        const char* aba;
        const char* depois;
        int resto;
    };
    for (TPainelDeMensagens* painel : Paineis()) {
        auto* abas = painel->findChild<QTabWidget*>("Abas");
        const QString tabela = painel == &Zap() ? "mensagens_zap" : "mensagens_email";
        SCOPED_TRACE(tabela.toStdString());
        // The pending tab holds the odd ids (resto 1), which become "Deletado"; Finalizadas holds
        // the even ids (resto 0), which become "TrueDeletado".
        for (const TCaso& caso : {TCaso{"AbaPendentes", "Deletado", 1}, TCaso{"AbaFinalizadas", "TrueDeletado", 0}}) {
            SCOPED_TRACE(caso.aba);
            abas->setCurrentWidget(abas->findChild<QWidget*>(caso.aba));
            painel->MarcarTodos1Click();
            dialogos.Limpar();
            const qint64 antes = transacoes();
            painel->ExcluirMarcados1->trigger();
            // 2500 ticked rows must cost fewer than 30 transactions, far fewer than one per row.
            EXPECT_LT(transacoes() - antes, 30);
            EXPECT_EQ(dialogos.Textos(), QStringList{Deletadas});
            // Every row of that parity carries the new status, none left behind by splitting the
            // ids into lists.
            EXPECT_EQ(db.Valor(QString("select count(*) from %1 where mod(id, 2) = %2 and enviado = '%3'")
                                   .arg(tabela)
                                   .arg(caso.resto)
                                   .arg(caso.depois)),
                      "2500");
        }
        EXPECT_EQ(painel->findChild<QTreeWidget*>(painel == &Zap() ? "ListaMensagensWhatsapp" : "ListaMensagensEmail")
                      ->topLevelItemCount(),
                  0);
        // Only the 2500 formerly pending rows show in Excluídas; the deleted sent rows are shown
        // nowhere, as in the single-row delete.
        EXPECT_EQ(painel->findChild<QTreeWidget*>("ListaMensagensExcluidas")->topLevelItemCount(), 2500);
        EXPECT_EQ(painel->findChild<QTreeWidget*>("ListaMensagensFinalizadas")->topLevelItemCount(), 0);
    }
}

TEST_F(PanelActionsTest, PendingRowTheSendTookFirstIsNotDeletedAndTheOperatorIsTold)
{
    for (int id = 1; id <= 4; ++id)
        fila.Zap(id, 2, "False");
    Zap().updateTelaMensagensWhatsapp();
    // Since the last reload the send has processed rows 1 and 3.
    db.Executar("update mensagens_zap set enviado = 'True', status_telcel1 = 'Sucesso' where id = 1");
    db.Executar("update mensagens_zap set enviado = 'Promissoria' where id = 3");
    // The ticks come from the view as last reloaded, which still lists 1 and 3 as pending.
    Marcar(&Filho<QTabWidget>(Zap(), "Abas"), &Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp"), {"1", "2", "3"});

    Zap().BotaoDeletarMensagensClick();

    // One box: the deleted notice, then a line naming the rows the send had taken, in id order.
    EXPECT_EQ(dialogos.Textos(),
              QStringList{Deletadas + "\r\nAs Mensagens Nº 1, 3 não foram deletadas, pois já estavam sendo enviadas."});
    // The sent row keeps its status and is shown under Finalizadas after the reload; Promissoria
    // is not changed either.
    EXPECT_EQ(Status("mensagens_zap", 1), "True") << "a sent row keeps its record";
    EXPECT_EQ(Status("mensagens_zap", 2), "Deletado");
    EXPECT_EQ(Status("mensagens_zap", 3), "Promissoria");
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas")), QStringList{"1"});
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensExcluidas")), QStringList{"2"});
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp")), QStringList{"4"});

    // Only such a row ticked: nothing is said to be deleted.
    db.Executar("update mensagens_zap set enviado = 'True' where id = 4");
    dialogos.Limpar();
    Marcar(&Filho<QTabWidget>(Zap(), "Abas"), &Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp"), {"4"});
    Zap().BotaoDeletarMensagensClick();
    EXPECT_EQ(dialogos.Textos(), QStringList{"A Mensagem Nº 4 não foi deletada, pois já estava sendo enviada."});
    EXPECT_EQ(Status("mensagens_zap", 4), "True");
}

TEST_F(PanelActionsTest, DeleteWithoutATickedRowInTheCurrentTabOnlyAsks)
{
    fila.Zap(1, 2, "False");
    fila.Zap(2, 2, "True");
    fila.Email(1, 2, "True");
    Recarregar();
    // Ticked in another tab than the one shown.
    Marcar(&Filho<QTabWidget>(Zap(), "Abas"), &Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas"), {"2"});
    // Index 0 is the pending tab, while the tick lives in Finalizadas.
    Filho<QTabWidget>(Zap(), "Abas").setCurrentIndex(0);
    // The menu action and the e-mail panel's button take the same path: with no tick in the tab
    // shown, both only ask.
    Zap().ExcluirMarcados1->trigger();
    Email().BotaoDeletarMensagensClick();
    EXPECT_EQ(dialogos.Textos(), (QStringList{Selecione, Selecione}));
    EXPECT_EQ(Status("mensagens_zap", 1), "False");
    EXPECT_EQ(Status("mensagens_zap", 2), "True");
    EXPECT_EQ(Status("mensagens_email", 1), "True");
    // The tick in the other tab is left alone, and that row is still shown.
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas")), QStringList{"2"});
}

TEST_F(PanelActionsTest, DeleteThatEmptiesNothingPendingLeavesThePanelAtRest)
{
    fila.Zap(1, 2, "True");
    Zap().updateTelaMensagensWhatsapp();
    // A started send with its time shown is faked, so the test can see the delete reset both.
    Zap().GClicouNoBotao = true;
    Filho<QLabel>(Zap(), "TempoTotal").setText("00:10 segundos");
    Marcar(&Filho<QTabWidget>(Zap(), "Abas"), &Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas"), {"1"});
    // Deleting the only row leaves nothing pending, and the panel goes back to rest: flag cleared,
    // time blank, the Esperar timer stopped and the completion text shown.
    Zap().BotaoDeletarMensagensClick();
    EXPECT_FALSE(Zap().GClicouNoBotao);
    EXPECT_FALSE(GEnviandoWhatsapp);
    EXPECT_EQ(Filho<QLabel>(Zap(), "TempoTotal").text(), "");
    EXPECT_FALSE(Zap().Esperar->isActive()) << "no restart follows";
    EXPECT_EQ(Filho<QLabel>(Zap(), "TextEnviosPendentes").text(), "Envios Concluídos!");
}

TEST_F(PanelActionsTest, PreviewShowsEachChosenPendingRowsMessage)
{
    // Maria has a contact name for each phone; Pedro's title has no
    // typeable line (a promissory note) and no contact names.
    fila.Zap(1, 1, "False");
    fila.Zap(2, 3, "False");
    fila.Zap(3, 2, "False");
    fila.Zap(4, 6, "True");
    fila.Email(1, 1, "False");
    fila.Email(2, 3, "False");
    Recarregar();
    // Row 1 checked, row 2 selected, row 3 neither; a processed tab is shown.
    Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp").topLevelItem(0)->setCheckState(0, Qt::Checked);
    Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp").topLevelItem(1)->setSelected(true);
    Filho<QTabWidget>(Zap(), "Abas").setCurrentIndex(1);
    Filho<QTreeWidget>(Email(), "ListaMensagensEmail").topLevelItem(0)->setCheckState(0, Qt::Checked);
    Filho<QTreeWidget>(Email(), "ListaMensagensEmail").topLevelItem(1)->setSelected(true);

    Filho<QPushButton>(Zap(), "BotaoVizualizarCobranca").click();
    Filho<QPushButton>(Email(), "BotaoVizualizarCobranca").click();

    const QString linha1001 = LinhaDigitavelDaAmostra("1001");
    // WhatsApp gives one box per phone: Maria's carry each contact name, Pedro's repeat his
    // customer name. E-mail gives one box per message in its MSG lines. The WhatsApp panel's boxes
    // come first, as its button is clicked first.
    const QList<TDialogosRoteirizados::TCaixa> esperadas = {
        {TDialogosRoteirizados::TTipo::Aviso, "Mensagem Nº: 1",
         "Olá Maria, tudo bem?\r\nSeu boleto vence em 01/01/2030. Linha digitável: " + linha1001},
        {TDialogosRoteirizados::TTipo::Aviso, "Mensagem Nº: 1",
         "Olá Escritório Maria, tudo bem?\r\nSeu boleto vence em 01/01/2030. Linha digitável: " + linha1001},
        {TDialogosRoteirizados::TTipo::Aviso, "Mensagem Nº: 2", "Olá PEDRO SEM, sua promissória vence em 01/01/2030."},
        {TDialogosRoteirizados::TTipo::Aviso, "Mensagem Nº: 2", "Olá PEDRO SEM, sua promissória vence em 01/01/2030."},
        {TDialogosRoteirizados::TTipo::Aviso, "Mensagem Nº: 1",
         "MSG1=Olá MARIA DA SILVA,\r\nMSG2=Seu boleto vence em 01/01/2030.\r\nMSG3=Linha digitável: " + linha1001},
        {TDialogosRoteirizados::TTipo::Aviso, "Mensagem Nº: 2",
         "MSG1=Olá PEDRO SEM,\r\nMSG2=sua promissória vence em 01/01/2030."},
    };
    const auto caixas = dialogos.Caixas();
    // On a size mismatch, the texts that did come are printed to help.
    ASSERT_EQ(caixas.size(), esperadas.size()) << dialogos.Textos().join(" / ").toStdString();
    for (int i = 0; i < caixas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(caixas[i].tipo, esperadas[i].tipo);
        EXPECT_EQ(caixas[i].titulo, esperadas[i].titulo);
        EXPECT_EQ(caixas[i].texto, esperadas[i].texto);
        // Every preview box uses the Personalizado kind.
        EXPECT_EQ(caixas[i].icone, TTipoDialogo::Personalizado) << "no icon";
    }

    // Pending rows, none chosen: nothing. No pending row: the message.
    dialogos.Limpar();
    // Unticking every tab and clearing the selection leaves pending rows but none chosen; the
    // preview then opens no box.
    for (TPainelDeMensagens* painel : Paineis())
        painel->DesmarcarTodos1Click();
    Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp").clearSelection();
    Filho<QTabWidget>(Zap(), "Abas").setCurrentIndex(0);
    Zap().DesmarcarTodos1Click();
    Zap().BotaoVizualizarCobrancaClick();
    EXPECT_TRUE(dialogos.Textos().isEmpty());
    // With no pending row at all, each panel shows the notice once.
    db.Executar("delete from mensagens_zap where enviado = 'False'");
    db.Executar("delete from mensagens_email");
    Recarregar();
    Zap().BotaoVizualizarCobrancaClick();
    Email().BotaoVizualizarCobrancaClick();
    EXPECT_EQ(dialogos.Textos(), QStringList(2, "Não há cobrança para ser Vizualizada!"));
}

namespace {

// Boxes that, while the first one is open, have the panel reloaded as a
// send's step would.
class TCaixasComRecarga : public TDialogosRoteirizados {
public:
    // Runs once, during the first Aviso; the exchange clears it, so later boxes do not reload
    // again.
    std::function<void()> aoAbrir;
    void Aviso(const QString& ATitulo, const QString& ATexto, TTipoDialogo ATipo) override
    {
        TDialogosRoteirizados::Aviso(ATitulo, ATexto, ATipo);
        if (auto acao = std::exchange(aoAbrir, nullptr))
            acao();
    }
};

} // namespace

TEST_F(PanelActionsTest, PreviewKeepsTheRowsChosenWhenTheViewIsReloadedDuringABox)
{
    TCaixasComRecarga caixas;
    fila.Email(1, 1, "False");
    fila.Email(2, 6, "False");
    Email().UpdateTelaMensagensEmail();
    // Both rows are chosen before the preview starts.
    Email().MarcarTodos1->trigger();
    // While box 1 is open, row 1 turns sent and row 3 appears, and the reload rebuilds the view
    // under the loop.
    caixas.aoAbrir = [&] {
        db.Executar("update mensagens_email set enviado = 'True' where id = 1");
        fila.Email(3, 2, "False");
        Email().UpdateTelaMensagensEmail();
    };
    Email().BotaoVizualizarCobrancaClick();
    // Still exactly the rows chosen at the click: row 3, added by the reload, is not previewed,
    // and row 2's box still shows its own message.
    ASSERT_EQ(caixas.Caixas().size(), 2);
    EXPECT_EQ(caixas.Caixas()[0].titulo, "Mensagem Nº: 1");
    EXPECT_EQ(caixas.Caixas()[1].titulo, "Mensagem Nº: 2");
    EXPECT_TRUE(caixas.Caixas()[1].texto.startsWith("MSG1=Olá CARLOS O'NEIL,"));
}

TEST_F(PanelActionsTest, MarkAndUnmarkAllTakeTheCurrentTabOnly)
{
    fila.Zap(1, 2, "False");
    fila.Zap(2, 2, "False");
    fila.Zap(3, 2, "True");
    fila.Zap(4, 2, "True");
    fila.Email(1, 2, "False");
    Recarregar();
    // Ids of checked items in view order.
    const auto marcados = [](QTreeWidget* AVista) {
        QStringList l;
        for (int i = 0; i < AVista->topLevelItemCount(); ++i)
            if (AVista->topLevelItem(i)->checkState(0) == Qt::Checked)
                l << AVista->topLevelItem(i)->text(0);
        return l;
    };
    // Tab 1 is Finalizadas.
    Filho<QTabWidget>(Zap(), "Abas").setCurrentIndex(1);
    Zap().MarcarTodos1->trigger();
    // Newest id first.
    EXPECT_EQ(marcados(&Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas")), (QStringList{"4", "3"}));
    EXPECT_TRUE(marcados(&Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp")).isEmpty());
    Filho<QTabWidget>(Zap(), "Abas").setCurrentIndex(0);
    Zap().MarcarTodos1->trigger();
    Filho<QTabWidget>(Zap(), "Abas").setCurrentIndex(1);
    // Unmarking Finalizadas leaves the pending ticks made in tab 0.
    Zap().DesmarcarTodos1->trigger();
    EXPECT_TRUE(marcados(&Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas")).isEmpty());
    EXPECT_EQ(marcados(&Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp")), (QStringList{"1", "2"}));
    // An empty view: nothing happens.
    Filho<QTabWidget>(Zap(), "Abas").setCurrentIndex(3);
    Zap().MarcarTodos1->trigger();
    Zap().DesmarcarTodos1->trigger();
    Filho<QTabWidget>(Email(), "Abas").setCurrentIndex(0);
    Email().MarcarTodos1->trigger();
    EXPECT_EQ(marcados(&Filho<QTreeWidget>(Email(), "ListaMensagensEmail")), QStringList{"1"});
    EXPECT_TRUE(dialogos.Textos().isEmpty());

    // The menu is that of the views, and in the e-mail panel that of its free surface too.
    EXPECT_EQ(Zap().Options->actions().size(), 3);
    for (QWidget* alvo :
         std::initializer_list<QWidget*>{Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas").viewport(), &Email()}) {
        // A context-menu event on a view's viewport and on the e-mail panel itself must pop up a
        // panel's Options menu; it is closed so the popup does not stay open for the next one.
        QContextMenuEvent pedido(QContextMenuEvent::Mouse, QPoint(5, 5), alvo->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(alvo, &pedido);
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu == Zap().Options || menu == Email().Options);
        menu->close();
    }
}

TEST_F(PanelActionsTest, AViewTakingTheFocusGetsAFocusedSelectedRow)
{
    for (int id = 1; id <= 3; ++id)
        fila.Zap(id, 2, "False");
    Zap().updateTelaMensagensWhatsapp();
    Zap().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Zap()));
    QTreeWidget* pendentes = &Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp");
    // processEvents lets the focus handling run first; the id counts only when the current item is
    // also selected, else the result is empty.
    const auto atual = [&] {
        QApplication::processEvents();
        const QTreeWidgetItem* item = pendentes->currentItem();
        return item && item->isSelected() ? item->text(0) : QString();
    };
    Filho<QPushButton>(Zap(), "BotaoIniciarEnvio").setFocus();
    // With no current row, entering by Tab makes the first row current and selected.
    pendentes->setCurrentItem(nullptr);
    pendentes->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(atual(), "1") << "none focused: the first row";

    // Leaving and entering again keeps the row the operator was on.
    pendentes->setCurrentItem(pendentes->topLevelItem(1));
    pendentes->clearSelection();
    Filho<QPushButton>(Zap(), "BotaoIniciarEnvio").setFocus();
    pendentes->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(atual(), "2");
}

// The rows the operator chose stay chosen when the focus only comes back to
// the view; moving into it picks a row as before.
TEST_F(PanelActionsTest, FocusComingBackToAViewKeepsTheRowsTheOperatorChose)
{
    for (int id = 1; id <= 4; ++id)
        fila.Email(id, 2, "False");
    Email().UpdateTelaMensagensEmail();
    Email().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Email()));
    auto* pendentes = Email().findChild<QTreeWidget*>("ListaMensagensEmail");
    auto* botao = Email().findChild<QWidget*>("BotaoIniciarEnvio");
    // Selected ids joined by commas, then "current" and the current item's id, e.g. "1,3,4 current
    // 4"; each case sets a current item, so it is never null here.
    const auto escolhidas = [&] {
        QApplication::processEvents();
        QStringList ids;
        for (int i = 0; i < pendentes->topLevelItemCount(); ++i)
            if (pendentes->topLevelItem(i)->isSelected())
                ids << pendentes->topLevelItem(i)->text(0);
        return ids.join(',') + " current " + pendentes->currentItem()->text(0);
    };
    struct TCaso {
        const char* nome;
        std::function<void()> focoVolta;
        QString depois;
    };
    // Focus that only comes back, from a closed menu or a reactivated window, keeps rows 1, 3 and
    // 4 chosen; moving in by Tab or click leaves one row selected and current, id 3.
    const QList<TCaso> casos = {
        {"the rows' menu opened and closed",
         [&] {
             Email().Options->popup(pendentes->mapToGlobal(QPoint(5, 5)));
             ASSERT_TRUE(QTest::qWaitForWindowExposed(Email().Options));
             Email().Options->close();
         },
         "1,3,4 current 4"},
        {"another window active, then the panel again",
         [&] {
             QWidget outra;
             outra.show();
             outra.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
             Email().activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&Email()));
         },
         "1,3,4 current 4"},
        {"Tab into the view",
         [&] {
             botao->setFocus(Qt::TabFocusReason);
             pendentes->setFocus(Qt::TabFocusReason);
         },
         "3 current 3"},
        {"a click into the view",
         [&] {
             botao->setFocus(Qt::TabFocusReason);
             pendentes->setFocus(Qt::MouseFocusReason);
         },
         "3 current 3"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        pendentes->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        pendentes->clearSelection();
        // NoUpdate makes row 4 current without changing the selection set next.
        pendentes->setCurrentItem(pendentes->topLevelItem(3), 0, QItemSelectionModel::NoUpdate);
        for (int i : {0, 2, 3})
            pendentes->topLevelItem(i)->setSelected(true);
        ASSERT_EQ(escolhidas(), "1,3,4 current 4");
        ASSERT_TRUE(pendentes->hasFocus());

        caso.focoVolta();

        EXPECT_EQ(escolhidas(), caso.depois);
    }
}

TEST_F(PanelActionsTest, ClosingAPanelAtRestFreesIt)
{
    // Even with the flag set, closing frees each panel once the deferred deletes are delivered.
    Zap().GClicouNoBotao = true;
    Email().GClicouNoBotao = true;
    Zap().close();
    Email().close();
    // Delivers the pending deleteLater events now, instead of on a later event loop turn, so the
    // globals can be checked at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmTelaPainelDeMensagensWhatsapp, nullptr);
    EXPECT_EQ(frmTelaPainelDeMensagensEmail, nullptr);
}

TEST_F(PanelActionsTest, LayoutTakesTheFormsOwnSizes)
{
    // The designed forms, as their descriptions make them.
    QWidget zapDesenhado, emailDesenhado;
    // setupUi on bare widgets gives the geometry the forms were designed with, which is the
    // reference for every margin.
    Ui::TfrmTelaPainelDeMensagensWhatsapp zapUi;
    Ui::TfrmTelaPainelDeMensagensEmail emailUi;
    zapUi.setupUi(&zapDesenhado);
    emailUi.setupUi(&emailDesenhado);
    // geometry().bottom() is y + height − 1 on both sides, so the off-by-one cancels in the
    // comparison.
    const auto margemAbaixo = [](QWidget* AForm, QWidget* AAbas) {
        return AForm->height() - AAbas->geometry().bottom();
    };
    const auto margemDireita = [](QWidget* AForm, QWidget* ABarra) {
        return AForm->width() - ABarra->geometry().right();
    };

    // At each size the margins must equal the designed ones, so the layout keeps them as the panel
    // is resized.
    for (const QSize tamanho : {QSize(1000, 600), QSize(700, 520)}) {
        SCOPED_TRACE(tamanho.width());
        Zap().resize(tamanho);
        Email().resize(tamanho);
        EXPECT_EQ(margemAbaixo(&Zap(), &Filho<QTabWidget>(Zap(), "Abas")), margemAbaixo(&zapDesenhado, zapUi.Abas));
        EXPECT_EQ(margemAbaixo(&Email(), &Filho<QTabWidget>(Email(), "Abas")),
                  margemAbaixo(&emailDesenhado, emailUi.Abas));
        EXPECT_EQ(margemDireita(&Zap(), &Filho<QProgressBar>(Zap(), "ProgressBar")),
                  margemDireita(&zapDesenhado, zapUi.ProgressBar));
        EXPECT_EQ(margemDireita(&Email(), &Filho<QProgressBar>(Email(), "ProgressBar")),
                  margemDireita(&emailDesenhado, emailUi.ProgressBar));
        EXPECT_EQ(Filho<QTabWidget>(Zap(), "Abas").width(), tamanho.width());

        // The e-mail panel's extras, below its own distances.
        const int h = Filho<QTabWidget>(Email(), "Abas").height();
        const int w = tamanho.width();
        EXPECT_EQ(Filho<QPushButton>(Email(), "BotaoIniciarEnvio").y(), h + 102);
        EXPECT_EQ(Filho<QPushButton>(Email(), "BotaoPersonalizarMensagemBase").y(), h + 176);
        EXPECT_EQ(Filho<QLabel>(Email(), "LabelTempoEmail").y(), h + 148);
        EXPECT_EQ(Filho<QLineEdit>(Email(), "Segundos").y(), h + 145);
        // Label and field are centred as a pair: with w = 1000, a 100 px label and a 50 px field,
        // the label starts at 500 − 50 − 25 = 425, within 1 px for integer halves.
        EXPECT_NEAR(Filho<QLabel>(Email(), "LabelTempoEmail").x(),
                    w / 2 - Filho<QLabel>(Email(), "LabelTempoEmail").width() / 2 -
                        Filho<QLineEdit>(Email(), "Segundos").width() / 2,
                    1);
        EXPECT_GE(Filho<QLineEdit>(Email(), "Segundos").x(),
                  Filho<QLabel>(Email(), "LabelTempoEmail").geometry().right());
        // The customise button's centre sits at half the width, within 1 px.
        EXPECT_NEAR(Filho<QPushButton>(Email(), "BotaoPersonalizarMensagemBase").x() +
                        Filho<QPushButton>(Email(), "BotaoPersonalizarMensagemBase").width() / 2,
                    w / 2, 1);
    }
    // At the designed size the tabs stand where the form has them.
    Zap().resize(zapDesenhado.size());
    EXPECT_EQ(Filho<QTabWidget>(Zap(), "Abas").geometry(), zapUi.Abas->geometry());
    EXPECT_EQ(Filho<QProgressBar>(Zap(), "ProgressBar").geometry(), zapUi.ProgressBar->geometry());
}

TEST_F(PanelActionsTest, EnterInTheSecondsFieldStartsTheSendOnce)
{
    Email().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Email()));
    struct TCaso {
        QString segundos;
        QString caixa;
    };
    // "5" runs a send to its end box; "x" is not a whole number of seconds and is refused with the
    // rule.
    for (const TCaso& caso : {TCaso{"5", "Envio dos E-mails finalizado!"},
                              TCaso{"x", "O tempo para enviar cada E-mail deve ser um número inteiro de segundos "
                                         "(por exemplo, 5)."}}) {
        SCOPED_TRACE(caso.segundos.toStdString());
        dialogos.Limpar();
        Filho<QLineEdit>(Email(), "Segundos").setText(caso.segundos);
        Filho<QLineEdit>(Email(), "Segundos").setFocus();
        // Key down and key up of one press, as the operator makes them.
        QTest::keyClick(&Filho<QLineEdit>(Email(), "Segundos"), Qt::Key_Return);
        // Waits until whatever the key started has ended, so the box list is complete.
        AguardarFimDoEnvio(frmTelaPainelDeMensagensEmail);
        // Exactly one box: key down and key up of one press start the send only once.
        EXPECT_EQ(dialogos.Textos(), QStringList{caso.caixa});
        // Either way the panel returns to rest, with the field editable again.
        EXPECT_FALSE(Email().GClicouNoBotao);
        EXPECT_TRUE(Filho<QLineEdit>(Email(), "Segundos").isEnabled());
    }
    // Other keys only edit the field.
    dialogos.Limpar();
    // Backspace removes the "x" and 3 is typed; no send task is started.
    QTest::keyClick(&Filho<QLineEdit>(Email(), "Segundos"), Qt::Key_Backspace);
    QTest::keyClick(&Filho<QLineEdit>(Email(), "Segundos"), Qt::Key_3);
    EXPECT_EQ(Filho<QLineEdit>(Email(), "Segundos").text(), "3");
    EXPECT_EQ(Email().TarefasAtivas(), 0);
    EXPECT_TRUE(dialogos.Textos().isEmpty());
}
