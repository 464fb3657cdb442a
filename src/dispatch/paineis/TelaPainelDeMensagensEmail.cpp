/*
 * The e-mail channel's message panel: it fills the shared panel with this form's widgets, the
 * e-mail queue query, its status-sorting table, its base-message menu and a send loop of its own.
 * The constructor must run setupUi before it hands anything to the base class, and the destructor
 * ends the loop before anything else goes. The "Segundos" field sets each e-mail's wait. That wait
 * feeds the pending rows' time text, the progress bar's size and the start, and Enter in the field
 * starts the send.
 */
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "ui_TelaPainelDeMensagensEmail.h"

#include "dispatch/paineis/MensagemBaseDoPainel.h"
#include "dispatch/paineis/PaineisAbertos.h"
#include "platform/Dialogos.h"
#include "platform/FormatoBrasileiro.h"
#include "platform/Icones.h"

#include <QKeyEvent>
#include <QMenu>
#include <algorithm>
#include <climits>
#include <cmath>

// The channel's sending flag. The base panel and the loop hold it by reference, and the
// base-message menu reads it.
std::atomic<bool> GEnviandoEmail{false};
// Cleared by the destructor only while it still names the panel being destroyed.
TfrmTelaPainelDeMensagensEmail* frmTelaPainelDeMensagensEmail = nullptr;

namespace {

// Both the channel's table set and the queue query name this table.
const QString TabelaDaFila = QStringLiteral("mensagens_email");

} // namespace

TfrmTelaPainelDeMensagensEmail::TfrmTelaPainelDeMensagensEmail(QWidget* AParent)
    : TPainelDeMensagens(GEnviandoEmail,
                         {TabelaDaFila, QStringLiteral("mensagem_base_email"),
                          QStringLiteral("mensagem_base_promissoria_email"), CanalEmail},
                         AParent),
      ui(std::make_unique<Ui::TfrmTelaPainelDeMensagensEmail>()),
      m_laco(*this, {GEnviandoEmail, GClicouNoBotao, GMensagensEnviadas})
{
    // The ui pointers handed over below are null until this has run.
    ui->setupUi(this);
    LigarLaco(m_laco);
    LigarComponentes({ui->Abas, ui->ListaMensagensEmail, ui->ListaMensagensFinalizadas,
                      ui->ListaMensagensFinalizadasComFalha, ui->ListaMensagensExcluidas, ui->TextEnviosPendentes,
                      ui->ProgressBar, ui->TempoTotal, ui->LabelMensagensPendentes, ui->ImagemEmail,
                      ui->BotaoDeletarMensagens, ui->BotaoVizualizarCobranca, ui->BotaoIniciarEnvio,
                      ui->BotaoCancelarEnvio, ui->BotaoPersonalizarMensagemBase});
    // The sorting table. A "True" row goes green to Finalizadas unless Finalizadas already shows
    // its id. "Data Invalida" and "E-mail Invalido" go to ComFalha, but are also guarded by
    // Finalizadas. No rule splits a row by phone, since an e-mail row has a single address.
    ConfigurarFila(
        Consulta(),
        [](const QString& AConsulta, const TdtmUtils::TLoteDaFila& ALote, const TdtmUtils::TEtapasDaLeitura& AEtapas) {
            dtmUtils->LerQueryResultEmail(AConsulta, ALote, AEtapas);
        },
        {
            {QStringLiteral("Data Invalida"), TVista::Finalizadas, &TPainelDeMensagens::GPintarDeVermelho,
             TVista::ComFalha, false},
            {QStringLiteral("True"), TVista::Finalizadas, &TPainelDeMensagens::GPintarDeVerde, TVista::Finalizadas,
             false},
            {QStringLiteral("Deletado"), TVista::Excluidas, &TPainelDeMensagens::GPintarDeAzul, TVista::Excluidas,
             false},
            {QStringLiteral("E-mail Invalido"), TVista::Finalizadas, &TPainelDeMensagens::GPintarDeLaranja,
             TVista::ComFalha, false},
            {QStringLiteral("Promissoria"), TVista::ComFalha, &TPainelDeMensagens::GPintarDePreto, TVista::ComFalha,
             false},
        },
        QStringLiteral("%1 de %2 envio pendente"));
    ui->ImagemEmail->setPixmap(Icones::Email().pixmap(32, 32));
    QPalette barra = ui->ProgressBar->palette();
    barra.setColor(QPalette::Highlight, Qt::black);
    ui->ProgressBar->setPalette(barra);
    // The caption is never cut, whatever the font.
    ui->LabelTempoEmail->adjustSize();

    // The rows' menu also opens on the panel's free surface.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Options is made by the base class, which runs before this body.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APonto) { Options->popup(mapToGlobal(APonto)); });
    // Watched so that Enter in the seconds field starts the send (see eventFilter).
    ui->Segundos->installEventFilter(this);
    LigarProtegido(ui->BotaoIniciarEnvio, &QPushButton::clicked, this,
                   &TfrmTelaPainelDeMensagensEmail::BotaoIniciarEnvioClick);
    LigarProtegido(ui->BotaoCancelarEnvio, &QPushButton::clicked, this, [this] { BotaoCancelarEnvioClick(); });

    // Three entries, each naming the column and table its text is saved in. The callbacks give the
    // menu the channel's sending flag and this panel's own stop and start.
    OptionsMensagemBase = CriarOptionsMensagemBase(
        this, QStringLiteral("OpcEmail"), QStringLiteral("E-Mail"),
        {{QStringLiteral("OpcEmailTodasDeUmaVez"), QStringLiteral("Todas de uma vez"), false, false,
          QStringLiteral("todas_de_uma_vez"), QStringLiteral("mensagem_base_email")},
         {QStringLiteral("OpcBoleto"), QStringLiteral("Boleto"), true, true, QStringLiteral("uma_por_vez"),
          QStringLiteral("mensagem_base_email")},
         {QStringLiteral("OpcEmailPromissoria"), QStringLiteral("Promissória"), true, true, QStringLiteral("mensagem"),
          QStringLiteral("mensagem_base_promissoria_email")}},
        {[] { return GEnviandoEmail.load(); }, [this] { BotaoCancelarEnvioClick(); },
         [this] { BotaoIniciarEnvioClick(); }});
    connect(ui->BotaoPersonalizarMensagemBase, &QPushButton::clicked, this,
            [this] { BotaoPersonalizarMensagemBaseClick(); });
    // Here the menu is also the button's context menu.
    ui->BotaoPersonalizarMensagemBase->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->BotaoPersonalizarMensagemBase, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APonto) {
                OptionsMensagemBase->popup(ui->BotaoPersonalizarMensagemBase->mapToGlobal(APonto));
            });

    // A new panel starts at rest, with its count at zero.
    GClicouNoBotao = false;
    GEnviandoEmail = false;
    GMensagensEnviadas = 0;
    RegistrarPaineisAbertos();
}

