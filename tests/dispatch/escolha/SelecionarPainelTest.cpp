/*
 * Tests of the message-panel chooser that opens after a charge is queued. They check which panel
 * each of its buttons embeds, how the frame of 46 asterisk labels is swept in colours by a
 * background task, that closing it mid-sweep leaves no task running and opens nothing, and that
 * Esc from a panel shows the home screen while a send goes on. The call that opens the chooser
 * blocks in its modal loop, so TNoSeletor acts on it from a timer. TAbridorDeTeste and
 * TPassosDaAnimacao replace the program's opener and sleeper hooks while they live.
 */
#include "app/TelaInicial.h"
#include "app/TelaProvaFinal.h"
#include "collection/TelaCobrancaParcialAVencer.h"
#include "data/Configuracao.h"
#include "data/TelaConexao.h"
#include "dispatch/escolha/TelaSelecionarPainelDeMensagens.h"
#include "dispatch/paineis/PainelDeTeste.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "platform/FormatoBrasileiro.h"
#include "support/DialogosRoteirizados.h"
#include "support/FilhosDaJanela.h"
#include "support/GatewayDeTeste.h"
#include "support/ImpressaoQt.h"
#include "support/RelogioVirtual.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Compared by exact RGB, so it must match the chooser's first colour component by component; by
// name it prints as #00bfff.
const QColor AzulCeuProfundo(0, 191, 255);

// The text colour as the label's palette holds it; the checks compare this value, not rendered
// pixels.
QColor Cor(const QLabel* ALabel)
{
    return ALabel->palette().color(QPalette::WindowText);
}

// Acts on the chooser from inside its modal loop, once it is open.
class TNoSeletor {
public:
    // The timer starts here, so the object must exist before the call that opens the chooser,
    // because that call only returns once the chooser has closed.
    explicit TNoSeletor(std::function<void(TfrmTelaSelecionarPainelDeMensagens&)> AAcao) : m_acao(std::move(AAcao))
    {
        m_relogio.setInterval(5);
        QObject::connect(&m_relogio, &QTimer::timeout, [this] {
            // Null, or a cast that fails on any other dialog, until the chooser is the active
            // modal widget, so early ticks do nothing.
            auto* seletor = qobject_cast<TfrmTelaSelecionarPainelDeMensagens*>(QApplication::activeModalWidget());
            if (!seletor || !m_acao)
                return;
            // The action is cleared before it runs, so a tick that fires while the action itself
            // waits in an event loop cannot start it a second time; clearing it is also what Agiu
            // reports.
            std::exchange(m_acao, nullptr)(*seletor);
        });
        m_relogio.start();
    }
    // Checked after the opening call returns, to prove the chooser really appeared and was acted
    // on.
    bool Agiu() const { return !m_acao; }

private:
    QTimer m_relogio;
    std::function<void(TfrmTelaSelecionarPainelDeMensagens&)> m_acao;
};

