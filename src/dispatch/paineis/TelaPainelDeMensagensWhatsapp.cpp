/*
 * Builds the WhatsApp message panel on top of TPainelDeMensagens. The constructor gives the base
 * the send flag, the queue tables and the status rules, wires the ui widgets and the send loop
 * m_laco into it, and resets the global counters that the loop shares. The base then calls the
 * overrides here to build each row's columns, choose the colour lists a view checks, give tooltip
 * texts, size the progress bar and find the next pending row. A send starts through
 * IniciarContadores, which calls m_laco.Iniciar. The destructor ends the loop first.
 */
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "ui_TelaPainelDeMensagensWhatsapp.h"

#include "dispatch/envio/JanelaDoEnvio.h"
#include "dispatch/paineis/MensagemBaseDoPainel.h"
#include "dispatch/paineis/PaineisAbertos.h"
#include "platform/Dialogos.h"
#include "platform/Icones.h"

// The base, m_laco and the options menu's first callback all read this one flag.
std::atomic<bool> GEnviandoWhatsapp{false};
TfrmTelaPainelDeMensagensWhatsapp* frmTelaPainelDeMensagensWhatsapp = nullptr;

namespace {

// The same table name goes into the base's table set and into the queue statement, so the two
// cannot name different tables.
const QString TabelaDaFila = QStringLiteral("mensagens_zap");

} // namespace

// m_laco gets this panel, the three shared globals and this panel's own GEnviouFirstMessage. It is
// declared after ui, so ui already exists when m_laco is built.
TfrmTelaPainelDeMensagensWhatsapp::TfrmTelaPainelDeMensagensWhatsapp(QWidget* AParent)
    : TPainelDeMensagens(GEnviandoWhatsapp,
                         {TabelaDaFila, QStringLiteral("mensagem_base_zap"),
                          QStringLiteral("mensagem_base_promissoria_zap"), CanalWhatsapp},
                         AParent),
      ui(std::make_unique<Ui::TfrmTelaPainelDeMensagensWhatsapp>()),
      m_laco(*this, {GEnviandoWhatsapp, GClicouNoBotao, GMensagensEnviadas}, GEnviouFirstMessage)
{
    // setupUi creates the widgets that the lines below take pointers to, so it must come first.
    ui->setupUi(this);
    LigarLaco(m_laco);
    LigarComponentes({ui->Abas, ui->ListaMensagensWhatsapp, ui->ListaMensagensFinalizadas,
                      ui->ListaMensagensFinalizadasComFalha, ui->ListaMensagensExcluidas, ui->TextEnviosPendentes,
                      ui->ProgressBar, ui->TempoTotal, ui->LabelMensagensPendentes, ui->ImagemWhatsapp,
                      ui->BotaoDeletarMensagens, ui->BotaoVizualizarCobranca, ui->BotaoIniciarEnvio,
                      ui->BotaoCancelarEnvio, ui->BotaoPersonalizarMensagemBase});
    // Each rule links an enviado word to a view, a colour list, a second view and a flag. "Numero
    // Invalido" is the only rule that names two different views, Finalizadas and ComFalha. The
    // reader hands every batch straight to dtmUtils->LerQueryResults. The last argument formats
    // the counter, for example "3 de 10 envio concluído".
    ConfigurarFila(
        Consulta(),
        [](const QString& AConsulta, const TdtmUtils::TLoteDaFila& ALote, const TdtmUtils::TEtapasDaLeitura& AEtapas) {
            dtmUtils->LerQueryResults(AConsulta, ALote, AEtapas);
        },
        {
            {QStringLiteral("Data Invalida"), TVista::ComFalha, &TPainelDeMensagens::GPintarDeVermelho,
             TVista::ComFalha, false},
            {QStringLiteral("True"), TVista::Finalizadas, &TPainelDeMensagens::GPintarDeVerde, TVista::Finalizadas,
             true},
            {QStringLiteral("Deletado"), TVista::Excluidas, &TPainelDeMensagens::GPintarDeAzul, TVista::Excluidas,
             false},
            {QStringLiteral("Numero Invalido"), TVista::Finalizadas, &TPainelDeMensagens::GPintarDeLaranja,
             TVista::ComFalha, true},
            {QStringLiteral("Promissoria"), TVista::ComFalha, &TPainelDeMensagens::GPintarDePreto, TVista::ComFalha,
             false},
        },
        QStringLiteral("%1 de %2 envio concluído"));
    ui->ImagemWhatsapp->setPixmap(Icones::Whatsapp().pixmap(32, 32));
    // Sets the bar's fill colour to pure green through its palette.
    QPalette barra = ui->ProgressBar->palette();
    barra.setColor(QPalette::Highlight, QColor(0, 255, 0));
    ui->ProgressBar->setPalette(barra);

    // Starting goes through LigarProtegido to IniciarContadores, as IniciarEnvioDoPainel does.
    LigarProtegido(ui->BotaoIniciarEnvio, &QPushButton::clicked, this,
                   &TfrmTelaPainelDeMensagensWhatsapp::IniciarContadores);
    LigarProtegido(ui->BotaoCancelarEnvio, &QPushButton::clicked, this, [this] { BotaoCancelarEnvioClick(); });

    // There are four message options, each with its own column and base table. The three callbacks
    // let the menu read the send flag, cancel a send and start one.
    OptionsMensagemBase = CriarOptionsMensagemBase(
        this, QStringLiteral("OpcWpp"), QStringLiteral("Whatsapp"),
        {{QStringLiteral("OpcWppTodasDeUmavez"), QStringLiteral("Todas de uma vez"), false, false,
          QStringLiteral("todas_de_uma_vez"), QStringLiteral("mensagem_base_zap")},
         {QStringLiteral("OpcBoleto"), QStringLiteral("Boleto"), true, true, QStringLiteral("uma_por_vez"),
          QStringLiteral("mensagem_base_zap")},
         {QStringLiteral("OpcWppPromissoria"), QStringLiteral("Promissória"), true, true, QStringLiteral("mensagem"),
          QStringLiteral("mensagem_base_promissoria_zap")},
         {QStringLiteral("Pesquisa1"), QStringLiteral("Pesquisa"), true, false, QStringLiteral("pesquisa"),
          QStringLiteral("mensagem_pesquisa")}},
        {[] { return GEnviandoWhatsapp.load(); }, [this] { BotaoCancelarEnvioClick(); },
         [this] { IniciarContadores(); }});
    connect(ui->BotaoPersonalizarMensagemBase, &QPushButton::clicked, this,
            [this] { BotaoPersonalizarMensagemBaseClick(); });

    // Every global the loop shares is reset here, so a panel opened after an earlier one starts
    // with no click, no send running and a count of zero. The first-message flag is set whenever
    // JanelaDoEnvio reports that this is not the first send.
    GClicouNoBotao = false;
    GEnviandoWhatsapp = false;
    GEnviouFirstMessage = !JanelaDoEnvio().GetPrimeiroEnvio();
    GMensagensEnviadas = 0;
    RegistrarPaineisAbertos();
}

