#include "app/TelaProvaFinal.h"
#include "ui_TelaProvaFinal.h"

#include "app/TelaInicial.h"
#include "data/Configuracao.h"
#include "data/TelaCredenciasDoBancoDeDados.h"
#include "dispatch/PaineisAbertos.h"
#include "platform/Icones.h"
#include "platform/Sistema.h"
#include "platform/Tarefas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QShortcut>
#include <QThread>
#include <cmath>

TfrmTelaProvaFinal* frmTelaProvaFinal = nullptr;

namespace {
const QColor kAzulCeu(166, 202, 240);
const QColor kVerdeEscuro(2, 97, 0);

// Where the designed font is missing, a wider one must not cut the captions;
// room for the icon is kept even before the button has one.
void AjustarLargura(QToolButton* botao)
{
    const int comIcone = botao->sizeHint().width() + (botao->icon().isNull() ? botao->iconSize().width() + 4 : 0);
    botao->resize(qMax(botao->width(), comIcone), botao->height());
}

void PintarTexto(QToolButton* botao, const QColor& cor)
{
    QPalette p = botao->palette();
    p.setColor(QPalette::ButtonText, cor);
    botao->setPalette(p);
}
}

TfrmTelaProvaFinal::TfrmTelaProvaFinal(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmTelaProvaFinal>())
{
    ui->setupUi(this);
    resize(1008, 709 + ui->Menu->sizeHint().height());

    QPalette barra = ui->Draw3D->palette();
    barra.setColor(QPalette::Window, kAzulCeu);
    ui->Draw3D->setPalette(barra);
    ui->BotaoCobrancaParcial->setIcon(Icones::Cobranca());
    ui->BotaoPainelDeMensagens->setIcon(Icones::PainelDeMensagens());
    ui->BordaVincularBancoDeDados->hide();
    for (QToolButton* b : {ui->BotaoCobrancaParcial, ui->BotaoPainelDeMensagens, ui->BotaoConfigurarBancoDeDados})
        AjustarLargura(b);
    ui->BordaVincularBancoDeDados->resize(ui->BotaoConfigurarBancoDeDados->width() + 7,
                                          ui->BordaVincularBancoDeDados->height());
    ui->Draw3D->installEventFilter(this);

    connect(ui->BotaoConfigurarBancoDeDados, &QToolButton::clicked, this,
            [this] { Protegido([this] { BotaoConfigurarBancoDeDadosClick(); }); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &TfrmTelaProvaFinal::MostrarInicio);

    GPrimeiroEnvio = true;
    InstalarJanelaDoEnvio(this);
    MostrarInicio();
    TrazerParaFrente();
}

TfrmTelaProvaFinal::~TfrmTelaProvaFinal()
{
    Encerrar();
    InstalarJanelaDoEnvio(nullptr);
    if (frmTelaProvaFinal == this)
        frmTelaProvaFinal = nullptr;
}

void TfrmTelaProvaFinal::Embutir(QWidget* tela)
{
    tela->setWindowFlags(Qt::Widget);
    ui->PanelTelas->addWidget(tela);
    tela->show();
}

void TfrmTelaProvaFinal::TrazerTela(QWidget* tela)
{
    ui->PanelTelas->setCurrentWidget(tela);
}

void TfrmTelaProvaFinal::MostrarInicio()
{
    frmTelaInicial = ShowScreen(frmTelaInicial);
}

void TfrmTelaProvaFinal::TrazerParaFrente()
{
    raise();
    activateWindow();
}

void TfrmTelaProvaFinal::EncerrarAplicacao()
{
    QCoreApplication::quit();
}

void TfrmTelaProvaFinal::Aviso(const QString& ATitulo, const QString& AMsg, TipoDialogo AIcone)
{
    Dialogos().Aviso(ATitulo, AMsg, AIcone);
}

bool TfrmTelaProvaFinal::Confirmou(const QString& ATitulo, const QString& AMsg)
{
    return Dialogos().Confirmar(ATitulo, AMsg);
}

QString TfrmTelaProvaFinal::GetVersionProgram() const
{
    return VersaoDoPrograma();
}

void TfrmTelaProvaFinal::MostrarBancoConfigurado(const QString& caminho)
{
    const QString nome = caminho.mid(caminho.lastIndexOf(QLatin1Char('\\')) + 1);
    ui->BordaVincularBancoDeDados->hide();
    PintarTexto(ui->BotaoConfigurarBancoDeDados, kVerdeEscuro);
    ui->BotaoConfigurarBancoDeDados->setIcon(Icones::BancoVinculado());
    ui->BotaoConfigurarBancoDeDados->setToolTip(QLatin1Char('"') + nome + QStringLiteral("\" Conectado."));
}

void TfrmTelaProvaFinal::MostrarBancoNaoConfigurado()
{
    PintarTexto(ui->BotaoConfigurarBancoDeDados, Qt::red);
    ui->BotaoConfigurarBancoDeDados->setIcon(Icones::BancoDesvinculado());
    ui->BotaoConfigurarBancoDeDados->setToolTip(QStringLiteral("Vincule uma Base de Dados!"));
}

void TfrmTelaProvaFinal::DestacarBotaoBancoDeDados()
{
    QToolButton* botao = ui->BotaoConfigurarBancoDeDados;
    const auto mover = [botao](int dx, bool esperar) {
        botao->move(botao->x() + dx, botao->y());
        QApplication::processEvents();
        if (esperar)
            QThread::msleep(50);
    };
    mover(-50, true);
    mover(100, true);
    mover(-50, false);
    ui->BordaVincularBancoDeDados->show();
    QThread::msleep(50);
    ui->PanelTelas->setFocus();
}

void TfrmTelaProvaFinal::BotaoConfigurarBancoDeDadosClick()
{
    struct Liberar {
        ~Liberar()
        {
            delete frmTelaCredenciasDoBancoDeDados;
            frmTelaCredenciasDoBancoDeDados = nullptr;
        }
    } liberar;
    frmTelaCredenciasDoBancoDeDados =
        new TfrmTelaCredenciasDoBancoDeDados([this](const QString& caminho) { MostrarBancoConfigurado(caminho); });
    frmTelaCredenciasDoBancoDeDados->exec();
}

void TfrmTelaProvaFinal::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_mostrada)
        return;
    m_mostrada = true;
    FormShow();
}