// The real program's window over the fixture database, with the WhatsApp
// account linked at the fake gateway.
class SelecionarPainelTest : public ::testing::Test {
protected:
    // dtmUtils points at the fixture's own object and is reset to null in TearDown, so the global
    // never outlives it; the row, the gateway replies and the connection data are all set before
    // the window is built.
    void SetUp() override
    {
        dtmUtils = &utils;
        db.Executar("insert into numero_zap values ('62999990000', '1234')");
        // The pattern matches any instance, so the linked account reads as open, and the profile
        // picture request gets a URL.
        gateway.Responder("GET", "/instance/connectionState/.*",
                          TFakeGateway::Json(200, R"({"instance":{"state":"open"}})"));
        gateway.Responder("POST", "/chat/fetchProfilePictureUrl/.*",
                          TFakeGateway::Json(200, R"({"profilePictureUrl":"https://pps.example/f.jpg"})"));
        DadosArqIni d;
        d.CaminhoBancoDeDados = db.Caminho();
        d.Usuario = "SYSDBA";
        d.Senha = "masterkey";
        SetDadosArqIni(d);
        janela = std::make_unique<TfrmTelaProvaFinal>();
        janela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    }
    void TearDown() override
    {
        // The window goes first, while dtmUtils still points at a live object.
        janela.reset();
        dtmUtils = nullptr;
    }

    // The screen shown in the main window's stack; tests compare it with the globals of the panels
    // and of the home screen.
    QWidget* TelaAtual() { return Filho<QStackedWidget>(*janela, "PanelTelas").currentWidget(); }

    // "Cobrança Parcial", every title due in the next days, document 6001
    // ticked, then "Fazer Cobrança", which returns once the chooser closed.
    void Cobrar()
    {
        Filho<QToolButton>(*janela, "BotaoCobrancaParcial").click();
        ASSERT_NE(frmTelaCobrancaParcialAVencer, nullptr);
        const TfrmTelaCobrancaParcialAVencer& tela = *frmTelaCobrancaParcialAVencer;
        // Due dates from today to two days on, in the format the program's fields take.
        Filho<QLineEdit>(tela, "Vencimento1").setText(FormatarData(QDate::currentDate()));
        Filho<QLineEdit>(tela, "Vencimento2").setText(FormatarData(QDate::currentDate().addDays(2)));
        Filho<QAbstractButton>(tela, "BotaoAddAllClients").click();
        auto& lista = Filho<QTreeWidget>(tela, "CobrarClientes");
        // Column 2 holds the document number; every row of 6001 is ticked, however many dues it
        // lists.
        for (int i = 0; i < lista.topLevelItemCount(); ++i)
            if (lista.topLevelItem(i)->text(2) == "6001")
                lista.topLevelItem(i)->setCheckState(0, Qt::Checked);
        // The click runs synchronously, so the chooser's modal loop, and any pending TNoSeletor
        // action, runs inside it.
        Filho<QAbstractButton>(tela, "BotaoFazerCobranca").click();
    }

    TBancoDeTeste db;
    TdtmUtils utils;
    TDialogosRoteirizados dialogos;
    TGatewayDeTeste gateway;
    std::unique_ptr<TfrmTelaProvaFinal> janela;
};

// The openers as the chooser calls them, recorded.
class TAbridorDeTeste : public IAbridorDePaineis {
public:
    // The destructor uninstalls it again, so no later code calls a destroyed opener.
    TAbridorDeTeste() { InstalarAbridorDePaineis(this); }
    ~TAbridorDeTeste() override { InstalarAbridorDePaineis(nullptr); }
    void PainelDeMensagemWpClick() override { chamadas << "Whatsapp"; }
    void PainelDeMensagemEmaiClick() override { chamadas << "E-mail"; }
    QStringList chamadas;
};

} // namespace

TEST_F(SelecionarPainelTest, QueuingOpensTheAnimatedChooserAndItOpensEachPanel)
{
    struct TCaso {
        const char* botao;
        std::function<QToolButton*(TfrmTelaSelecionarPainelDeMensagens&)> escolher;
        std::function<QWidget*()> painel;
        std::function<QTreeWidget*()> pendentes;
    };
    // Per chooser button: the panel global it must embed and that panel's pending view, read
    // lazily because the globals are only set once the chooser acts.
    const QList<TCaso> casos = {
        {"Whatsapp", [](auto& AS) { return &Filho<QToolButton>(AS, "SpeedButton1"); },
         [] { return static_cast<QWidget*>(frmTelaPainelDeMensagensWhatsapp); },
         [] { return &Filho<QTreeWidget>(*frmTelaPainelDeMensagensWhatsapp, "ListaMensagensWhatsapp"); }},
        {"E-mail", [](auto& AS) { return &Filho<QToolButton>(AS, "SpeedButton2"); },
         [] { return static_cast<QWidget*>(frmTelaPainelDeMensagensEmail); },
         [] { return &Filho<QTreeWidget>(*frmTelaPainelDeMensagensEmail, "ListaMensagensEmail"); }},
    };
    // Each Cobrar queues one row on each channel, so after the n-th run the chosen panel's pending
    // view holds n rows; the e-mail panel, opened second, shows 2.
    int fila = 0;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.botao);
        // Only this run's boxes are then read by Textos().
        dialogos.Limpar();
        QString titulo;
        bool animava = false;
        QWidget* telaAoFechar = nullptr;
        TNoSeletor acao([&](TfrmTelaSelecionarPainelDeMensagens& ASeletor) {
            titulo = ASeletor.windowTitle();
            EXPECT_EQ(frmTelaSelecionarPainelDeMensagens, &ASeletor);
            // The frame is being swept: the first asterisk took the first colour.
            animava = EsperarAte(
                          [&] {
                              return Cor(&Filho<QLabel>(ASeletor, "Label1")) == AzulCeuProfundo &&
                                     Filho<QLabel>(ASeletor, "Label1").font().bold();
                          },
                          "the first asterisk coloured") &&
                      ASeletor.AnimacoesEmCurso() > 0;
            // finished fires while the chooser closes, so the screen read there tells whether the
            // panel was embedded before the chooser went.
            QObject::connect(&ASeletor, &QDialog::finished, [&] { telaAoFechar = TelaAtual(); });
            caso.escolher(ASeletor)->click();
        });
        Cobrar();
        ++fila;

