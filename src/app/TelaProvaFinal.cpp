/*
 * The main window: a menu bar, a stack (PanelTelas) where screens are embedded and brought
 * forward, and a bottom bar with the partial collection, messages panel and database link buttons.
 * LigarEntradas wires each menu entry and button to a handler. The handlers that lead to
 * collections first pass gates (a linked database, a saved send delay, a linked WhatsApp
 * instance); a failed gate warns the operator, may open the screen that fixes it, and returns
 * false. On first show, GetDadosArqIni decides whether the link button is painted as linked or
 * unlinked. Closing stops the panels, pauses the reply check and quits; the destructor, through
 * Encerrar, waits for the tasks.
 */
#include "app/TelaProvaFinal.h"
#include "ui_TelaProvaFinal.h"

#include "app/TelaInicial.h"
#include "channels/DelayDeEnvioZap.h"
#include "channels/GatewayWhatsapp.h"
#include "channels/TelaAdicionarEmail.h"
#include "channels/TelaDelayDeEnvioWhatsapp.h"
#include "channels/TelaEditarInformacoes.h"
#include "channels/TelaQrCode.h"
#include "channels/VinculoWhatsapp.h"
#include "collection/TelaCobrancaParcialAVencer.h"
#include "collection/TelaSuspenderCobrancas.h"
#include "data/Configuracao.h"
#include "data/TelaConexao.h"
#include "data/TelaCredenciasDoBancoDeDados.h"
#include "dispatch/paineis/PaineisAbertos.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "dispatch/respostas/TelaFeedbackCobrancasWhatsapp.h"
#include "platform/Icones.h"
#include "platform/Sistema.h"
#include "platform/Tarefas.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QShortcut>
#include <cmath>

// Kept in step with the window's life: the destructor clears it only when it names this window.
TfrmTelaProvaFinal* frmTelaProvaFinal = nullptr;

namespace {
// Background of the bottom bar (Draw3D).
const QColor kAzulCeu(166, 202, 240);
// Caption colour of the link button once a database is linked; red marks the unlinked state.
const QColor kVerdeEscuro(2, 97, 0);

// Where the designed font is missing, a wider one must not cut the captions;
// room for the icon is kept even before the button has one.
void AjustarLargura(QToolButton* ABotao)
{
    // A button whose hint is 80 and which has no icon of size 16 needs 80 + 16 + 4 = 100; a button
    // 90 wide grows to 100, while a wider designed width is kept.
    const int comIcone = ABotao->sizeHint().width() + (ABotao->icon().isNull() ? ABotao->iconSize().width() + 4 : 0);
    ABotao->resize(qMax(ABotao->width(), comIcone), ABotao->height());
}

void PintarTexto(QToolButton* ABotao, const QColor& ACor)
{
    // Only ButtonText changes, so every other role of the button's palette stays as designed.
    QPalette p = ABotao->palette();
    p.setColor(QPalette::ButtonText, ACor);
    ABotao->setPalette(p);
}
} // namespace