void TfrmTelaProvaFinal::FormShow()
{
    activateWindow();
    Protegido([this] {
        const DadosArqIni dados = GetDadosArqIni();
        if (!dados.CaminhoBancoDeDados.isEmpty()) {
            SetarDadosNoBanco();
            MostrarBancoConfigurado(dados.CaminhoBancoDeDados);
        } else {
            MostrarBancoNaoConfigurado();
        }
    });
}

bool TfrmTelaProvaFinal::eventFilter(QObject* objeto, QEvent* event)
{
    // The bar takes its width from the layout after the window's own resize.
    if (objeto == ui->Draw3D && event->type() == QEvent::Resize)
        FormResize();
    return QMainWindow::eventFilter(objeto, event);
}

void TfrmTelaProvaFinal::FormResize()
{
    const int b = ui->Draw3D->width();
    QToolButton* painel = ui->BotaoPainelDeMensagens;
    // Delphi's Round: halves go to the even neighbour.
    painel->move(int(std::nearbyint(b / 2.0 - painel->width() / 2.0)), painel->y());
    QToolButton* banco = ui->BotaoConfigurarBancoDeDados;
    banco->move(b - banco->width() - 10, banco->y());
    QFrame* borda = ui->BordaVincularBancoDeDados;
    borda->move(b - borda->width() - 7, borda->y());
}

void TfrmTelaProvaFinal::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the application. The sends stop here, but
    // their tasks are waited for only once the message loop has returned
    // (Encerrar): this close may run inside a task's synchronous step (the
    // end-of-queue box), and that task cannot end before the step returns.
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    PararPaineis();
    QCoreApplication::quit();
}

void TfrmTelaProvaFinal::Encerrar()
{
    if (m_encerrada)
        return;
    m_encerrada = true;
    // The panels stop their sends and wait for them before they go.
    EncerrarPaineis();
    AguardarTarefas();
}