        EXPECT_TRUE(acao.Agiu());
        EXPECT_EQ(titulo, "Painel de Mensagens");
        EXPECT_TRUE(animava);
        EXPECT_EQ(frmTelaSelecionarPainelDeMensagens, nullptr) << "freed once closed";
        EXPECT_TRUE(GPararAnimacao);
        ASSERT_NE(caso.painel(), nullptr);
        EXPECT_EQ(telaAoFechar, caso.painel()) << "embedded before the chooser went";
        EXPECT_EQ(TelaAtual(), caso.painel());
        // Refreshed by its opener: the rows just queued are there.
        EXPECT_EQ(caso.pendentes()->topLevelItemCount(), fila);
        // value(0) yields an empty string when no box came, so a missing box fails the comparison
        // instead of going out of range.
        EXPECT_EQ(dialogos.Textos().value(0),
                  "Acesse o Painel de mensagens e inicie o Serviço de envio\r\ntanto dos e-mails, quanto das mensagens "
                  "do Whatsapp!");
    }
}

TEST_F(SelecionarPainelTest, EscOrTheCloseBoxDuringTheAnimationOpensNoPanelAndLeavesNoTaskBehind)
{
    // Installed for both runs, so any opener the chooser called would be recorded.
    TAbridorDeTeste abridor;
    for (const bool peloEsc : {true, false}) {
        SCOPED_TRACE(peloEsc ? "Esc" : "close box");
        int tarefasAoFechar = -1;
        QList<QColor> coresAoFechar;
        QList<QColor> coresDepois;
        TNoSeletor acao([&](TfrmTelaSelecionarPainelDeMensagens& ASeletor) {
            // Well into the first sweep, a task asleep between two asterisks.
            ASSERT_TRUE(EsperarAte([&] { return Cor(&Filho<QLabel>(ASeletor, "Label3")) == AzulCeuProfundo; },
                                   "the third asterisk coloured"));
            if (peloEsc)
                QTest::keyClick(&ASeletor, Qt::Key_Escape);
            else
                ASeletor.close();
            // Read right after the close returns: zero means the close itself stopped the tasks
            // and waited for them.
            tarefasAoFechar = ASeletor.AnimacoesEmCurso();
            for (const QLabel* l : ASeletor.findChildren<QLabel*>())
                coresAoFechar << Cor(l);
            // 120 ms gives any task that survived the close time to recolour a label; the
            // snapshots before and after must then match.
            QTest::qWait(120);
            for (const QLabel* l : ASeletor.findChildren<QLabel*>())
                coresDepois << Cor(l);
        });
        Cobrar();
        EXPECT_TRUE(acao.Agiu());
        EXPECT_EQ(tarefasAoFechar, 0) << "stopped and waited for before the labels go";
        EXPECT_EQ(coresDepois, coresAoFechar) << "nothing changes them after the close";
        EXPECT_EQ(frmTelaSelecionarPainelDeMensagens, nullptr);
    }
    EXPECT_TRUE(abridor.chamadas.isEmpty());
    // The queuing screen stays current, as neither run embedded a panel.
    EXPECT_EQ(TelaAtual(), frmTelaCobrancaParcialAVencer) << "the panels stay as the queuing left them";
    EXPECT_EQ(frmTelaPainelDeMensagensWhatsapp, nullptr);
}

namespace {

// Sleeps nothing; at a given step of the sweep, looks at the chooser.
class TPassosDaAnimacao : public IDormidor {
public:
    TPassosDaAnimacao() { InstalarDormidor(this); }
    ~TPassosDaAnimacao() override { InstalarDormidor(nullptr); }
    void Dormir(int AMilissegundos) override
    {
        EXPECT_EQ(AMilissegundos, TfrmTelaSelecionarPainelDeMensagens::PausaEntreAsteriscos);
        // Steps are numbered from 1 in call order; the counter is atomic because the test reads it
        // apart from the thread that sleeps.
        const int passo = ++passos;
        if (aCada)
            aCada(passo);
    }
    std::atomic<int> passos{0};
    std::function<void(int)> aCada;
};

} // namespace

