/*
 * Tests the WhatsApp and e-mail message panels against a test database. The fixture supplies the
 * database handle `db`, the queue filler `fila` and the two panels `Zap()` and `Email()`. Each
 * test first puts rows into mensagens_zap and mensagens_email, through `fila` or through plain
 * SQL. It then calls a panel's reload and reads the tab views, found by object name through
 * `Filho`, by their captions, cells, icons, colours, hints and counter text. The order matters:
 * rows queued in the database appear only after a reload, because creating a panel reads nothing.
 */
#include "collection/AtualizacaoDosPaineis.h"
#include "data/TelaConexao.h"
#include "data/TelaEditarMensagemBase.h"
#include "dispatch/paineis/PaineisAbertos.h"
#include "dispatch/paineis/PainelDeTeste.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "platform/BancoDeDados.h"
#include "platform/ClienteFirebird.h"
#include "platform/Erros.h"
#include "platform/Tarefas.h"
#include "support/Esperar.h"
#include "support/FilhosDaJanela.h"
#include "support/ImpressaoQt.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Adds two helpers to the fixture. `Dicas` is static, so the free template `ConferirStatus` can
// call it without a fixture instance. `DobrarCliente2` changes the schema through `db` and is
// shared by two tests.
class PanelsTest : public TPaineisDeTeste {
public:
    // Moves the mouse across the first column of the row at `ALinha` of the
    // view on the active tab and returns the hints the view took on the way,
    // then the hint left after moving over the row's name.
    static std::pair<QStringList, QString> Dicas(QTreeWidget* AVista, int ALinha)
    {
        // The row's rectangle is in viewport coordinates. Every move is sent at its vertical
        // centre, so each event lands on the same row whatever the x position.
        const QRect r = AVista->visualItemRect(AVista->topLevelItem(ALinha));
        QStringList dicas;
        // Builds a move event with no buttons held, at the local point and at that point mapped to
        // global. `sendEvent` delivers it to the viewport at once, so the view updates its tooltip
        // before `mover` returns.
        const auto mover = [&](int AX) {
            QMouseEvent e(QEvent::MouseMove, QPointF(AX, r.center().y()),
                          AVista->viewport()->mapToGlobal(QPointF(AX, r.center().y())), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(AVista->viewport(), &e);
        };
        // Walks every pixel of column 0's width. The tooltip is cleared before each move, so a
        // hint present afterwards was set by that move. Only distinct, non-empty hints are kept,
        // in the order first met. A row that shows one hint over its caption column therefore
        // yields a one-element list.
        for (int x = 0; x < AVista->header()->sectionSize(0); ++x) {
            AVista->setToolTip(QString());
            mover(x);
            if (!AVista->toolTip().isEmpty() && !dicas.contains(AVista->toolTip()))
                dicas << AVista->toolTip();
        }
        // Plants the marker "x" and then moves 5 pixels past the left edge of column 2. The
        // returned tooltip shows whether leaving the caption column replaced the marker.
        // `ConferirStatus` expects an empty string here, so the view must reset the hint outside
        // column 0.
        AVista->setToolTip("x");
        mover(AVista->header()->sectionViewportPosition(2) + 5);
        return {dicas, AVista->toolTip()};
    }

    // An ERP that keeps a second customer under code 2.
    void DobrarCliente2()
    {
        // Reads the generated name of CLIENTES' primary-key constraint from the Firebird system
        // tables. It is trimmed because the name can come back padded with trailing blanks, and a
        // padded name would break the `alter table` statement below.
        const QString pk = db.Valor("select rdb$constraint_name from rdb$relation_constraints "
                                    "where rdb$relation_name = 'CLIENTES' and rdb$constraint_type = 'PRIMARY KEY'")
                               .trimmed();
        // Without the key, a second row with id 2 can be inserted. Code 2 then has two customers,
        // each with its own name, phone and address. A join on the customer code gives two rows
        // for every message of that code.
        db.Executar(QString("alter table clientes drop constraint %1").arg(pk));
        db.Executar("insert into clientes (id, nomcli, telcel, email, situacao) "
                    "values (2, 'OUTRO JOAO', '62911112222', 'outro@example.com', '1')");
    }
};

// Expected outcome for one value of the `enviado` column. It holds the tab object name, the
// column-0 foreground colour (an invalid QColor means no brush at all), the icon index (-1 means
// no icon) and the hint expected on each channel.
struct TCasoDeStatus {
    QString enviado;
    QString aba; // empty: shown nowhere
    QColor cor;
    int icone;
    QString dicaZap;
    QString dicaEmail;
};

// These two hints read the same on both panels, so the common table and both channels' checks
// share them. The date hint carries a CR LF line break.
const QString DicaPromissoria = "Esta \"cobrança\" é uma promissória e não um boleto.";
const QString DicaData = "Data Inválida.\r\nA data de vencimento é menor que a data de hoje!";

// Statuses that both channels handle alike. Order matters because `ConferirStatus` gives case i
// the message id i+1. Promissoria, at index 4, is therefore message 5, and the channel-specific
// case appended after these eight becomes message 9. The last three statuses belong to no tab, so
// their rows must appear in no view.
const QList<TCasoDeStatus> Status = {
    {"False", "AbaPendentes", QColor(), -1, "Esta mensagem ainda não foi Enviada.",
     "Este E-mail ainda não foi Enviado."},
    {"True", "AbaFinalizadas", QColor(0, 128, 0), 0, "Enviado com Sucesso!", "E-mail enviado com Sucesso!"},
    {"Data Invalida", "AbaFinalizadasComFalha", QColor(255, 0, 0), 1, DicaData, DicaData},
    {"Deletado", "AbaExcluidas", QColor(30, 144, 255), 2, "Mensagem Deletada.", "E-mail Deletado."},
    {"Promissoria", "AbaFinalizadasComFalha", QColor(0, 0, 0), 4, DicaPromissoria, DicaPromissoria},
    {"TrueDeletado", "", QColor(), -1, "", ""},
    {"DeletadoDeletado", "", QColor(), -1, "", ""},
    {"Outro Status", "", QColor(), -1, "", ""},
};

// Checks where each status row went: in its tab only, with colour, icon and hint.
template <typename Painel>
void ConferirStatus(Painel& APainel, const QList<TCasoDeStatus>& ACasos, bool AZap)
{
    // The panel's tab widget, looked up under the name "Abas"; each of its pages holds one tree
    // view.
    QTabWidget* abas = &Filho<QTabWidget>(APainel, "Abas");
    for (int i = 0; i < ACasos.size(); ++i) {
        const TCasoDeStatus& caso = ACasos[i];
        // The id must match the `fila` calls in the test, which queue case i as message i+1.
        // Reordering one list without the other would check the wrong rows.
        const QString id = QString::number(i + 1);
        SCOPED_TRACE(caso.enviado.toStdString());
        for (int a = 0; a < abas->count(); ++a) {
            auto* vista = abas->widget(a)->findChild<QTreeWidget*>();
            // `Legendas` gives the view's captions. An index of -1 means the message has no row in
            // that view.
            const int linha = Legendas(vista).indexOf(id);
            const bool aqui = abas->widget(a)->objectName() == caso.aba;
            // The row must be present in exactly the tab named by `caso.aba` and absent from every
            // other tab. An empty `aba` therefore demands absence everywhere. `ASSERT` ends this
            // check at the first misplaced row.
            ASSERT_EQ(linha >= 0, aqui) << abas->widget(a)->objectName().toStdString();
            if (!aqui)
                continue;
            QTreeWidgetItem* item = vista->topLevelItem(linha);
            EXPECT_EQ(TPainelDeMensagens::IndiceDaImagem(item), caso.icone);
            // With an expected colour, column 0 must carry it exactly. Otherwise the row must have
            // no brush at all, which is not the same as black: black is a real colour, used here
            // for promissory notes.
            if (caso.cor.isValid())
                EXPECT_EQ(item->foreground(0).color(), caso.cor);
            else
                EXPECT_EQ(item->foreground(0).style(), Qt::NoBrush);
            // The tab is made current before probing, because `Dicas` hovers over the view that is
            // on screen.
            abas->setCurrentIndex(a);
            const auto [dicas, depois] = PanelsTest::Dicas(vista, linha);
            // Exactly one distinct hint over the caption column, the one for this channel. The
            // trailing empty string checks that leaving the column clears it.
            EXPECT_EQ(dicas, QStringList{AZap ? caso.dicaZap : caso.dicaEmail});
            EXPECT_EQ(depois, "");
        }
    }
    // Returns to the first tab so that the next panel's check, or a later test, starts from a
    // known tab.
    abas->setCurrentIndex(0);
}

} // namespace