TfrmTelaProvaFinal::TfrmTelaProvaFinal(QWidget* AParent)
    : QMainWindow(AParent), ui(std::make_unique<Ui::TfrmTelaProvaFinal>())
{
    ui->setupUi(this);
    // The menu bar's height is added, so the area under it keeps the designed 709 pixels whatever
    // height the platform's font gives the menu bar.
    resize(1008, 709 + ui->Menu->sizeHint().height());

    QPalette barra = ui->Draw3D->palette();
    barra.setColor(QPalette::Window, kAzulCeu);
    ui->Draw3D->setPalette(barra);
    ui->BotaoCobrancaParcial->setIcon(Icones::Cobranca());
    ui->BotaoPainelDeMensagens->setIcon(Icones::PainelDeMensagens());
    // Hidden until DestacarBotaoBancoDeDados shows it around the link button.
    ui->BordaVincularBancoDeDados->hide();
    // Runs after the icons are set; the link button has none yet, so AjustarLargura keeps room for
    // the one MostrarBancoConfigurado or MostrarBancoNaoConfigurado gives it.
    for (QToolButton* b : {ui->BotaoCobrancaParcial, ui->BotaoPainelDeMensagens, ui->BotaoConfigurarBancoDeDados})
        AjustarLargura(b);
    // Seven pixels wider than the button; with FormResize's offsets of 10 and 7 from the right
    // edge, the border reaches 4 pixels past the button on its left and 3 on its right.
    ui->BordaVincularBancoDeDados->resize(ui->BotaoConfigurarBancoDeDados->width() + 7,
                                          ui->BordaVincularBancoDeDados->height());
    // Lets eventFilter see the bar's resizes and reposition its buttons.
    ui->Draw3D->installEventFilter(this);

    // The form description cannot keep a caption that is only a blank.
    ui->Home->setText(QStringLiteral(" "));
    ui->Home->setIcon(Icones::Inicio());
    // Owned by the window; BotaoPainelDeMensagensClick pops it up with the WhatsApp and email
    // panel entries.
    OptionsPainelDeMensagens = new QMenu(this);
    ui->PainelDeMensagemWpp->setIcon(Icones::Whatsapp());
    ui->PainelDeMensagemEmail->setIcon(Icones::Email());
    OptionsPainelDeMensagens->addAction(ui->PainelDeMensagemWpp);
    OptionsPainelDeMensagens->addAction(ui->PainelDeMensagemEmail);
    LigarEntradas();
    // Escape anywhere in the window brings back the home screen.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &TfrmTelaProvaFinal::HomeClick);

    GPrimeiroEnvio = true;
    // The destructor passes nullptr to both, so these registrations last only as long as the
    // window.
    InstalarJanelaDoEnvio(this);
    InstalarAbridorDePaineis(this);
    // The window opens on the home screen.
    HomeClick();
    TrazerParaFrente();
}

TfrmTelaProvaFinal::~TfrmTelaProvaFinal()
{
    // Encerrar is guarded by m_encerrada, so a call here after an earlier one does nothing; the
    // tasks are waited for before the registrations go.
    Encerrar();
    InstalarJanelaDoEnvio(nullptr);
    InstalarAbridorDePaineis(nullptr);
    if (frmTelaProvaFinal == this)
        frmTelaProvaFinal = nullptr;
}

void TfrmTelaProvaFinal::Embutir(QWidget* ATela)
{
    // Turning a window into a plain widget lets it sit in the stack; changing the flags hides it,
    // hence the show that follows.
    ATela->setWindowFlags(Qt::Widget);
    ui->PanelTelas->addWidget(ATela);
    ATela->show();
}

void TfrmTelaProvaFinal::TrazerTela(QWidget* ATela)
{
    // The screen must already be in the stack through Embutir.
    ui->PanelTelas->setCurrentWidget(ATela);
}

// Adding a menu entry means adding one row to this table.
void TfrmTelaProvaFinal::LigarEntradas()
{
    using THandler = void (TfrmTelaProvaFinal::*)();
    // Every menu entry and what it runs.
    const struct {
        QAction* item;
        THandler handler;
    } entradas[] = {
        {ui->Home, &TfrmTelaProvaFinal::HomeClick},
        {ui->SuspenderCobranas1, &TfrmTelaProvaFinal::SuspenderCobranas1Click},
        {ui->EditarsuasInformaes1, &TfrmTelaProvaFinal::EditarsuasInformaes1Click},
        {ui->GerarQRCode1, &TfrmTelaProvaFinal::GerarQRCode1Click},
        {ui->IntervalodeEnviodasMensagensviaWhatsapp1,
         &TfrmTelaProvaFinal::IntervalodeEnviodasMensagensviaWhatsapp1Click},
        {ui->VerificarFeedbackdosClientes1, &TfrmTelaProvaFinal::VerificarFeedbackdosClientes1Click},
        {ui->AdiconarEmail1, &TfrmTelaProvaFinal::AdiconarEmail1Click},
        {ui->Verso1, &TfrmTelaProvaFinal::Verso1Click},
        {ui->PainelDeMensagemWpp, &TfrmTelaProvaFinal::PainelDeMensagemWpClick},
        {ui->PainelDeMensagemEmail, &TfrmTelaProvaFinal::PainelDeMensagemEmaiClick},
    };
    // Each entry's triggered signal runs its handler through LigarProtegido.
    for (const auto& entrada : entradas)
        LigarProtegido(entrada.item, &QAction::triggered, this, entrada.handler);
    // A menu with items runs its handler each time it opens.
    LigarProtegido(ui->Whatsapp1, &QMenu::aboutToShow, this, &TfrmTelaProvaFinal::Whatsapp1Click);
    LigarProtegido(ui->Email1, &QMenu::aboutToShow, this, &TfrmTelaProvaFinal::Email1Click);

    LigarProtegido(ui->BotaoCobrancaParcial, &QToolButton::clicked, this,
                   &TfrmTelaProvaFinal::BotaoCobrancaParcialClick);
    LigarProtegido(ui->BotaoPainelDeMensagens, &QToolButton::clicked, this,
                   &TfrmTelaProvaFinal::BotaoPainelDeMensagensClick);
    LigarProtegido(ui->BotaoConfigurarBancoDeDados, &QToolButton::clicked, this,
                   &TfrmTelaProvaFinal::BotaoConfigurarBancoDeDadosClick);
}