TfrmTelaPainelDeMensagensEmail::~TfrmTelaPainelDeMensagensEmail()
{
    // The global pointer is left alone when it already names another panel.
    m_laco.EncerrarEnvio();
    if (frmTelaPainelDeMensagensEmail == this)
        frmTelaPainelDeMensagensEmail = nullptr;
}

void TfrmTelaPainelDeMensagensEmail::resizeEvent(QResizeEvent* AEvento)
{
    TPainelDeMensagens::resizeEvent(AEvento);
    FormResize();
}

void TfrmTelaPainelDeMensagensEmail::FormResize()
{
    // The caption is centred on the panel, shifted left by half the field's width. For example, a
    // width of 800, a caption of 120 and a field of 50 give 400 - 60 - 25 = 315. Odd halves such
    // as 400.5 round to 400.
    const int h = DisporComponentes(176);
    // Halves round to the even neighbour, as the layout was designed with.
    const auto arredondar = [](double AX) { return int(std::nearbyint(AX)); };
    ui->LabelTempoEmail->move(arredondar(width() / 2.0) - arredondar(ui->LabelTempoEmail->width() / 2.0) -
                                  arredondar(ui->Segundos->width() / 2.0),
                              h + 148);
    // A font wider than the designed one must not put the field over the caption.
    ui->Segundos->move(ui->LabelTempoEmail->x() + std::max(170, ui->LabelTempoEmail->width() + 5), h + 145);
}

// Built once, on the first call. The filter keeps pending rows marked "Deletado" for the Excluidas
// view. It drops processed rows, whose status ends in the appended "Deletado".
const TConsultaDaFila& TfrmTelaPainelDeMensagensEmail::Consulta()
{
    // The customer's address comes with the row.
    static const TConsultaDaFila consulta{
        TabelaDaFila, QStringLiteral("me"),
        QStringLiteral("me.id, me.tentativa_de_envio, me.codcli, me.enviado, c.nomcli, c.email"),
        QStringLiteral("me.enviado not like '%Deletado' or me.enviado = 'Deletado'")};
    return consulta;
}

QString TfrmTelaPainelDeMensagensEmail::ConsultaDaFila()
{
    return Consulta().Inteira();
}

void TfrmTelaPainelDeMensagensEmail::UpdateTelaMensagensEmail()
{
    Recarregar();
}

// The phone index is unused: each e-mail row adds one item.
QStringList TfrmTelaPainelDeMensagensEmail::AdicionarItemNaLista(const TQueryBase& ALinha, int, bool AColorida)
{
    // Only a pending row shows the seconds it will wait.
    return {ALinha.Id,
            ALinha.Codcli,
            ALinha.Nomcli,
            ALinha.Destinatario,
            AColorida ? TextoDoTempo(0) : TempoDosPendentes(),
            ALinha.TentativaDeEnvio};
}

