#include "dispatch/TelaPainelDeMensagensWhatsapp.h"
#include "ui_TelaPainelDeMensagensWhatsapp.h"

#include "data/TelaConexao.h"
#include "dispatch/JanelaDoEnvio.h"
#include "dispatch/PaineisAbertos.h"
#include "platform/Icones.h"

#include <QHash>

std::atomic<bool> GEnviandoWhatsapp{false};
TfrmTelaPainelDeMensagensWhatsapp* frmTelaPainelDeMensagensWhatsapp = nullptr;

namespace {

// A customer code goes into statements unquoted: a whole number or nothing.
bool CodigoValido(const QString& ACodigo)
{
    bool ok = false;
    ACodigo.toLongLong(&ok);
    return ok;
}

// Blanks and control characters at both ends do not make a name.
bool SoEspacos(const QString& ATexto)
{
    return std::all_of(ATexto.begin(), ATexto.end(), [](QChar c) { return c.unicode() <= 32; });
}

} // namespace

TfrmTelaPainelDeMensagensWhatsapp::TfrmTelaPainelDeMensagensWhatsapp(QWidget* parent)
    : TPainelDeMensagens(GEnviandoWhatsapp, QStringLiteral("whatsapp"), parent), ui(std::make_unique<Ui::TfrmTelaPainelDeMensagensWhatsapp>())
{
    ui->setupUi(this);
    LigarComponentes({ui->Abas, ui->ListaMensagensWhatsapp, ui->ListaMensagensFinalizadas,
                      ui->ListaMensagensFinalizadasComFalha, ui->ListaMensagensExcluidas, ui->TextEnviosPendentes,
                      ui->ProgressBar, ui->TempoTotal, ui->LabelMensagensPendentes, ui->ImagemWhatsapp,
                      ui->BotaoDeletarMensagens, ui->BotaoVizualizarCobranca, ui->BotaoIniciarEnvio,
                      ui->BotaoCancelarEnvio, ui->BotaoPersonalizarMensagemBase});
    ui->ImagemWhatsapp->setPixmap(Icones::Whatsapp().pixmap(32, 32));
    QPalette barra = ui->ProgressBar->palette();
    barra.setColor(QPalette::Highlight, QColor(0, 255, 0));
    ui->ProgressBar->setPalette(barra);

    GClicouNoBotao = false;
    GEnviandoWhatsapp = false;
    GEnviouFirstMessage = !JanelaDoEnvio().GetPrimeiroEnvio();
    GMensagensEnviadas = 0;
    RegistrarPaineisAbertos();
}

TfrmTelaPainelDeMensagensWhatsapp::~TfrmTelaPainelDeMensagensWhatsapp()
{
    EncerrarEnvio();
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
    DisporComponentes(441 - 42 - 212, 186);
}

void TfrmTelaPainelDeMensagensWhatsapp::updateTelaMensagensWhatsapp()
{
    static const QString consulta = QStringLiteral(
        "SELECT mz.id, mz.tentativa_de_envio, mz.log_erro, mz.log_erro2, mz.status_telcel1, mz.status_telcel2, "
        "c.id AS codcli, c.nomcli, SUM(CASE WHEN mz.enviado = 'False' THEN mz.tempo + mz.tempo_mensagem_base "
        "ELSE 0 END) AS tempo, mz.enviado FROM mensagens_zap AS mz JOIN clientes AS c ON mz.codcli = c.id "
        "WHERE(mz.enviado NOT LIKE '%Deletado' or mz.enviado = 'Deletado') GROUP BY mz.id, c.id, c.nomcli, "
        "mz.enviado, mz.tentativa_de_envio, mz.log_erro, mz.log_erro2, mz.status_telcel1, mz.status_telcel2 "
        "ORDER BY mz.id desc;");
    static const QList<TRegraDeStatus> regras = {
        {QStringLiteral("Data Invalida"), Vista::ComFalha, &TPainelDeMensagens::GPintarDeVermelho, Vista::ComFalha, false},
        {QStringLiteral("True"), Vista::Finalizadas, &TPainelDeMensagens::GPintarDeVerde, Vista::Finalizadas, true},
        {QStringLiteral("Deletado"), Vista::Excluidas, &TPainelDeMensagens::GPintarDeAzul, Vista::Excluidas, false},
        {QStringLiteral("Numero Invalido"), Vista::Finalizadas, &TPainelDeMensagens::GPintarDeLaranja, Vista::ComFalha, true},
        {QStringLiteral("Promissoria"), Vista::ComFalha, &TPainelDeMensagens::GPintarDePreto, Vista::ComFalha, false},
    };

    QList<TQueryBase> linhas = LerLinhasDaFila(consulta);
    // One look-up per customer, not per row: a long queue repeats customers.
    QHash<QString, QString> telefones;
    for (TQueryBase& linha : linhas) {
        auto conhecido = telefones.constFind(linha.Codcli);
        if (conhecido == telefones.cend())
            conhecido = telefones.insert(linha.Codcli, dtmUtils->GetNumeroDeTelefoneEnvio(linha.Codcli));
        linha.Destinatario = *conhecido;
    }
    Recarregar(linhas, regras, QStringLiteral("%1 de %2 envio concluído"));
}

QTreeWidgetItem* TfrmTelaPainelDeMensagensWhatsapp::AdicionarItemNaLista(const TQueryBase& ALinha,
                                                                        int AIndiceTelefone)
{
    return new QTreeWidgetItem(QStringList{ALinha.Id, ALinha.Codcli, ALinha.Nomcli, ALinha.Destinatario,
                                           TextoDoTempo(InteiroDoBanco(ALinha.Tempo)), ALinha.TentativaDeEnvio,
                                           AIndiceTelefone == 2 ? ALinha.LogDeFalha2 : ALinha.LogDeFalha});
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
    const TResultado r = frmTelaConexao->QryResult(QStringLiteral(
        "select sum(tempo)+sum(tempo_mensagem_base) as tempo_progress_bar from mensagens_zap where enviado = 'False'"));
    bool ok = false;
    const int segundos = r.FieldByName(QStringLiteral("TEMPO_PROGRESS_BAR")).toInt(&ok);
    return ok ? segundos : 0;
}

QStringList TfrmTelaPainelDeMensagensWhatsapp::GetNomesDosContatos(const QString& ACodcli) const
{
    if (!CodigoValido(ACodcli))
        return {};
    const TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select nomcli, telcel_contato, telcel2_contato from clientes where id = %1").arg(ACodcli.trimmed()));
    if (r.IsEmpty())
        return {};
    const QString nome = r.FieldByName(QStringLiteral("NOMCLI"));
    QStringList nomes;
    for (const char* coluna : {"TELCEL_CONTATO", "TELCEL2_CONTATO"}) {
        const QString contato = r.FieldByName(QLatin1String(coluna));
        nomes.append(SoEspacos(contato) ? nome : contato);
    }
    return nomes;
}