// --- the gates ----------------------------------------------------------------

bool TfrmTelaProvaFinal::BancoConfigurado()
{
    // The only case that returns true; otherwise the operator is told how to link a base and the
    // link button is shaken.
    if (frmTelaConexao->BancoIsConnected())
        return true;
    Dialogos().Mensagem(
        QStringLiteral("Antes de realizar as cobranças, por favor, vincule uma base de dados à aplicação.\r\n"
                       "Para isso, basta clicar em \"Vincular Banco de Dados\" e escolher a base desejada."));
    DestacarBotaoBancoDeDados();
    return false;
}

bool TfrmTelaProvaFinal::DelayConfigurado()
{
    const TDelayDeEnvioZap delay = GetDelayDeEnvioZap();
    // Both ends of the range must be saved; with either one empty the caller stops and the delay
    // dialog opens.
    if (!delay.Inicio.isEmpty() && !delay.Fim.isEmpty())
        return true;
    Dialogos().Mensagem(QStringLiteral("É necessário configurar um delay de envio antes de realizar as cobranças!"));
    // The operator clicks again once a range is saved.
    AbrirDialogo(frmTelaDelayDeEnvioWhatsapp);
    return false;
}

bool TfrmTelaProvaFinal::InstanciaVinculada()
{
    // When the state calls for a QR code, GerarQRCode1Click (with its own checks) runs and the
    // state is read again, so a link made in that dialog lets the caller go on at once.
    QString estado = CheckInstance();
    if (PrecisaDeQrCode(estado)) {
        GerarQRCode1Click();
        estado = CheckInstance();
    }
    return EstaVinculada(estado);
}

// --- the main menu --------------------------------------------------------------

void TfrmTelaProvaFinal::HomeClick()
{
    // ShowScreen is given the current instance and its result is kept in the global.
    frmTelaInicial = ShowScreen(frmTelaInicial);
}

void TfrmTelaProvaFinal::Whatsapp1Click()
{
    // The result is dropped: opening the menu only gives the warning and the button shake when no
    // base is linked.
    BancoConfigurado();
}

void TfrmTelaProvaFinal::Email1Click()
{
    BancoConfigurado();
}

void TfrmTelaProvaFinal::SuspenderCobranas1Click()
{
    AbrirDialogo(frmTelaSuspenderCobranca);
}

void TfrmTelaProvaFinal::EditarsuasInformaes1Click()
{
    AbrirDialogo(frmTelaEditarInformacoes);
}

void TfrmTelaProvaFinal::GerarQRCode1Click()
{
    // Checks in order: a linked base, then a saved phone number; either missing ends with a
    // message and no dialog.
    if (!frmTelaConexao->BancoIsConnected()) {
        Dialogos().Mensagem(QStringLiteral("Vincule uma base de dados antes de realizar as cobranças!"));
        return;
    }
    if (GetTelefoneESenha(ConsultaTelefoneESenha).NumeroDeTelefone.isEmpty()) {
        Dialogos().Mensagem(QStringLiteral("Adicione um telefone antes de gerar o QrCode"));
        return;
    }
    AbrirDialogo(frmTelaQrCode);
}

void TfrmTelaProvaFinal::IntervalodeEnviodasMensagensviaWhatsapp1Click()
{
    AbrirDialogo(frmTelaDelayDeEnvioWhatsapp);
}