TfrmTelaPainelDeMensagensWhatsapp::~TfrmTelaPainelDeMensagensWhatsapp()
{
    // The loop is ended before the members are destroyed. The global pointer is cleared only when
    // it still points at this panel.
    m_laco.EncerrarEnvio();
    if (frmTelaPainelDeMensagensWhatsapp == this)
        frmTelaPainelDeMensagensWhatsapp = nullptr;
}

void TfrmTelaPainelDeMensagensWhatsapp::resizeEvent(QResizeEvent* AEvento)
{
    TPainelDeMensagens::resizeEvent(AEvento);
    FormResize();
}

void TfrmTelaPainelDeMensagensWhatsapp::FormResize()
{
    DisporComponentes(186);
}

// The statement is built once, on the first call. Its tempo column is tempo + tempo_mensagem_base
// for rows whose enviado is 'False' and 0 for all other rows; for example, 30 and 15 give 45. The
// filter keeps 'Deletado' itself but drops any value that merely ends in it, such as 'xDeletado'.
const TConsultaDaFila& TfrmTelaPainelDeMensagensWhatsapp::Consulta()
{
    // The customer's phones come with the row; a message is one row per
    // customer of its code, as the join gives it.
    static const TConsultaDaFila consulta{
        TabelaDaFila, QStringLiteral("mz"),
        QStringLiteral("mz.id, mz.tentativa_de_envio, mz.log_erro, mz.log_erro2, mz.status_telcel1, "
                       "mz.status_telcel2, mz.codcli, c.nomcli, CASE WHEN mz.enviado = 'False' THEN mz.tempo + "
                       "mz.tempo_mensagem_base ELSE 0 END AS tempo, mz.enviado, c.telcel, c.telcel2"),
        QStringLiteral("mz.enviado NOT LIKE '%Deletado' or mz.enviado = 'Deletado'")};
    return consulta;
}

