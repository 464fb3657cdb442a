/*
 * Fills the e-mail panel from mensagens_email joined to clientes. Each row gets its recipient's
 * address, and the rule table maps its enviado status to a view and a colour list. The base
 * TPainelDeMensagens class receives the widgets and the GEnviandoEmail flag, then calls the
 * overrides here for list items, the colour order, tooltips and the progress total.
 */
#include "dispatch/TelaPainelDeMensagensEmail.h"
#include "ui_TelaPainelDeMensagensEmail.h"

#include "data/TelaConexao.h"
#include "dispatch/PaineisAbertos.h"
#include "platform/FormatoBrasileiro.h"
#include "platform/Icones.h"

#include <QHash>
#include <cmath>

// The flag is passed by reference to the base class and cleared again in the constructor.
std::atomic<bool> GEnviandoEmail{false};
TfrmTelaPainelDeMensagensEmail* frmTelaPainelDeMensagensEmail = nullptr;

TfrmTelaPainelDeMensagensEmail::TfrmTelaPainelDeMensagensEmail(QWidget* parent)
    : TPainelDeMensagens(GEnviandoEmail, QStringLiteral("email"), parent), ui(std::make_unique<Ui::TfrmTelaPainelDeMensagensEmail>())
{
    ui->setupUi(this);
    LigarComponentes({ui->Abas, ui->ListaMensagensEmail, ui->ListaMensagensFinalizadas,
                      ui->ListaMensagensFinalizadasComFalha, ui->ListaMensagensExcluidas, ui->TextEnviosPendentes,
                      ui->ProgressBar, ui->TempoTotal, ui->LabelMensagensPendentes, ui->ImagemEmail,
                      ui->BotaoDeletarMensagens, ui->BotaoVizualizarCobranca, ui->BotaoIniciarEnvio,
                      ui->BotaoCancelarEnvio, ui->BotaoPersonalizarMensagemBase});
    ui->ImagemEmail->setPixmap(Icones::Email().pixmap(32, 32));
    // The bar's fill uses the Highlight colour, set here to black.
    QPalette barra = ui->ProgressBar->palette();
    barra.setColor(QPalette::Highlight, Qt::black);
    ui->ProgressBar->setPalette(barra);

    GClicouNoBotao = false;
    GEnviandoEmail = false;
    GMensagensEnviadas = 0;
    // The flags and the sent count are reset before the panel is registered as open.
    RegistrarPaineisAbertos();
}

TfrmTelaPainelDeMensagensEmail::~TfrmTelaPainelDeMensagensEmail()
{
    EncerrarEnvio();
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
    // The first argument works out to 174. The returned height h is the base from which the time
    // label and the seconds field are placed.
    const int h = DisporComponentes(428 - 42 - 212, 176);
    // Delphi's Round: halves go to the even neighbour.
    const auto arredondar = [](double x) { return int(std::nearbyint(x)); };
    // The label and the seconds field are centred as one group. With width 800, label 150 and
    // field 50, x is 400 - 75 - 25 = 300.
    ui->LabelTempoEmail->move(arredondar(width() / 2.0) - arredondar(ui->LabelTempoEmail->width() / 2.0) -
                                  arredondar(ui->Segundos->width() / 2.0),
                              h + 148);
    ui->Segundos->move(ui->LabelTempoEmail->x() + 170, h + 145);
}

void TfrmTelaPainelDeMensagensEmail::UpdateTelaMensagensEmail()
{
    // "not like '%Deletado'" drops any status that ends in Deletado, and the OR keeps the one that
    // is exactly 'Deletado'.
    static const QString consulta = QStringLiteral(
        "select me.id, me.tentativa_de_envio, c.id as codcli, me.enviado, c.nomcli from mensagens_email as me "
        "join clientes as c on me.codcli = c.id where (me.enviado not like '%Deletado' or me.enviado = 'Deletado') "
        "order by id desc");
    static const QList<TRegraDeStatus> regras = {
        {QStringLiteral("Data Invalida"), Vista::Finalizadas, &TPainelDeMensagens::GPintarDeVermelho, Vista::ComFalha, false},
        {QStringLiteral("True"), Vista::Finalizadas, &TPainelDeMensagens::GPintarDeVerde, Vista::Finalizadas, false},
        {QStringLiteral("Deletado"), Vista::Excluidas, &TPainelDeMensagens::GPintarDeAzul, Vista::Excluidas, false},
        {QStringLiteral("E-mail Invalido"), Vista::Finalizadas, &TPainelDeMensagens::GPintarDeLaranja, Vista::ComFalha, false},
        {QStringLiteral("Promissoria"), Vista::ComFalha, &TPainelDeMensagens::GPintarDePreto, Vista::ComFalha, false},
    };

    QList<TQueryBase> linhas = LerLinhasDaFila(consulta);
    QHash<QString, QString> enderecos;
    for (TQueryBase& linha : linhas) {
        // The addresses are cached by Codcli, so three rows for one customer cost one
        // GetEmailEnvio call per reload.
        auto conhecido = enderecos.constFind(linha.Codcli);
        if (conhecido == enderecos.cend())
            conhecido = enderecos.insert(linha.Codcli, dtmUtils->GetEmailEnvio(linha.Codcli));
        linha.Destinatario = *conhecido;
    }
    Recarregar(linhas, regras, QStringLiteral("%1 de %2 envio pendente"));
}

QTreeWidgetItem* TfrmTelaPainelDeMensagensEmail::AdicionarItemNaLista(const TQueryBase& ALinha, int)
{
    // Only a pending row shows the seconds it will wait.
    const bool processada =
        GPintarDeVerde.Contains(ALinha.Id) || GPintarDeVermelho.Contains(ALinha.Id) || GPintarDeAzul.Contains(ALinha.Id) ||
        GPintarDeLaranja.Contains(ALinha.Id) || GPintarDePreto.Contains(ALinha.Id);
    // The seconds field is parsed only for rows that are in no colour list, that is, rows still
    // pending.
    const int segundos = processada ? 0 : StrToInt(ui->Segundos->text());
    return new QTreeWidgetItem(QStringList{ALinha.Id, ALinha.Codcli, ALinha.Nomcli, ALinha.Destinatario,
                                           TextoDoTempo(segundos), ALinha.TentativaDeEnvio});
}

QList<const TListaDeCores*> TfrmTelaPainelDeMensagensEmail::OrdemDasCores(const QTreeWidget*) const
{
    return {&GPintarDeVerde, &GPintarDeVermelho, &GPintarDeAzul, &GPintarDeLaranja, &GPintarDePreto};
}

QString TfrmTelaPainelDeMensagensEmail::TextoDaDica(int AIndiceDaImagem) const
{
    // -1 is a row that has not been sent yet; 0 to 4 follow the colour order that OrdemDasCores
    // returns.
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
    int segundos = 0;
    // A field that is not a whole number gives 0 without touching the database.
    if (!TryStrToInt(ui->Segundos->text(), segundos))
        return 0;
    const TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select count(*) as pendentes from mensagens_email where enviado = 'False'"));
    // For example, 12 pending e-mails at 30 seconds each give 360.
    return InteiroDoBanco(r.FieldByName(QStringLiteral("PENDENTES"))) * segundos;
}