void TfrmTelaProvaFinal::VerificarFeedbackdosClientes1Click()
{
    frmTelaFeedbackCobrancasWhatsapp = ShowScreen(frmTelaFeedbackCobrancasWhatsapp);
}

void TfrmTelaProvaFinal::AdiconarEmail1Click()
{
    AbrirDialogo(frmTelaAdicionarEmail);
}

void TfrmTelaProvaFinal::Verso1Click()
{
    Dialogos().Mensagem(GetVersionProgram());
}

// --- the bottom bar and its pop-up ------------------------------------------------

void TfrmTelaProvaFinal::BotaoCobrancaParcialClick()
{
    // Short-circuit order: without a base only that warning shows and the delay is not checked.
    if (!BancoConfigurado() || !DelayConfigurado())
        return;
    frmTelaCobrancaParcialAVencer = ShowScreen(frmTelaCobrancaParcialAVencer);
    // Set again on each opening, so the screen can bring back the home screen.
    frmTelaCobrancaParcialAVencer->MostrarInicio = [this] { HomeClick(); };
    frmTelaCobrancaParcialAVencer->FocarInicioDoPeriodo();
}

void TfrmTelaProvaFinal::BotaoPainelDeMensagensClick()
{
    if (!BancoConfigurado())
        return;
    // Just above the button.
    const QPoint canto = ui->BotaoPainelDeMensagens->mapToGlobal(QPoint(0, 0));
    // For a button whose top-left corner is at (400, 650) on screen, the menu opens at (415, 600).
    OptionsPainelDeMensagens->popup(canto + QPoint(15, -50));
}

void TfrmTelaProvaFinal::PainelDeMensagemWpClick()
{
    // The WhatsApp panel needs a linked instance; InstanciaVinculada may open the QR code dialog
    // first.
    if (!InstanciaVinculada())
        return;
    frmTelaPainelDeMensagensWhatsapp = ShowScreen(frmTelaPainelDeMensagensWhatsapp);
    // The panel's messages are refreshed on each opening, including when it was already shown.
    frmTelaPainelDeMensagensWhatsapp->updateTelaMensagensWhatsapp();
}

void TfrmTelaProvaFinal::PainelDeMensagemEmaiClick()
{
    frmTelaPainelDeMensagensEmail = ShowScreen(frmTelaPainelDeMensagensEmail);
    frmTelaPainelDeMensagensEmail->UpdateTelaMensagensEmail();
}

void TfrmTelaProvaFinal::TrazerParaFrente()
{
    raise();
    activateWindow();
}

void TfrmTelaProvaFinal::EncerrarAplicacao()
{
    // Ends the message loop; the tasks are waited for later, in the destructor.
    QCoreApplication::quit();
}

void TfrmTelaProvaFinal::Aviso(const QString& ATitulo, const QString& AMsg, TTipoDialogo AIcone)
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

void TfrmTelaProvaFinal::MostrarBancoConfigurado(const QString& ACaminho)
{
    // On Windows a path written with "/" (typed so, or kept from an older save)
    // names its file after the last separator all the same.
    const QString caminho = QDir::toNativeSeparators(ACaminho);
    // "C:/dados/BASE.FDB" becomes "C:\dados\BASE.FDB", the last backslash is at index 8 and the
    // name is "BASE.FDB"; a path with no separator gives -1 + 1 = 0, so the whole path.
    const QString nome = caminho.mid(caminho.lastIndexOf(QLatin1Char('\\')) + 1);
    // The border shown by DestacarBotaoBancoDeDados goes once a base is linked.
    ui->BordaVincularBancoDeDados->hide();
    PintarTexto(ui->BotaoConfigurarBancoDeDados, kVerdeEscuro);
    ui->BotaoConfigurarBancoDeDados->setIcon(Icones::BancoVinculado());
    // For "BASE.FDB" the tooltip reads "BASE.FDB" in quotes followed by " Conectado.".
    ui->BotaoConfigurarBancoDeDados->setToolTip(QLatin1Char('"') + nome + QStringLiteral("\" Conectado."));
}

void TfrmTelaProvaFinal::MostrarBancoNaoConfigurado()
{
    // The border is left as it is here.
    PintarTexto(ui->BotaoConfigurarBancoDeDados, Qt::red);
    ui->BotaoConfigurarBancoDeDados->setIcon(Icones::BancoDesvinculado());
    ui->BotaoConfigurarBancoDeDados->setToolTip(QStringLiteral("Vincule uma Base de Dados!"));
}