// A field of "-3" shows as TextoDoTempo(0).
QString TfrmTelaPainelDeMensagensEmail::TempoDosPendentes() const
{
    // A negative number sends at once: no time to wait.
    return TextoDoTempo(std::max(0, StrToInt(ui->Segundos->text())));
}

// Every view tests the colour lists in the same order.
QList<const TListaDeCores*> TfrmTelaPainelDeMensagensEmail::OrdemDasCores(const QTreeWidget*) const
{
    return {&GPintarDeVerde, &GPintarDeVermelho, &GPintarDeAzul, &GPintarDeLaranja, &GPintarDePreto};
}

// The index is the row's image index, and -1 is a row still pending. Any other index has no hint.
QString TfrmTelaPainelDeMensagensEmail::TextoDaDica(int AIndiceDaImagem) const
{
    switch (AIndiceDaImagem) {
    case -1: return QStringLiteral("Este E-mail ainda não foi Enviado.");
    case 0: return QStringLiteral("E-mail enviado com Sucesso!");
    case 1: return QStringLiteral("Data Inválida.\r\nA data de vencimento é menor que a data de hoje!");
    case 2: return QStringLiteral("E-mail Deletado.");
    case 3: return QStringLiteral("Houve um erro ao Enviar este E-mail.");
    case 4: return QStringLiteral("Esta \"cobrança\" é uma promissória e não um boleto.");
    default: return {};
    }
}

int TfrmTelaPainelDeMensagensEmail::GetTempoProgressBar()
{
    // The seconds are multiplied here, not written into the statement: the
    // field holds whatever the operator typed.
    const std::optional<int> segundos = SegundosPorEmail();
    // A huge wait times a long queue may exceed int, so the total is clamped to INT_MAX. An
    // unreadable field gives 0, which leaves the bar as it is.
    return segundos ? int(std::min<qint64>(TLacoDeEnvioEmail::GetTempoTotal(*segundos), INT_MAX)) : 0;
}

std::optional<int> TfrmTelaPainelDeMensagensEmail::SegundosPorEmail() const
{
    int segundos = 0;
    if (!TryStrToInt(ui->Segundos->text(), segundos))
        return std::nullopt;
    return segundos;
}

void TfrmTelaPainelDeMensagensEmail::BotaoIniciarEnvioClick()
{
    // While a send runs the field is locked and holds the seconds it started with.
    const std::optional<int> segundos = SegundosPorEmail();
    // The refusal applies only at rest. With a send already started, an unreadable field passes 0
    // to Iniciar.
    if (!GClicouNoBotao && !segundos) {
        MostrarMensagem(QStringLiteral("O tempo para enviar cada E-mail deve ser um número inteiro de segundos (por "
                                       "exemplo, 5)."));
        return;
    }
    m_laco.Iniciar(segundos.value_or(0));
}

// Reloads the views first, then sizes the bar to the queue's pending seconds.
void TfrmTelaPainelDeMensagensEmail::PrepararEnvio()
{
    UpdateTelaMensagensEmail();
    UpdateTamanhoProgressBar();
}

// The next e-mail to send is the first pending row that none of the five colour lists holds.
QString TfrmTelaPainelDeMensagensEmail::ProximoDaFila() const
{
    return PrimeiroPendente({&GPintarDeVermelho, &GPintarDeVerde, &GPintarDeAzul, &GPintarDeLaranja, &GPintarDePreto});
}

void TfrmTelaPainelDeMensagensEmail::MostrarEmEnvio(bool AEmEnvio)
{
    TPainelDeMensagens::MostrarEmEnvio(AEmEnvio);
    // At rest the seconds can be changed again, whatever ended the run.
    ui->Segundos->setEnabled(!AEmEnvio);
}

// Reaching the end of the queue also frees the field.
void TfrmTelaPainelDeMensagensEmail::MostrarFimDaFila()
{
    TPainelDeMensagens::MostrarFimDaFila();
    ui->Segundos->setEnabled(true);
}

// The event always goes on to the base filter: a key in the field is never swallowed.
bool TfrmTelaPainelDeMensagensEmail::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == ui->Segundos && AEvento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        // One start per press, held or not, whether or not the start is refused.
        if (!tecla->isAutoRepeat())
            Protegido([&] { SegundosKeyUp(tecla->key()); });
    }
    return TPainelDeMensagens::eventFilter(AObjeto, AEvento);
}

// Runs on key press, as the filter calls it; only Return and keypad Enter start the send.
void TfrmTelaPainelDeMensagensEmail::SegundosKeyUp(int AKey)
{
    if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter)
        BotaoIniciarEnvioClick();
}

// The preview fills one greeting box with the customer's name; the code is unused.
QStringList TfrmTelaPainelDeMensagensEmail::NomesDaPrevia(const QString&, const QString& ANomcli) const
{
    return {ANomcli};
}