// Queues one message per status on each channel and checks where every row landed, with its
// colour, icon and hint. It also checks the orange and black colour lists.
TEST_F(PanelsTest, EachStatusLandsInItsTabWithColourIconAndHint)
{
    // Each channel gets one extra failure status of its own, with an orange colour and icon 3. Its
    // hint for the other channel is left empty because only this channel's hint is checked.
    QList<TCasoDeStatus> zap = Status;
    zap.append({"Numero Invalido", "AbaFinalizadasComFalha", QColor(255, 140, 0), 3,
                "Houve um erro ao Enviar esta Mensagem.", ""});
    QList<TCasoDeStatus> email = Status;
    email.append({"E-mail Invalido", "AbaFinalizadasComFalha", QColor(255, 140, 0), 3, "",
                  "Houve um erro ao Enviar este E-mail."});
    // Customer 2 has one phone, so no row is split.
    for (int i = 0; i < zap.size(); ++i)
        fila.Zap(i + 1, 2, zap[i].enviado);
    // Both tables get the same ids, 1 to 9, all for customer 2, so case i is message i+1 on both
    // panels.
    for (int i = 0; i < email.size(); ++i)
        fila.Email(i + 1, 2, email[i].enviado);

    // The panels show nothing from the queue until they are reloaded.
    Zap().updateTelaMensagensWhatsapp();
    Email().UpdateTelaMensagensEmail();

    ConferirStatus(Zap(), zap, true);
    ConferirStatus(Email(), email, false);
    // The colour lists hold ids as strings: only message 9, the invalid number or address, is
    // orange on WhatsApp. Only message 5, the promissory note, is black on e-mail.
    EXPECT_EQ(Zap().GPintarDeLaranja.Itens(), QStringList{"9"});
    EXPECT_EQ(Email().GPintarDePreto.Itens(), QStringList{"5"});
}

// A WhatsApp message sent to a customer with two phones is shown once for each phone. Each row
// sits in the view that matches that phone's own result.
TEST_F(PanelsTest, MessageToTwoPhonesIsShownOncePerPhone)
{
    // Customer 4 has two phones: 556288887777 and 556277776666.
    fila.Zap(1, 4, "True");
    // Message 1 reached phone 1 but failed on phone 2, with that phone's log in `log_erro2`.
    // Message 2 reached both phones. Message 3, for single-phone customer 2, failed on phone 1
    // with the log in `log_erro`.
    db.Executar("update mensagens_zap set status_telcel1 = 'Sucesso', status_telcel2 = 'Falha', "
                "log_erro2 = 'erro do fone 2' where id = 1");
    fila.Zap(2, 4, "True");
    db.Executar("update mensagens_zap set status_telcel1 = 'Sucesso', status_telcel2 = 'Sucesso' where id = 2");
    fila.Zap(3, 2, "Numero Invalido");
    db.Executar("update mensagens_zap set status_telcel1 = 'Falha', log_erro = 'erro do fone 1' where id = 3");
    Zap().updateTelaMensagensWhatsapp();

    QTreeWidget* finalizadas = &Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas");
    QTreeWidget* falhas = &Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadasComFalha");
    // Finished rows come in descending id order, with phone 1 before phone 2. Message 2 gets one
    // row for each phone. Message 1 gets only the row for the phone that succeeded, with column 3
    // holding that phone.
    ASSERT_EQ(Legendas(finalizadas), (QStringList{"2", "2", "1"}));
    EXPECT_EQ(finalizadas->topLevelItem(0)->text(3), "556288887777");
    EXPECT_EQ(finalizadas->topLevelItem(1)->text(3), "556277776666");
    EXPECT_EQ(finalizadas->topLevelItem(2)->text(3), "556288887777");
    // That row has the success icon and green colour, even though the same message failed on its
    // other phone.
    EXPECT_EQ(TPainelDeMensagens::IndiceDaImagem(finalizadas->topLevelItem(2)), 0);
    EXPECT_EQ(finalizadas->topLevelItem(2)->foreground(0).color(), QColor(0, 128, 0));

    // Message 1's failed phone 2 appears among the failures with its own log in column 6. It takes
    // the orange colour and icon 3 of an invalid number, although the message's `enviado` is
    // "True".
    ASSERT_EQ(Legendas(falhas), (QStringList{"3", "1"}));
    EXPECT_EQ(falhas->topLevelItem(0)->text(3), "556299998888");
    EXPECT_EQ(falhas->topLevelItem(0)->text(6), "erro do fone 1");
    EXPECT_EQ(falhas->topLevelItem(1)->text(3), "556277776666");
    EXPECT_EQ(falhas->topLevelItem(1)->text(6), "erro do fone 2");
    EXPECT_EQ(TPainelDeMensagens::IndiceDaImagem(falhas->topLevelItem(1)), 3);
    EXPECT_EQ(falhas->topLevelItem(1)->foreground(0).color(), QColor(255, 140, 0));
    // Only the failures view has a seventh column, the one that holds the error log.
    EXPECT_EQ(falhas->columnCount(), 7);
    EXPECT_EQ(finalizadas->columnCount(), 6);
}