void TfrmTelaProvaFinal::DestacarBotaoBancoDeDados()
{
    using namespace std::chrono_literals;
    QToolButton* botao = ui->BotaoConfigurarBancoDeDados;
    // Moves of -50, +100 and -50 add up to zero, so the shake leaves the button where FormResize
    // put it.
    const auto mover = [botao](int ADx, std::chrono::milliseconds APausa) {
        botao->move(botao->x() + ADx, botao->y());
        PausarRedesenhando(APausa);
    };
    mover(-50, 50ms);
    mover(100, 50ms);
    mover(-50, 0ms);
    // Stays shown until MostrarBancoConfigurado hides it.
    ui->BordaVincularBancoDeDados->show();
    PausarRedesenhando(50ms);
    // Focus goes to the screen area, away from the shaken button.
    ui->PanelTelas->setFocus();
}

void TfrmTelaProvaFinal::BotaoConfigurarBancoDeDadosClick()
{
    // The dialog hands back the chosen path, which repaints the link button as linked.
    AbrirDialogo(frmTelaCredenciasDoBancoDeDados,
                 [this](const QString& ACaminho) { MostrarBancoConfigurado(ACaminho); });
}

void TfrmTelaProvaFinal::showEvent(QShowEvent* AEvent)
{
    QMainWindow::showEvent(AEvent);
    // FormShow runs only on the first show; later shows, such as a restore after minimising, skip
    // it.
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
            // A saved path is applied to the connection before the button is painted as linked.
            SetarDadosNoBanco();
            MostrarBancoConfigurado(dados.CaminhoBancoDeDados);
        } else {
            MostrarBancoNaoConfigurado();
        }
    });
}

bool TfrmTelaProvaFinal::eventFilter(QObject* AObjeto, QEvent* AEvent)
{
    // The bar takes its width from the layout after the window's own resize.
    if (AObjeto == ui->Draw3D && AEvent->type() == QEvent::Resize)
        FormResize();
    return QMainWindow::eventFilter(AObjeto, AEvent);
}

void TfrmTelaProvaFinal::FormResize()
{
    const int b = ui->Draw3D->width();
    QToolButton* painel = ui->BotaoPainelDeMensagens;
    // Centred; a half pixel goes to the even neighbour.
    painel->move(int(std::nearbyint(b / 2.0 - painel->width() / 2.0)), painel->y());
    QToolButton* banco = ui->BotaoConfigurarBancoDeDados;
    // The link button's right edge sits 10 pixels from the bar's right edge.
    banco->move(b - banco->width() - 10, banco->y());
    QFrame* borda = ui->BordaVincularBancoDeDados;
    borda->move(b - borda->width() - 7, borda->y());
}

void TfrmTelaProvaFinal::closeEvent(QCloseEvent* AEvent)
{
    // Closing the main window ends the application. The sends stop and the
    // reply check pauses here, but their tasks are waited for only once the
    // message loop has returned (Encerrar): this close may run inside a
    // task's synchronous step (the end-of-queue box), and that task cannot
    // end before the step returns.
    QMainWindow::closeEvent(AEvent);
    // A close refused by the base handling leaves the sends and the reply check running.
    if (!AEvent->isAccepted())
        return;
    // Only signals to stop here; the waiting happens in Encerrar, after the loop returns.
    PararPaineis();
    if (frmTelaFeedbackCobrancasWhatsapp)
        frmTelaFeedbackCobrancasWhatsapp->PedirPausa();
    QCoreApplication::quit();
}

void TfrmTelaProvaFinal::Encerrar()
{
    // Encerrar runs its steps at most once, whoever calls it.
    if (m_encerrada)
        return;
    m_encerrada = true;
    // The reply check pauses after the phone in hand; the panels stop their
    // sends and wait for them before they go.
    if (frmTelaFeedbackCobrancasWhatsapp)
        frmTelaFeedbackCobrancasWhatsapp->Encerrar();
    EncerrarPaineis();
    // Last, after the reply check and the panels have been told to stop, so the tasks it waits for
    // can end.
    AguardarTarefas();
}