TEST(SelecionarPainel, TheFrameIsSweptClockwiseInFourColours)
{
    TfrmTelaSelecionarPainelDeMensagens seletor;
    // The frame as designed, clockwise from the top left corner.
    const QList<QPoint> cantos = {{75, 47},   {199, 47}, {199, 57}, {199, 115},
                                  {190, 115}, {75, 115}, {75, 107}, {75, 57}};
    // Labels at those corners, clockwise: 1 to 16 along the top, 17 to 24 down the right, 25 to 39
    // along the bottom, 40 to 46 up the left.
    const QList<int> quais = {1, 16, 17, 24, 25, 39, 40, 46};
    for (int i = 0; i < quais.size(); ++i)
        EXPECT_EQ(seletor.findChild<QLabel*>(QString("Label%1").arg(quais[i]))->pos(), cantos[i]) << quais[i];
    // Exactly 46 labels named Label<n>, so one colour pass takes 46 steps.
    EXPECT_EQ(seletor.findChildren<QLabel*>(QRegularExpression("^Label\\d+$")).size(), 46);

    TPassosDaAnimacao passos;
    QStringList vistos;
    // One entry per label in order 1 to 46, "b" or "n" for bold, then the colour name, so a whole
    // frame becomes one comparable string.
    const auto olhar = [&] {
        QStringList l;
        for (int n = 1; n <= 46; ++n) {
            const QLabel* a = seletor.findChild<QLabel*>(QString("Label%1").arg(n));
            l << QString("%1%2").arg(a->font().bold() ? "b" : "n", Cor(a).name());
        }
        return l;
    };
    passos.aCada = [&](int APasso) {
        // After a whole cycle, and after the first step of the next one.
        if (APasso == 4 * 46 || APasso == 4 * 46 + 1 || APasso == 47)
            Sincronizar([&] { vistos << olhar().join(","); });
    };
    seletor.show();
    QApplication::setActiveWindow(&seletor);
    ASSERT_TRUE(EsperarAte([&] { return vistos.size() == 3; }, "the three looks taken"));
    seletor.reject();
    // The reject has already stopped and waited for every task.
    EXPECT_EQ(seletor.AnimacoesEmCurso(), 0);

    const QString preto = "b#000000";
    EXPECT_EQ(vistos[0], QStringList(QStringList{"b#a52a2a"} + QStringList(45, "b#00bfff")).join(","))
        << "brown starts where deep sky blue ended";
    EXPECT_EQ(vistos[1], QStringList(46, preto).join(","));
    EXPECT_EQ(vistos[2], QStringList(QStringList{"b#00bfff"} + QStringList(45, preto)).join(","));
}

TEST_F(SelecionarPainelTest, EscFromAnyControlOfAPanelShowsTheHomeScreenAndTheSendGoesOn)
{
    // relogio.segundos counts the countdown's seconds; the test only watches it grow.
    TRelogioVirtual relogio;
    relogio.atrasoRealMs = 5;
    TFilaDeTeste(db).Email(1, 6, "False");
    janela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    janela->PainelDeMensagemEmaiClick();
    auto& painel = *frmTelaPainelDeMensagensEmail;
    // 100000 seconds per e-mail keeps the send in its countdown for the whole test, so it is still
    // running when it is checked.
    Filho<QLineEdit>(painel, "Segundos").setText("100000");
    const auto esc = [&](QWidget* AControle) {
        // Each Esc leaves the panel for the home screen, so the panel is shown again before every
        // press.
        janela->PainelDeMensagemEmaiClick();
        AControle->setFocus();
        QTest::keyClick(AControle, Qt::Key_Escape);
        return TelaAtual() == frmTelaInicial;
    };
    EXPECT_TRUE(esc(&Filho<QLineEdit>(painel, "Segundos")));
    painel.BotaoIniciarEnvioClick();
    ASSERT_TRUE(EsperarAte([&] { return relogio.segundos > 0; }, "the countdown to start"));
    for (QWidget* controle : std::initializer_list<QWidget*>{&Filho<QTreeWidget>(painel, "ListaMensagensEmail"),
                                                             &Filho<QTabWidget>(painel, "Abas"),
                                                             &Filho<QPushButton>(painel, "BotaoDeletarMensagens")}) {
        SCOPED_TRACE(controle->objectName().toStdString());
        EXPECT_TRUE(esc(controle));
    }
    const int antes = relogio.segundos;
    // The countdown still advances after the panel has been left.
    ASSERT_TRUE(EsperarAte([&] { return relogio.segundos > antes; }, "the send to go on behind the home screen"));
    EXPECT_TRUE(GEnviandoEmail);
    EXPECT_EQ(frmTelaPainelDeMensagensEmail, &painel);
    // Cancelling and waiting means no send task outlives the fixture.
    painel.BotaoCancelarEnvioClick();
    AguardarFimDoEnvio(frmTelaPainelDeMensagensEmail);
}