// Pending times, and the order of the pending rows, on both channels.
TEST_F(PanelsTest, WaitingTimesAndOrderOfPendingRows)
{
    // The last two arguments are the row's two times, in seconds. A pending WhatsApp row shows
    // their sum as minutes and seconds, with no cap on the minutes: 50 + 25 = 75 shows as "01:15",
    // and 3600 + 61 = 3661 shows as "61:01".
    fila.Zap(7, 1, "False", 50, 25);
    fila.Zap(3, 1, "False", 0, 0);
    fila.Zap(5, 2, "False", 3600, 61);
    fila.Zap(4, 2, "True", 50, 25);
    fila.Zap(6, 2, "Deletado", 8, 2);
    fila.Email(7, 1, "False");
    fila.Email(3, 2, "False");
    fila.Email(4, 2, "True");
    Zap().updateTelaMensagensWhatsapp();
    Email().UpdateTelaMensagensEmail();

    QTreeWidget* pendentes = &Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp");
    // Pending rows are in ascending id order, although they were queued as 7, 3, 5. Finished and
    // deleted rows show "00:00" whatever times they hold.
    ASSERT_EQ(Legendas(pendentes), (QStringList{"3", "5", "7"}));
    EXPECT_EQ(pendentes->topLevelItem(0)->text(4), "00:00 segundos");
    EXPECT_EQ(pendentes->topLevelItem(1)->text(4), "61:01 segundos");
    EXPECT_EQ(pendentes->topLevelItem(2)->text(4), "01:15 segundos");
    EXPECT_EQ(Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas").topLevelItem(0)->text(4), "00:00 segundos");
    EXPECT_EQ(Filho<QTreeWidget>(Zap(), "ListaMensagensExcluidas").topLevelItem(0)->text(4), "00:00 segundos");

    ASSERT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensEmail")), (QStringList{"3", "7"}));
    // A pending e-mail row shows the panel's seconds field, "00:05" before the field is touched,
    // and not a time stored in the queue.
    EXPECT_EQ(Filho<QTreeWidget>(Email(), "ListaMensagensEmail").topLevelItem(0)->text(4), "00:05 segundos");
    // The address column joins all of customer 2's addresses with ';'.
    EXPECT_EQ(Filho<QTreeWidget>(Email(), "ListaMensagensEmail").topLevelItem(0)->text(3),
              "joao@example.com;financeiro@example.com");
    EXPECT_EQ(Filho<QTreeWidget>(Email(), "ListaMensagensFinalizadas").topLevelItem(0)->text(4), "00:00 segundos");
    // Other seconds: every pending row shows them at the next reload,
    // though no row of the queue changed.
    Filho<QLineEdit>(Email(), "Segundos").setText("9");
    // No queue row changed, yet the reload rewrites the pending times. A reload must therefore not
    // skip rows only because their data is unchanged.
    Email().UpdateTelaMensagensEmail();
    EXPECT_EQ(Filho<QTreeWidget>(Email(), "ListaMensagensEmail").topLevelItem(1)->text(4), "00:09 segundos");
    EXPECT_EQ(Filho<QTreeWidget>(Email(), "ListaMensagensFinalizadas").topLevelItem(0)->text(4), "00:00 segundos");

    // A seconds field that is no whole number stops the reload with the
    // conversion error: no row of the last reload is left behind, and the
    // counter claims nothing; once it holds seconds again, all is shown.
    Filho<QLineEdit>(Email(), "Segundos").setText("5s");
    // "5s" is not a whole number, so the reload throws the conversion error. Every view is emptied
    // and the counter blanked, instead of keeping the last reload's rows beside a failed one.
    EXPECT_THROW(Email().UpdateTelaMensagensEmail(), TErroConversao);
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensFinalizadas")), QStringList{});
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensEmail")), QStringList{});
    EXPECT_EQ(Filho<QLabel>(Email(), "TextEnviosPendentes").text(), "");
    Filho<QLineEdit>(Email(), "Segundos").setText("7");
    Email().UpdateTelaMensagensEmail();
    // Once the field holds a number again, the next reload shows the whole queue, with the new
    // seconds on each pending row.
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensFinalizadas")), QStringList{"4"});
    EXPECT_EQ(Filho<QTreeWidget>(Email(), "ListaMensagensEmail").topLevelItem(1)->text(4), "00:07 segundos");
}

// Reads a 700-row queue in full, twice, and then shows that a failed database read clears every
// view and the counter.
TEST_F(PanelsTest, LongQueueIsReadWholeAndAFailedReadLeavesTheViewsEmpty)
{
    // 700 rows per queue, far more than one batch of the read, with the
    // statuses taking turns; customer 2 has a single phone.
    const QString numeros = "(with recursive n(i) as (select 1 from rdb$database union all select i + 1 from n "
                            "where i < 700) select i from n)";
    // Status follows id mod 5: remainder 0 is pending, 1 sent, 2 invalid date, 3 deleted and 4
    // promissory. That gives 140 rows of each.
    const QString status = "case mod(i, 5) when 0 then 'False' when 1 then 'True' when 2 then 'Data Invalida' "
                           "when 3 then 'Deletado' else 'Promissoria' end";
    db.Executar(
        QString("insert into mensagens_zap (id, codcli, cobranca, tempo, tempo_mensagem_base, enviado, "
                "tipo_da_cobranca, n_documento) select i, 2, '01/01/2030', 1, 1, %1, 'uma_por_vez', '2001' from %2")
            .arg(status, numeros));
    db.Executar(QString("insert into mensagens_email (id, codcli, cobranca, enviado, tipo_da_cobranca, n_documento) "
                        "select i, 2, '01/01/2030', %1, 'uma_por_vez', '2001' from %2")
                    .arg(status, numeros));
    // The ids from 1 to 700 with the given remainder. `prepend` builds the descending order that
    // every view except the pending one uses.
    const auto ids = [](int AResto, bool ACrescente) {
        QStringList l;
        for (int i = 1; i <= 700; ++i)
            if (i % 5 == AResto)
                ACrescente ? l.append(QString::number(i)) : l.prepend(QString::number(i));
        return l;
    };
    // The failures view mixes invalid dates and promissory notes in a single descending sequence.
    // The sort is numeric, because comparing strings would, for example, put "99" above "700".
    const auto intercalar = [](const QStringList& AA, const QStringList& AB) {
        QStringList l = AA + AB;
        std::sort(l.begin(), l.end(), [](const QString& AX, const QString& AY) { return AX.toInt() > AY.toInt(); });
        return l;
    };
    const auto conferir = [&](const QWidget& APainel, QTreeWidget* APendentes) {
        EXPECT_EQ(Legendas(APendentes), ids(0, true));
        EXPECT_EQ(Legendas(&Filho<QTreeWidget>(APainel, "ListaMensagensFinalizadas")), ids(1, false));
        EXPECT_EQ(Legendas(&Filho<QTreeWidget>(APainel, "ListaMensagensExcluidas")), ids(3, false));
        EXPECT_EQ(Legendas(&Filho<QTreeWidget>(APainel, "ListaMensagensFinalizadasComFalha")),
                  intercalar(ids(2, false), ids(4, false)));
        // 699 is a promissory note, 697 had an invalid date.
        EXPECT_EQ(TPainelDeMensagens::IndiceDaImagem(
                      Filho<QTreeWidget>(APainel, "ListaMensagensFinalizadasComFalha").topLevelItem(0)),
                  4);
        // The second failure row is 697, an invalid date, and must be red.
        EXPECT_EQ(
            Filho<QTreeWidget>(APainel, "ListaMensagensFinalizadasComFalha").topLevelItem(1)->foreground(0).color(),
            QColor(255, 0, 0));
        // Index 139 is the 140th and last pending row, id 700. Checking it shows that the read
        // reached the end of the queue.
        EXPECT_EQ(TPainelDeMensagens::IndiceDaImagem(APendentes->topLevelItem(139)), -1);
    };
    // The second pass reloads an unchanged queue and must give exactly what the first pass gave.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        Zap().updateTelaMensagensWhatsapp();
        Email().UpdateTelaMensagensEmail();
        conferir(Zap(), &Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp"));
        conferir(Email(), &Filho<QTreeWidget>(Email(), "ListaMensagensEmail"));
        // 140 pending and none sent yet in this session.
        EXPECT_EQ(Filho<QLabel>(Zap(), "TextEnviosPendentes").text(), "0 de 140 envios concluídos");
    }

    // The database cannot be read: the error reaches the caller, no view
    // keeps a row of the last reload and the counter keeps no count.
    const QString caminho = db.Conexao().Banco.Param("Database");
    // Pointing the connection at a file that does not exist makes both panels' next reloads fail
    // with a database error.
    db.Conexao().Banco.SetParam("Database", caminho + ".nao-existe");
    EXPECT_THROW(Zap().updateTelaMensagensWhatsapp(), TErroBanco);
    EXPECT_THROW(Email().UpdateTelaMensagensEmail(), TErroBanco);
    // Every view of both panels must be empty after the failed read.
    for (QTabWidget* abas : {&Filho<QTabWidget>(Zap(), "Abas"), &Filho<QTabWidget>(Email(), "Abas")})
        for (int a = 0; a < abas->count(); ++a)
            EXPECT_EQ(abas->widget(a)->findChild<QTreeWidget*>()->topLevelItemCount(), 0);
    EXPECT_EQ(Filho<QLabel>(Zap(), "TextEnviosPendentes").text(), "");
    EXPECT_EQ(Filho<QLabel>(Email(), "TextEnviosPendentes").text(), "");
    // With the path restored, one reload brings back the full queue.
    db.Conexao().Banco.SetParam("Database", caminho);
    Zap().updateTelaMensagensWhatsapp();
    conferir(Zap(), &Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp"));
}

// The rows of a read reach their views batch by batch: a read that fails
// part way takes the rows it had handed over out again, so no view shows a
// part of the queue as if it were the whole.
TEST_F(PanelsTest, AReadFailingPartWayLeavesNoRowInTheViews)
{
    // The customer's name is worked out as each row is fetched, after the
    // engine has sorted the rows: with customer 3 marked 'X' its rows, the
    // 99 oldest, fail while the 1,901 newer ones are being handed over.
    db.Executar("alter table clientes drop nomcli");
    // The computed name divides by zero only for customers marked 'X'. The error therefore
    // surfaces while rows are fetched, not when the statement is prepared.
    db.Executar("alter table clientes add nomcli computed by "
                "(iif(situacao = 'X', cast(1 / 0 as varchar(10)), 'Cliente ' || id))");
    // 2,000 e-mail rows. Ids 1 to 99 belong to customer 3 and the rest to customer 2. Even ids are
    // pending and odd ids sent, so there are 1,000 of each.
    db.Executar("execute block as declare n integer = 1; begin while (n <= 2000) do begin "
                "insert into mensagens_email (id, codcli, cobranca, enviado, tipo_da_cobranca, n_documento) values "
                "(:n, iif(:n < 100, 3, 2), '01/01/2030', trim(iif(mod(:n, 2) = 0, 'False', 'True')), 'uma_por_vez', "
                "'2001'); n = n + 1; end end");
    // Row count of each tab's view, in tab order.
    const auto contagens = [&] {
        QList<int> n;
        for (int a = 0; a < Filho<QTabWidget>(Email(), "Abas").count(); ++a)
            n << Filho<QTabWidget>(Email(), "Abas").widget(a)->findChild<QTreeWidget*>()->topLevelItemCount();
        return n;
    };
    Email().UpdateTelaMensagensEmail();
    const QList<int> inteira = contagens();
    // 1,000 rows in each of the first two tabs and none in the other two.
    EXPECT_EQ(inteira, (QList<int>{1000, 1000, 0, 0}));

    db.Executar("update clientes set situacao = 'X' where id = 3");
    // The fetch now fails on customer 3's rows after the newer rows have been handed over. The
    // views end empty, so the rows already given to them were taken out again.
    EXPECT_THROW(Email().UpdateTelaMensagensEmail(), TErroBanco);
    EXPECT_EQ(contagens(), (QList<int>{0, 0, 0, 0}));
    EXPECT_EQ(Filho<QLabel>(Email(), "TextEnviosPendentes").text(), "");

    db.Executar("update clientes set situacao = '1' where id = 3");
    Email().UpdateTelaMensagensEmail();
    EXPECT_EQ(contagens(), inteira);
    // Pending rows start at the lowest even id, 2, and finished rows at the highest odd id, 1999.
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensEmail")).value(0), "2");
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensFinalizadas")).value(0), "1999");
}

TEST_F(PanelsTest, ControlCharactersInNamesAreShownAsBlanks)
{
    // CR, LF and BEL stored in the name; each is expected to show as one blank.
    db.Executar(
        "update clientes set nomcli = 'MARIA' || ascii_char(13) || ascii_char(10) || 'DA SILVA' || ascii_char(7) "
        "where id = 1");
    fila.Zap(1, 1, "False");
    fila.Email(1, 1, "True");
    Zap().updateTelaMensagensWhatsapp();
    Email().UpdateTelaMensagensEmail();
    // `text` reads the display form, so CR LF becomes two blanks and the trailing BEL becomes one.
    EXPECT_EQ(Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp").topLevelItem(0)->text(2), "MARIA  DA SILVA ");
    EXPECT_EQ(Filho<QTreeWidget>(Email(), "ListaMensagensFinalizadas").topLevelItem(0)->text(2), "MARIA  DA SILVA ");
    // Only the view: the stored name is as it was.
    EXPECT_EQ(db.Valor("select nomcli from clientes where id = 1"), "MARIA\r\nDA SILVA\a");
}

// Every column is at least as wide as its header and its widest cell, with the default font and
// again with a larger font.
TEST_F(PanelsTest, EveryCellFitsItsColumn)
{
    // Several batches of the read; the widest texts come late and in the
    // middle, among many as long or longer in characters but narrower.
    const QString numeros = "(with recursive n(i) as (select 1 from rdb$database union all select i + 1 from n "
                            "where i < 600) select i from n)";
    // 600 customers, numbered 5001 to 5600. Only customer 5431 gets 20 W's; every other name is 30
    // i's. The widest name is therefore not the longest in characters, and width must be measured
    // in pixels across all batches.
    db.Executar(QString("insert into clientes (id, nomcli, telcel, situacao) select 5000 + i, "
                        "case when i = 431 then 'WWWWWWWWWWWWWWWWWWWW' else 'iiiiiiiiiiiiiiiiiiiiiiiiiiiiii' end, "
                        "'62999990000', '1' from %1")
                    .arg(numeros));
    // Rows with `i mod 3` equal to 1 fail and show their log. Row 97 is one of them and carries
    // the wide M's among narrow l's. Times run up to 6 × 600 + 1 seconds, so some pending cells
    // read "60:01".
    db.Executar(QString("insert into mensagens_zap (id, codcli, cobranca, tempo, tempo_mensagem_base, enviado, "
                        "tipo_da_cobranca, n_documento, log_erro, status_telcel1) select i, 5000 + i, '01/01/2030', "
                        "mod(i, 7) * 600, 1, case mod(i, 3) when 0 then 'False' when 1 then 'Numero Invalido' else "
                        "'True' end, 'uma_por_vez', '1', case when i = 97 then 'MMMMMMMMMMMMMMMMMMMMMMMMM' else "
                        "'lllllllllllllllllllllllllllllllllll' end, case mod(i, 3) when 1 then 'Falha' else "
                        "'Sucesso' end from %1")
                    .arg(numeros));
    db.Executar(QString("insert into mensagens_email (id, codcli, cobranca, enviado, tipo_da_cobranca, n_documento) "
                        "select i, 5000 + i, '01/01/2030', case mod(i, 3) when 0 then 'False' else 'True' end, "
                        "'uma_por_vez', '1' from %1")
                    .arg(numeros));

    // Also once the views' font has grown, over the same texts.
    for (const int pontos : {0, 14}) {
        SCOPED_TRACE(pontos);
        for (QTabWidget* abas : {&Filho<QTabWidget>(Zap(), "Abas"), &Filho<QTabWidget>(Email(), "Abas")})
            for (int a = 0; pontos && a < abas->count(); ++a) {
                auto* vista = abas->widget(a)->findChild<QTreeWidget*>();
                QFont fonte = vista->font();
                fonte.setPointSize(pontos);
                vista->setFont(fonte);
            }
        Zap().updateTelaMensagensWhatsapp();
        Email().UpdateTelaMensagensEmail();
        for (QTabWidget* abas : {&Filho<QTabWidget>(Zap(), "Abas"), &Filho<QTabWidget>(Email(), "Abas")})
            for (int a = 0; a < abas->count(); ++a) {
                auto* vista = abas->widget(a)->findChild<QTreeWidget*>();
                SCOPED_TRACE(vista->objectName().toStdString());
                for (int coluna = 0; coluna < vista->columnCount(); ++coluna) {
                    // The need of a column is the larger of its header's hint and every cell's
                    // size hint; the actual width must reach it.
                    int maisLarga = vista->header()->sectionSizeHint(coluna);
                    for (int linha = 0; linha < vista->topLevelItemCount(); ++linha)
                        maisLarga = std::max(maisLarga,
                                             vista->sizeHintForIndex(vista->model()->index(linha, coluna)).width());
                    EXPECT_GE(vista->columnWidth(coluna), maisLarga) << "column " << coluna;
                }
            }
    }
}

// Ticking a pending row, and rewriting its time cell, go through the view's model like ordinary
// edits.
TEST_F(PanelsTest, RowsCanBeTickedAndTheirTimeRewritten)
{
    fila.Zap(1, 2, "False", 10, 5);
    fila.Zap(2, 2, "True");
    Zap().updateTelaMensagensWhatsapp();
    QTreeWidget* pendentes = &Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp");
    QTreeWidgetItem* item = pendentes->topLevelItem(0);
    EXPECT_EQ(item->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(TdtmUtils::TemCheckBoxMarcado(pendentes));

    // What the view does when the operator clicks the box.
    int mudancas = 0;
    // Counts `itemChanged` signals. Both the tick and the text change must emit one, so the count
    // ends at 2.
    QObject::connect(pendentes, &QTreeWidget::itemChanged, [&] { ++mudancas; });
    // Sets the check state through the model, as a click on the box does.
    pendentes->model()->setData(pendentes->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(item->checkState(0), Qt::Checked);
    EXPECT_TRUE(TdtmUtils::TemCheckBoxMarcado(pendentes));

    // What the countdown does each second.
    item->setText(4, "00:14 segundos");
    // The model returns the rewritten time, while the caption in column 0 stays the message id.
    EXPECT_EQ(pendentes->model()->index(0, 4).data().toString(), "00:14 segundos");
    EXPECT_EQ(item->text(0), "1");
    EXPECT_EQ(mudancas, 2);
}

// The counter reads sent against sent plus pending. (0,0) and (3,0) both give the finished text,
// while (1,0) still counts "1 de 1". With one message the e-mail panel says "pendente" where
// WhatsApp says "concluído".
TEST_F(PanelsTest, CounterText)
{
    struct TCaso {
        int enviadas;
        int pendentes;
        QString zap;
        QString email;
    };
    const QList<TCaso> casos = {
        {0, 0, "Envios Concluídos!", "Envios Concluídos!"},
        {0, 1, "0 de 1 envio concluído", "0 de 1 envio pendente"},
        {1, 0, "1 de 1 envio concluído", "1 de 1 envio pendente"},
        {2, 3, "2 de 5 envios concluídos", "2 de 5 envios concluídos"},
        {3, 0, "Envios Concluídos!", "Envios Concluídos!"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.zap.toStdString());
        // Both tables are emptied, so the pending count is exactly that case's count.
        db.Executar("delete from mensagens_zap");
        db.Executar("delete from mensagens_email");
        for (int i = 0; i < caso.pendentes; ++i) {
            fila.Zap(i + 1, 1, "False");
            fila.Email(i + 1, 1, "False");
        }
        // The sent count is set directly on each panel, and the reload uses it when it writes the
        // counter.
        Zap().GMensagensEnviadas = caso.enviadas;
        Email().GMensagensEnviadas = caso.enviadas;
        Zap().updateTelaMensagensWhatsapp();
        Email().UpdateTelaMensagensEmail();
        EXPECT_EQ(Filho<QLabel>(Zap(), "TextEnviosPendentes").text(), caso.zap);
        EXPECT_EQ(Filho<QLabel>(Email(), "TextEnviosPendentes").text(), caso.email);
        const QLabel* contador = &Filho<QLabel>(Zap(), "TextEnviosPendentes");
        // The counter is centred horizontally: half the panel width minus half the label width,
        // both divided as integers.
        EXPECT_EQ(contador->x(), Zap().width() / 2 - contador->width() / 2);
    }
}

TEST_F(PanelsTest, ProgressBarTakesThePendingSeconds)
{
    QProgressBar* barra = &Filho<QProgressBar>(Zap(), "ProgressBar");
    Zap().UpdateTamanhoProgressBar();
    // With nothing pending, the bar keeps its maximum of 100.
    EXPECT_EQ(barra->maximum(), 100) << "nothing pending leaves the bar as it is";

    // Pending WhatsApp seconds are 10 + 5 and 7 + 0, which makes 22. Two pending e-mails at 7
    // seconds each make 14. The sent rows add nothing, and `AtualizarPaineis` sizes both bars.
    fila.Zap(1, 1, "False", 10, 5);
    fila.Zap(2, 1, "False", 7, 0);
    fila.Zap(3, 1, "True", 100, 100);
    fila.Email(1, 1, "False");
    fila.Email(2, 1, "False");
    fila.Email(3, 1, "True");
    Filho<QLineEdit>(Email(), "Segundos").setText("7");
    AtualizarPaineis();
    EXPECT_EQ(barra->maximum(), 22);
    EXPECT_EQ(barra->value(), 0);
    EXPECT_EQ(Filho<QProgressBar>(Email(), "ProgressBar").maximum(), 14);
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp")), (QStringList{"1", "2"}));

    // The seconds field goes into no statement: a hostile text sizes nothing.
    Filho<QLineEdit>(Email(), "Segundos").setText("1 from rdb$database; --");
    Email().UpdateTamanhoProgressBar();
    EXPECT_EQ(Filho<QProgressBar>(Email(), "ProgressBar").maximum(), 14);

    // Thirty steps on a bar of 22 must stop at the maximum.
    for (int i = 0; i < 30; ++i)
        Zap().IncrementProgressBar();
    EXPECT_EQ(barra->value(), 22);
}

// Reloads while a background task keeps reading and updating the same table.
TEST_F(PanelsTest, RefreshWhileABackgroundTaskReadsTheSameTables)
{
    // Of ids 1 to 40, the 13 multiples of 3 are sent and the other 27 are pending.
    for (int i = 1; i <= 40; ++i)
        fila.Zap(i, 2, i % 3 ? "False" : "True", 30, 10);
    std::atomic<bool> parar{false};
    std::atomic<int> leituras{0};
    std::atomic<bool> falhou{false};
    // The task loops until told to stop. Any exception, a database error among them, sets `falhou`
    // instead of escaping the task.
    IniciarTarefa([&] {
        try {
            while (!parar) {
                // What a send task does each second: read the queue, check
                // a row, take a second off it.
                const TResultado r = frmTelaConexao->QryResult(
                    "select mz.id, sum(mz.tempo + mz.tempo_mensagem_base) as tempo from mensagens_zap mz "
                    "where mz.enviado = 'False' group by mz.id order by mz.id");
                const QString id = r.FieldByName("ID");
                utils.GetCheckagem("select enviado from mensagens_zap where id = " + id);
                // The update only lowers the time while it is positive and never touches the
                // status, so the view counts stay fixed.
                ExecutarComando("update mensagens_zap set tempo = tempo - 1 where id = " + id + " and tempo > 0");
                ++leituras;
            }
        } catch (...) {
            falhou = true;
        }
    });
    // Every one of the 30 reloads must show 27 pending and 13 finished rows. Events are processed
    // between reloads.
    for (int i = 0; i < 30; ++i) {
        Zap().updateTelaMensagensWhatsapp();
        ASSERT_EQ(Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp").topLevelItemCount(), 27);
        ASSERT_EQ(Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas").topLevelItemCount(), 13);
        QApplication::processEvents();
    }
    // Stops the loop and waits for the task. The task must have completed at least one pass
    // without an error.
    parar = true;
    EsperarTarefas();
    EXPECT_FALSE(falhou);
    EXPECT_GT(leituras, 0);
}

TEST_F(PanelsTest, ClosedPanelIsCreatedAnewAndNeverByTheRefresh)
{
    Zap().GMensagensEnviadas = 4;
    Zap().GClicouNoBotao = true;
    // Deleting the panel must reset its global pointer to null.
    delete frmTelaPainelDeMensagensWhatsapp;
    EXPECT_EQ(frmTelaPainelDeMensagensWhatsapp, nullptr);

    fila.Email(1, 1, "False");
    // The common refresh skips a closed panel without recreating it, and still reloads the open
    // e-mail panel.
    AtualizarPaineis();
    EXPECT_EQ(frmTelaPainelDeMensagensWhatsapp, nullptr) << "the refresh opens no panel";
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensEmail")), QStringList{"1"});

    // The flag is set so that the new panel can be seen clearing it. A new panel starts with no
    // sent count, no click and no send in progress, and its views stay empty until a reload.
    GEnviandoWhatsapp = true;
    frmTelaPainelDeMensagensWhatsapp = new TfrmTelaPainelDeMensagensWhatsapp();
    EXPECT_EQ(Zap().GMensagensEnviadas, 0);
    EXPECT_FALSE(Zap().GClicouNoBotao);
    EXPECT_FALSE(GEnviandoWhatsapp);
    EXPECT_EQ(Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp").topLevelItemCount(), 0) << "creation reads nothing";

    // Closing both panels nulls both pointers. A second call, with both pointers already null,
    // must also pass.
    EncerrarPaineis();
    EXPECT_EQ(frmTelaPainelDeMensagensWhatsapp, nullptr);
    EXPECT_EQ(frmTelaPainelDeMensagensEmail, nullptr);
    EncerrarPaineis();
}

// Only whole captions match: with "12" and "120" present, "1" is not found. An empty list contains
// nothing.
TEST_F(PanelsTest, MeuContainsComparesWholeCaptions)
{
    QTreeWidget lista;
    EXPECT_FALSE(TfrmTelaPainelDeMensagensWhatsapp::MeuContains(&lista, "12"));
    lista.addTopLevelItem(new QTreeWidgetItem(QStringList{"12"}));
    lista.addTopLevelItem(new QTreeWidgetItem(QStringList{"120"}));
    EXPECT_TRUE(TfrmTelaPainelDeMensagensWhatsapp::MeuContains(&lista, "12"));
    EXPECT_TRUE(TfrmTelaPainelDeMensagensWhatsapp::MeuContains(&lista, "120"));
    EXPECT_FALSE(TfrmTelaPainelDeMensagensWhatsapp::MeuContains(&lista, "1"));
}

// The colour lists keep messages by number, as many times as each stands in
// a list; a caption holds a message only when it writes the number as the
// database writes it.
TEST(ListaDeCores, IdsAreNumbersCountedAsOftenAsAdded)
{
    // Ids are kept as numbers, once for each addition: `Add(120, 2)` adds two entries. `Itens`
    // lists them in descending numeric order with repeats, so -3 comes last.
    TListaDeCores lista;
    lista.Add(12);
    lista.Add(7);
    lista.Add(-3);
    lista.Add(12);
    lista.Add(120, 2);
    EXPECT_EQ(lista.Itens(), (QStringList{"120", "120", "12", "12", "7", "-3"}));
    const struct {
        const char* id;
        bool tem;
    } casos[] = {{"12", true},    {"7", true},    {"007", false}, {"-3", true}, {"abc", false},
                 {"0012", false}, {"+12", false}, {"12 ", false}, {"", false},  {"1", false}};
    // A caption matches only when it is the plain decimal form of an id. Leading zeros, a plus
    // sign, a trailing blank, text and the empty string all fail, and "1" does not match 12.
    for (const auto& caso : casos)
        EXPECT_EQ(lista.Contains(QString::fromLatin1(caso.id)), caso.tem) << caso.id;
    // `Remover` takes off the given number of entries. After one of the two 12s is removed, the
    // other remains.
    lista.Remover(12, 1);
    EXPECT_TRUE(lista.Contains("12")) << "still there once";
    lista.Remover(12, 1);
    lista.Remover(120, 2);
    EXPECT_EQ(lista.Itens(), (QStringList{"7", "-3"}));
    lista.Clear();
    EXPECT_TRUE(lista.Itens().isEmpty());
    EXPECT_FALSE(lista.Contains("7"));
}

// An ERP that keeps two customers under one code doubles the rows the
// panels' statements give for a message of that code: each message is still
// shown once in each view it belongs to, and the ids that follow in the
// statement still find their places.
TEST_F(PanelsTest, ACodeTheErpGivesTwoCustomersShowsEachMessageOnce)
{
    // Gives code 2 a second customer, so every join on code 2 now returns two rows.
    DobrarCliente2();
    // Messages 5, 4 and 2 belong to the doubled code. Messages 6, 3 and 1 belong to customers with
    // a single record.
    for (const auto& [id, codcli, enviado] :
         {std::tuple{6, 1, "False"}, std::tuple{5, 2, "False"}, std::tuple{4, 2, "True"}, std::tuple{3, 1, "True"},
          std::tuple{2, 2, "Deletado"}, std::tuple{1, 3, "False"}}) {
        fila.Zap(id, codcli, enviado);
        fila.Email(id, codcli, enviado);
    }
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        Zap().updateTelaMensagensWhatsapp();
        Email().UpdateTelaMensagensEmail();
        // Each message still appears once, and the ids that follow a doubled one keep their order.
        // Pending rows ascend; finished and deleted rows descend.
        EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp")), (QStringList{"1", "5", "6"}));
        EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensFinalizadas")), (QStringList{"4", "3"}));
        EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Zap(), "ListaMensagensExcluidas")), QStringList{"2"});
        EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensEmail")), (QStringList{"1", "5", "6"}));
        EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensFinalizadas")), (QStringList{"4", "3"}));
        EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensExcluidas")), QStringList{"2"});
        // The colour lists also hold each message once: green holds 4 and 3, and blue holds 2.
        EXPECT_EQ(Email().GPintarDeVerde.Itens(), (QStringList{"4", "3"}));
        EXPECT_EQ(Email().GPintarDeAzul.Itens(), QStringList{"2"});
        for (QTreeWidget* pendentes : {&Filho<QTreeWidget>(Zap(), "ListaMensagensWhatsapp"),
                                       &Filho<QTreeWidget>(Email(), "ListaMensagensEmail")})
            for (int i = 0; i < pendentes->topLevelItemCount(); ++i)
                EXPECT_EQ(TPainelDeMensagens::IndiceDaImagem(pendentes->topLevelItem(i)), -1) << i;
        // Three pending messages, not four, despite the doubled rows.
        EXPECT_EQ(Filho<QLabel>(Zap(), "TextEnviosPendentes").text(), "0 de 3 envios concluídos");
    }
}

// A reload reads only what changed since the last one and changes only
// those rows. Whatever the queue became since (a row sent, rows queued or
// deleted by the handful or by the hundred, sent rows deleted, customers
// renamed, given other phones, removed or doubled, rows taken out of the
// table, nothing left), made through this program's connection or another
// one, a transaction open across the last reload or across a panel's whole
// read among them, and whether the reload is the operator's or the send's
// (read on a task), the views show exactly what a panel opened afresh
// shows: the same rows, texts, icons and colours, colour lists and counter.
// The rows the operator ticked or chose, and the focused one, stay so as
// long as their message stays in their view.
TEST_F(PanelsTest, AReloadShowsWhatAReloadIntoEmptyViewsShows)
{
    // A second connection to the same database, built from the first one's "key=value" parameters.
    // `section('=', 1)` keeps everything after the first '=', including any later '='. Changes
    // made through it count as made elsewhere.
    TBancoDeDados outra;
    for (const QString& p : db.Conexao().Banco.Params())
        outra.SetParam(p.section('=', 0, 0), p.section('=', 1));
    // Kept outside the steps so that the transaction opened in one step stays open through the
    // next ones until a later step commits it.
    std::unique_ptr<TConexaoFirebird> aberta;
    std::unique_ptr<TTransacaoFirebird> transacao;

    // Queues the ids from `ADe` to `AAte` on both channels. WhatsApp times are `id % 7` and 1.
    const auto acrescentar = [&](int ADe, int AAte, int ACodcli, const QString& AEnviado) {
        for (int id = ADe; id <= AAte; ++id) {
            fila.Zap(id, ACodcli, AEnviado, id % 7, 1);
            fila.Email(id, ACodcli, AEnviado);
        }
    };
    // Sets `enviado` on both tables for the rows matching the condition, through either
    // connection.
    const auto mudar = [](auto& ABanco, const QString& ACondicao, const QString& AEnviado) {
        for (const char* tabela : {"mensagens_zap", "mensagens_email"})
            ABanco.Executar(QString("update %1 set enviado = '%2' where %3").arg(tabela, AEnviado, ACondicao));
    };
    // The steps run in order, and each is followed by a check of both panels. Later steps rely on
    // ids and on the open transaction left by earlier ones, so the list cannot be reordered
    // freely.
    const QList<std::pair<const char*, std::function<void()>>> passos = {
        {"a first queue",
         [&] {
             acrescentar(1, 30, 1, "False");
             acrescentar(31, 40, 4, "False");
             acrescentar(200, 229, 3, "False");
             // Mixes every status into the first queue. Message 33, for customer 4, is sent to two
             // phones, and phone 2 fails.
             mudar(db, "id in (3, 8, 33) or id between 11 and 25", "True");
             mudar(db, "id in (5, 36)", "Deletado");
             mudar(db, "id = 7", "Promissoria");
             mudar(db, "id = 9", "Data Invalida");
             db.Executar("update mensagens_zap set status_telcel1 = 'Sucesso', status_telcel2 = 'Falha' "
                         "where id = 33");
         }},
        {"the oldest pending row sent", [&] { mudar(db, "id = 1", "True"); }},
        {"a handful queued elsewhere",
         [&] {
             for (int id = 41; id <= 43; ++id) {
                 outra.Executar(TFilaDeTeste::InsercaoZap(id, 2, "False", 3, 1));
                 outra.Executar(TFilaDeTeste::InsercaoEmail(id, 2, "False"));
             }
         }},
        {"a failure and a number that does not exist",
         [&] {
             mudar(db, "id = 2", "Numero Invalido");
             db.Executar("update mensagens_email set enviado = 'E-mail Invalido' where id = 2");
         }},
        {"a row sent by a transaction still open, and one sent after it began",
         [&] {
             // A third connection, on the same database file, holds a write transaction that marks
             // message 40 sent without committing. Message 39 is then marked sent and committed
             // through the other connection.
             aberta = std::make_unique<TConexaoFirebird>(
                 TDadosDeConexaoFirebird{{}, {}, db.Caminho(), "SYSDBA", "masterkey", "WIN1252"});
             transacao = std::make_unique<TTransacaoFirebird>(*aberta, TTransacaoFirebird::TModo::Escrita);
             aberta->ExecutarEm(*transacao, {"update mensagens_zap set enviado = 'True' where id = 40",
                                             "update mensagens_email set enviado = 'True' where id = 40"});
             mudar(outra, "id = 39", "True");
         }},
        {"the panels opened anew, that transaction still open",
         [&] {
             // The panels are closed and opened again while that transaction is still uncommitted.
             EncerrarPaineis();
             AbrirPainelDeTeste(frmTelaPainelDeMensagensWhatsapp);
             AbrirPainelDeTeste(frmTelaPainelDeMensagensEmail);
         }},
        {"that transaction committed", [&] { transacao->Confirmar(); }},
        {"the oldest sent row and another deleted elsewhere", [&] { mudar(outra, "id in (1, 12)", "TrueDeletado"); }},
        {"many pending rows deleted", [&] { mudar(db, "id between 10 and 38 and enviado = 'False'", "Deletado"); }},
        {"many queued", [&] { acrescentar(44, 143, 3, "False"); }},
        {"customers renamed and given other phones and addresses elsewhere",
         [&] {
             // The queue rows do not change here, only the customers they join. Shown names,
             // phones and addresses must still follow.
             outra.Executar("update clientes set nomcli = 'PEDRO RENOMEADO', email = 'pedro@example.com' where id = 3");
             outra.Executar("update clientes set telcel = '62911110000', telcel2 = '62922220000' where id = 4");
         }},
        {"a customer code doubled", [&] { DobrarCliente2(); }},
        {"rows of the doubled code sent and queued",
         [&] {
             mudar(db, "id = 41", "True");
             acrescentar(144, 150, 2, "False");
         }},
        {"a customer removed elsewhere", [&] { outra.Executar("delete from clientes where id = 4"); }},
        {"rows taken out of the tables elsewhere",
         [&] {
             outra.Executar("delete from mensagens_zap where id in (2, 30, 100)");
             outra.Executar("delete from mensagens_email where id in (2, 30, 100)");
         }},
        {"nothing left",
         [&] {
             db.Executar("delete from mensagens_zap");
             db.Executar("delete from mensagens_email");
         }},
        {"a queue again", [&] { acrescentar(151, 160, 1, "False"); }},
    };

    // Where a view's row stands: its message and how many rows of that
    // message come before it.
    const auto chave = [](const QTreeWidget* AVista, const QTreeWidgetItem* AItem) {
        int antes = 0;
        for (int i = 0; AVista->topLevelItem(i) != AItem; ++i)
            antes += AVista->topLevelItem(i)->text(0) == AItem->text(0);
        return QString("%1/%2").arg(AItem->text(0)).arg(antes);
    };
    // The keys of the ticked and selected rows, and the key of the focused row (empty if none).
    struct TMarcas {
        QSet<QString> marcadas;
        QSet<QString> escolhidas;
        QString atual;
    };
    const auto vistasDe = [](QTabWidget* AAbas) {
        QList<QTreeWidget*> vistas;
        for (int a = 0; a < AAbas->count(); ++a)
            vistas << AAbas->widget(a)->findChild<QTreeWidget*>();
        return vistas;
    };
    const auto marcas = [&](QTreeWidget* AVista) {
        TMarcas m;
        for (int i = 0; i < AVista->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = AVista->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked)
                m.marcadas << chave(AVista, item);
            if (item->isSelected())
                m.escolhidas << chave(AVista, item);
        }
        if (AVista->currentItem())
            m.atual = chave(AVista, AVista->currentItem());
        return m;
    };
    // Applies recorded marks to the rows whose keys still exist. The fresh panel thus carries
    // exactly the marks that should survive a reload.
    const auto marcar = [&](QTreeWidget* AVista, const TMarcas& AMarcas) {
        for (int i = 0; i < AVista->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = AVista->topLevelItem(i);
            const QString c = chave(AVista, item);
            if (AMarcas.marcadas.contains(c))
                item->setCheckState(0, Qt::Checked);
            if (AMarcas.escolhidas.contains(c))
                item->setSelected(true);
            if (AMarcas.atual == c)
                AVista->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        }
    };
    // Turns a panel into lines. For each view there is a header line with its sorted ticks,
    // selection and focus, then one line per row with every cell, the icon and the colour. The
    // five colour lists and the counter come last.
    const auto mostrado = [&](TPainelDeMensagens& APainel, QTabWidget* AAbas, const QLabel* AContador) {
        QStringList visto;
        for (QTreeWidget* vista : vistasDe(AAbas)) {
            const TMarcas m = marcas(vista);
            QStringList marcadas(m.marcadas.cbegin(), m.marcadas.cend());
            QStringList escolhidas(m.escolhidas.cbegin(), m.escolhidas.cend());
            marcadas.sort();
            escolhidas.sort();
            visto << QString("view %1, ticked %2, chosen %3, focused %4")
                         .arg(vista->objectName(), marcadas.join(','), escolhidas.join(','), m.atual);
            for (int i = 0; i < vista->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = vista->topLevelItem(i);
                QStringList celulas;
                for (int c = 0; c < vista->columnCount(); ++c)
                    celulas << item->text(c);
                visto << celulas.join('|') + QString(" icon %1 colour %2")
                                                 .arg(TPainelDeMensagens::IndiceDaImagem(item))
                                                 .arg(item->foreground(0).color().name());
            }
        }
        for (const TListaDeCores* lista : {&APainel.GPintarDeVerde, &APainel.GPintarDeVermelho, &APainel.GPintarDeAzul,
                                           &APainel.GPintarDeLaranja, &APainel.GPintarDePreto})
            visto << "colour list: " + lista->Itens().join(',');
        visto << AContador->text();
        return visto;
    };
    // Ticks the first and last rows, selects the middle one and focuses the last, then records
    // these marks. It reloads the panel by the chosen path, builds a fresh panel of the same type,
    // reloads that and gives it the recorded marks. The two panels must then read the same, line
    // by line.
    const auto conferir = [&](auto& APainel, const auto& ARecarregar, bool ADoEnvio) {
        QHash<QString, TMarcas> antes;
        for (QTreeWidget* vista : vistasDe(&Filho<QTabWidget>(APainel, "Abas"))) {
            // The operator ticked and chose rows since the last reload.
            if (vista->topLevelItemCount() > 0) {
                // With one row, the first, middle and last rows are the same row.
                const int ultima = vista->topLevelItemCount() - 1;
                vista->topLevelItem(0)->setCheckState(0, Qt::Checked);
                vista->topLevelItem(ultima)->setCheckState(0, Qt::Checked);
                vista->topLevelItem(ultima / 2)->setSelected(true);
                vista->setCurrentItem(vista->topLevelItem(ultima), 0, QItemSelectionModel::NoUpdate);
            }
            antes.insert(vista->objectName(), marcas(vista));
        }
        if (ADoEnvio) {
            // The send's path: the panel's refresh through its `IPainelDoLaco` interface, followed
            // by `ConcluirRecarga`. The comparison runs only after both.
            static_cast<IPainelDoLaco&>(APainel).AtualizarTela();
            APainel.ConcluirRecarga();
        } else {
            ARecarregar(APainel);
        }
        // A new panel of the same concrete type, sized like the one under test.
        std::remove_reference_t<decltype(APainel)> afresco;
        afresco.resize(APainel.size());
        ARecarregar(afresco);
        for (QTreeWidget* vista : vistasDe(&Filho<QTabWidget>(afresco, "Abas")))
            marcar(vista, antes.value(vista->objectName()));
        const QStringList recarregado = mostrado(APainel, &Filho<QTabWidget>(APainel, "Abas"),
                                                 &Filho<QLabel>(APainel, "TextEnviosPendentes"));
        const QStringList esperado = mostrado(afresco, &Filho<QTabWidget>(afresco, "Abas"),
                                              &Filho<QLabel>(afresco, "TextEnviosPendentes"));
        // The sizes are compared first. The lines are then compared up to the shorter length, so a
        // mismatch reports the panel and the index of the first line that differs.
        EXPECT_EQ(recarregado.size(), esperado.size());
        for (qsizetype k = 0; k < std::min(recarregado.size(), esperado.size()); ++k)
            EXPECT_EQ(recarregado[k], esperado[k]) << APainel.objectName().toStdString() << ", line " << k;
    };
    // On even steps the e-mail panel uses the send's path, and on odd steps WhatsApp does. Each
    // panel thus alternates between the two paths.
    for (int i = 0; i < passos.size(); ++i) {
        SCOPED_TRACE(passos[i].first);
        passos[i].second();
        // The operator's reload and the send's in turn.
        conferir(
            Zap(), [](TfrmTelaPainelDeMensagensWhatsapp& AP) { AP.updateTelaMensagensWhatsapp(); }, i % 2 == 1);
        conferir(
            Email(), [](TfrmTelaPainelDeMensagensEmail& AP) { AP.UpdateTelaMensagensEmail(); }, i % 2 == 0);
    }
    // The last queue is the one shown.
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensEmail")).size(), 10);
    // Only the last ten messages, 151 to 160, remain pending; 151 comes first.
    EXPECT_EQ(Legendas(&Filho<QTreeWidget>(Email(), "ListaMensagensEmail")).value(0), "151");
}

TEST_F(PanelsTest, GreetingNamesFallBackToTheCustomerName)
{
    // Contact 1 holds only blanks and a tab. Contact 2 has a name with blanks around it.
    db.Executar(
        "update clientes set telcel_contato = '  ' || ASCII_CHAR(9), telcel2_contato = ' Fulano ' where id = 3");
    // The blank contact falls back to the customer's name, while the other keeps its blanks as
    // stored.
    EXPECT_EQ(Zap().GetNomesDosContatos("3"), (QStringList{"PEDRO SEM CONTATO", " Fulano "}));
    EXPECT_EQ(Zap().GetNomesDosContatos("1"), (QStringList{"Maria", "Escritório Maria"}));
    EXPECT_EQ(Zap().GetNomesDosContatos("2"), (QStringList{"João", "JOÃO D'ÁVILA CONCEIÇÃO"}));
    // An unknown code gives no names. So does a code holding SQL, which must not match every
    // customer.
    EXPECT_EQ(Zap().GetNomesDosContatos("99"), QStringList{});
    EXPECT_EQ(Zap().GetNomesDosContatos("1 or 1=1"), QStringList{});
}

// At a width of 1000, the four buttons are centred at 200, 400, 600 and 800, within one pixel. The
// tabs span the full width.
TEST_F(PanelsTest, LayoutFollowsThePanelsWidth)
{
    Zap().resize(1000, 600);
    const auto centro = [](QWidget* AW) { return AW->x() + AW->width() / 2; };
    EXPECT_NEAR(centro(&Filho<QPushButton>(Zap(), "BotaoDeletarMensagens")), 200, 1);
    EXPECT_NEAR(centro(&Filho<QPushButton>(Zap(), "BotaoVizualizarCobranca")), 400, 1);
    EXPECT_NEAR(centro(&Filho<QPushButton>(Zap(), "BotaoIniciarEnvio")), 600, 1);
    EXPECT_NEAR(centro(&Filho<QPushButton>(Zap(), "BotaoCancelarEnvio")), 800, 1);
    const int h = Filho<QTabWidget>(Zap(), "Abas").height();
    EXPECT_EQ(Filho<QTabWidget>(Zap(), "Abas").width(), 1000);
    // The tab height is the panel height less 42 and 187. The progress bar and the lower buttons
    // sit at fixed offsets below the tabs.
    EXPECT_EQ(h, 600 - 42 - 187);
    EXPECT_EQ(Filho<QProgressBar>(Zap(), "ProgressBar").y(), h + 48);
    EXPECT_EQ(Filho<QPushButton>(Zap(), "BotaoIniciarEnvio").y(), h + 102);
    EXPECT_EQ(Filho<QPushButton>(Zap(), "BotaoPersonalizarMensagemBase").y(), h + 186);
}

TEST_F(PanelsTest, PersonalizarMensagemOpensTheEditorOnEachTextOfItsChannel)
{
    struct TItem {
        const char* nome;
        const char* legenda;
        bool visivel;
        bool dica;
        const char* coluna;
        const char* tabela;
    };
    struct TPainel {
        TPainelDeMensagens* painel;
        QPushButton* botao;
        const char* canal;
        QList<TItem> itens;
    };
    // For each panel: its menu button, the channel submenu's title, and each item's name, caption,
    // visibility and hint. When `dica` is false, the hint must equal the caption. The table and
    // column give where that item's text is stored.
    const QList<TPainel> paineis = {
        {&Zap(),
         &Filho<QPushButton>(Zap(), "BotaoPersonalizarMensagemBase"),
         "Whatsapp",
         {{"OpcWppTodasDeUmavez", "Todas de uma vez", false, false, "todas_de_uma_vez", "mensagem_base_zap"},
          {"OpcBoleto", "Boleto", true, true, "uma_por_vez", "mensagem_base_zap"},
          {"OpcWppPromissoria", "Promissória", true, true, "mensagem", "mensagem_base_promissoria_zap"},
          {"Pesquisa1", "Pesquisa", true, false, "pesquisa", "mensagem_pesquisa"}}},
        {&Email(),
         &Filho<QPushButton>(Email(), "BotaoPersonalizarMensagemBase"),
         "E-Mail",
         {{"OpcEmailTodasDeUmaVez", "Todas de uma vez", false, false, "todas_de_uma_vez", "mensagem_base_email"},
          {"OpcBoleto", "Boleto", true, true, "uma_por_vez", "mensagem_base_email"},
          {"OpcEmailPromissoria", "Promissória", true, true, "mensagem", "mensagem_base_promissoria_email"}}},
    };
    for (const TPainel& p : paineis) {
        SCOPED_TRACE(p.canal);
        QMenu* menu = p.painel->OptionsMensagemBase;
        // A click opens the menu at the button's global position, moved up 30 pixels.
        p.botao->click();
        ASSERT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->pos(), p.botao->mapToGlobal(QPoint(0, -30)));
        menu->hide();

        // The top menu holds a single action, whose submenu is titled after the channel.
        ASSERT_EQ(menu->actions().size(), 1);
        QMenu* canal = menu->actions()[0]->menu();
        ASSERT_NE(canal, nullptr);
        EXPECT_EQ(canal->title(), p.canal);
        ASSERT_EQ(canal->actions().size(), p.itens.size());
        for (int i = 0; i < p.itens.size(); ++i) {
            const TItem& item = p.itens[i];
            SCOPED_TRACE(item.legenda);
            QAction* acao = canal->actions()[i];
            EXPECT_EQ(acao->objectName(), item.nome);
            EXPECT_EQ(acao->text(), item.legenda);
            EXPECT_EQ(acao->isVisible(), item.visivel);
            EXPECT_EQ(acao->toolTip(), item.dica ? "Clique para personalizar o texto da mensagem" : item.legenda);

            // The editor opens modally on the item's text and is freed when it closes.
            QStringList visto;
            // `trigger` blocks while the modal editor is open. The zero-delay timer therefore runs
            // inside the editor's loop, records the editor's table, charge type, text and
            // modality, and then rejects it.
            QTimer::singleShot(0, [&] {
                TfrmTelaEditarMensagemBase* editor = frmTelaEditarMensagemBase;
                visto << editor->GTabela << editor->GTipoDaCobranca
                      << editor->findChild<QPlainTextEdit*>()->toPlainText() << QString::number(editor->isModal());
                editor->reject();
            });
            acao->trigger();
            // The editor must show the stored text split by `LinhasDoTexto` and joined with '\n'.
            const QString guardado = db.Valor(QString("select %1 from %2").arg(item.coluna, item.tabela));
            EXPECT_EQ(visto, (QStringList{item.tabela, item.coluna,
                                          TfrmTelaEditarMensagemBase::LinhasDoTexto(guardado).join('\n'), "1"}));
            // Once closed, the editor is freed and its global pointer is null.
            EXPECT_EQ(frmTelaEditarMensagemBase, nullptr);
        }
    }

    // On the e-mail panel the menu is also the button's context menu.
    QPushButton* botao = &Filho<QPushButton>(Email(), "BotaoPersonalizarMensagemBase");
    // A mouse context-menu event at (5, 5). The e-mail button opens the menu for it, while the
    // WhatsApp button must not.
    QContextMenuEvent clique(QContextMenuEvent::Mouse, QPoint(5, 5), botao->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(botao, &clique);
    EXPECT_TRUE(Email().OptionsMensagemBase->isVisible());
    Email().OptionsMensagemBase->hide();
    QApplication::sendEvent(&Filho<QPushButton>(Zap(), "BotaoPersonalizarMensagemBase"), &clique);
    EXPECT_FALSE(Zap().OptionsMensagemBase->isVisible());
}
