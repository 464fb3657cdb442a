#pragma once
#include "data/TelaEditarMensagemBase.h"
#include "data/dmUtils.h"
#include "dispatch/envio/JanelaDoEnvio.h"
#include "dispatch/paineis/PaineisAbertos.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "support/BancoDeTeste.h"
#include "support/Esperar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <source_location>

// The main window as the WhatsApp loop sees it: its first-send flag, its
// questions and the application's end, recorded.
class TJanelaDeTeste : public IJanelaDoEnvio {
public:
    bool GetPrimeiroEnvio() const override { return primeiroEnvio; }
    void SetPrimeiroEnvio(bool AValor) override { primeiroEnvio = AValor; }
    bool Confirmou(const QString& ATitulo, const QString& AMsg) override
    {
        perguntas << ATitulo + "|" + AMsg;
        const bool ok = respostas.empty() || respostas.front();
        if (!respostas.empty())
            respostas.pop_front();
        return ok;
    }
    void EncerrarAplicacao() override { ++encerramentos; }

    bool primeiroEnvio = false;
    std::deque<bool> respostas;
    QStringList perguntas;
    int encerramentos = 0;
};

// Opens a channel's panel in its form variable, sized and shown as the main
// window embeds it.
template <typename TPainel>
void AbrirPainelDeTeste(TPainel*& APainel)
{
    APainel = new TPainel();
    APainel->resize(1008, 646);
    APainel->show();
}

// Serves the main-thread steps of a panel's send task until the task has
// ended (or the panel's form variable is cleared), lets the posted work run
// and shows the reload the send left under way.
template <typename TPainel>
void AguardarFimDoEnvio(TPainel* const& APainel, std::source_location ALocal = std::source_location::current())
{
    EsperarAte([&] { return !APainel || APainel->TarefasAtivas() == 0; }, "the panel's send task to end", PrazoDeEspera,
               ALocal);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    if (APainel)
        APainel->AguardarRecarga();
    QApplication::processEvents();
}

// Queue rows for the panel tests, written straight into the fixture database.
struct TFilaDeTeste {
    TBancoDeTeste& db;

    void Zap(int AId, int ACodcli, const QString& AEnviado, int ATempo = 0, int ABase = 0)
    {
        db.Executar(InsercaoZap(AId, ACodcli, AEnviado, ATempo, ABase));
    }
    void Email(int AId, int ACodcli, const QString& AEnviado, const QString& ADocumento = {})
    {
        db.Executar(InsercaoEmail(AId, ACodcli, AEnviado, ADocumento));
    }
    // The statements, for a database reached another way.
    static QString InsercaoZap(int AId, int ACodcli, const QString& AEnviado, int ATempo = 0, int ABase = 0,
                               const QString& ADocumento = {})
    {
        return QStringLiteral("insert into mensagens_zap (id, codcli, cobranca, tempo, tempo_mensagem_base, "
                              "enviado, tipo_da_cobranca, n_documento) values (%1, %2, '01/01/2030', %3, %4, "
                              "'%5', 'uma_por_vez', '%6')")
            .arg(AId)
            .arg(ACodcli)
            .arg(ATempo)
            .arg(ABase)
            .arg(AEnviado, ADocumento.isEmpty() ? Documento(ACodcli) : ADocumento);
    }
    static QString InsercaoEmail(int AId, int ACodcli, const QString& AEnviado, const QString& ADocumento = {})
    {
        return QStringLiteral("insert into mensagens_email (id, codcli, cobranca, enviado, tipo_da_cobranca, "
                              "n_documento) values (%1, %2, '01/01/2030', '%3', 'uma_por_vez', '%4')")
            .arg(AId)
            .arg(ACodcli)
            .arg(AEnviado, ADocumento.isEmpty() ? Documento(ACodcli) : ADocumento);
    }
    static QString Documento(int ACodcli) { return QString::number(ACodcli * 1000 + 1); }
};

// One column of a queue row.
inline QString ColunaDaFila(TBancoDeTeste& ADb, const QString& ATabela, int AId, const QString& AColuna)
{
    return ADb.Valor(QString("select %1 from %2 where id = %3").arg(AColuna, ATabela).arg(AId));
}

// The captions of a view, top to bottom.
inline QStringList Legendas(const QTreeWidget* AVista)
{
    QStringList l;
    for (int i = 0; i < AVista->topLevelItemCount(); ++i)
        l << AVista->topLevelItem(i)->text(0);
    return l;
}

// Shows the tab of a view and ticks its rows with the given ids.
inline void Marcar(QTabWidget* AAbas, QTreeWidget* AVista, const QStringList& AIds)
{
    for (int a = 0; a < AAbas->count(); ++a)
        if (AAbas->widget(a)->isAncestorOf(AVista))
            AAbas->setCurrentIndex(a);
    for (int i = 0; i < AVista->topLevelItemCount(); ++i)
        if (AIds.contains(AVista->topLevelItem(i)->text(0)))
            AVista->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

// What the operator saw of one save in the base-message editor.
struct TGravacaoDaMensagemBase {
    bool EnviandoAposSalvar = false; // the channel's sending flag right after the save
    bool AbertoAposSalvar = false;   // the editor still open, waiting to restart
    qint64 Milissegundos = 0;        // from the save to the editor's close
};

// On the main thread: picks the item AItem of a panel's base-message menu,
// types ATexto into the editor it opens and presses "Salvar Alterações";
// with AFecharNaEspera, presses Esc right after. Returns once the editor has
// closed and been freed.
inline TGravacaoDaMensagemBase GravarMensagemBase(QMenu* AMenu, const char* AItem, const QString& ATexto,
                                                  const std::atomic<bool>& AEnviando, bool AFecharNaEspera = false)
{
    TGravacaoDaMensagemBase g;
    QElapsedTimer relogio;
    QTimer::singleShot(0, [&] {
        TfrmTelaEditarMensagemBase* editor = frmTelaEditarMensagemBase;
        auto* texto = editor->findChild<QPlainTextEdit*>("MensagemBase");
        texto->setPlainText(ATexto);
        editor->findChild<QPushButton*>("BotaoSalvarAlteracoes")->click();
        relogio.start();
        g.EnviandoAposSalvar = AEnviando;
        g.AbertoAposSalvar = editor->isVisible();
        if (AFecharNaEspera && editor->isVisible()) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(texto, &esc);
        }
    });
    AMenu->findChild<QAction*>(AItem)->trigger();
    g.Milissegundos = relogio.elapsed();
    EXPECT_EQ(frmTelaEditarMensagemBase, nullptr) << "the editor is freed when it closes";
    return g;
}

// Both panels open over the fixture database, as the main window embeds them.
class TPaineisDeTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtmUtils = &utils;
        AbrirPainelDeTeste(frmTelaPainelDeMensagensWhatsapp);
        AbrirPainelDeTeste(frmTelaPainelDeMensagensEmail);
    }
    void TearDown() override
    {
        EncerrarPaineis();
        dtmUtils = nullptr;
    }

    TfrmTelaPainelDeMensagensWhatsapp& Zap() { return *frmTelaPainelDeMensagensWhatsapp; }
    TfrmTelaPainelDeMensagensEmail& Email() { return *frmTelaPainelDeMensagensEmail; }
    static QList<TPainelDeMensagens*> Paineis()
    {
        return {frmTelaPainelDeMensagensWhatsapp, frmTelaPainelDeMensagensEmail};
    }

    TBancoDeTeste db;
    TdtmUtils utils;
    TFilaDeTeste fila{db};
};