QString TfrmTelaPainelDeMensagensWhatsapp::ConsultaDaFila()
{
    return Consulta().Inteira();
}

void TfrmTelaPainelDeMensagensWhatsapp::updateTelaMensagensWhatsapp()
{
    Recarregar();
}

// The columns are id, code, name, recipient, time text, attempts and the failure log. Phone index
// 2 reads LogDeFalha2; any other index reads LogDeFalha. The colour flag is not used.
QStringList TfrmTelaPainelDeMensagensWhatsapp::AdicionarItemNaLista(const TQueryBase& ALinha, int AIndiceTelefone, bool)
{
    return {ALinha.Id,
            ALinha.Codcli,
            ALinha.Nomcli,
            ALinha.Destinatario,
            TextoDoTempo(InteiroDoBanco(ALinha.Tempo)),
            ALinha.TentativaDeEnvio,
            AIndiceTelefone == 2 ? ALinha.LogDeFalha2 : ALinha.LogDeFalha};
}

QList<const TListaDeCores*> TfrmTelaPainelDeMensagensWhatsapp::OrdemDasCores(const QTreeWidget* AVista) const
{
    // A message reached on one phone and failed on the other is green in
    // Finalizadas and orange in Com Falha.
    if (AVista == ui->ListaMensagensFinalizadasComFalha)
        return {&GPintarDeLaranja, &GPintarDeVermelho, &GPintarDePreto};
    return {&GPintarDeVerde, &GPintarDeAzul};
}

QString TfrmTelaPainelDeMensagensWhatsapp::TextoDaDica(int AIndiceDaImagem) const
{
    // Index -1 is a row not yet sent. Any index outside -1 to 4 gets an empty tooltip.
    switch (AIndiceDaImagem) {
    case -1: return QStringLiteral("Esta mensagem ainda não foi Enviada.");
    case 0: return QStringLiteral("Enviado com Sucesso!");
    case 1: return QStringLiteral("Data Inválida.\r\nA data de vencimento é menor que a data de hoje!");
    case 2: return QStringLiteral("Mensagem Deletada.");
    case 3: return QStringLiteral("Houve um erro ao Enviar esta Mensagem.");
    case 4: return QStringLiteral("Esta \"cobrança\" é uma promissória e não um boleto.");
    default: return {};
    }
}

int TfrmTelaPainelDeMensagensWhatsapp::GetTempoProgressBar()
{
    // The bar's total comes from the loop's pending seconds, not from a per-message count.
    return TLacoDeEnvioWhatsapp::SegundosPendentes();
}

QStringList TfrmTelaPainelDeMensagensWhatsapp::NomesDaPrevia(const QString& ACodcli, const QString&) const
{
    // The shown name is not used: the boxes come from the contact names of each phone.
    return GetNomesDosContatos(ACodcli);
}

QStringList TfrmTelaPainelDeMensagensWhatsapp::GetNomesDosContatos(const QString& ACodcli) const
{
    return TLacoDeEnvioWhatsapp::GetNomesDosContatos(ACodcli);
}

void TfrmTelaPainelDeMensagensWhatsapp::IniciarContadores()
{
    m_laco.Iniciar();
}

void TfrmTelaPainelDeMensagensWhatsapp::PrepararEnvio()
{
    // The order is layout, then bar size, then reload.
    FormResize();
    UpdateTamanhoProgressBar();
    updateTelaMensagensWhatsapp();
}

QString TfrmTelaPainelDeMensagensWhatsapp::ProximoDaFila() const
{
    // The black list is not among the lists passed here, so a row held only by the black list can
    // still be returned.
    return PrimeiroPendente({&GPintarDeVermelho, &GPintarDeVerde, &GPintarDeAzul, &GPintarDeLaranja});
}
