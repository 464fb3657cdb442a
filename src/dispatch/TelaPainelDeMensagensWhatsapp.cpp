/*
 * Runs the WhatsApp panel over the mensagens_zap queue. updateTelaMensagensWhatsapp reloads the
 * views from one grouped query and sorts rows by their enviado value through the regras table.
 * IniciarContadores starts a background task that runs ProcessarFilaDeEnvio. That task takes the
 * first pending id from the list, counts its delay down one second at a time in DiminuirContador,
 * and writes the seconds left back to the row. It then reserves the row and sends one message per
 * phone through TEnvioWhatsapp. The task reaches widgets and dialogs in Sincronizar blocks, and it
 * goes on only while Controle().Vigente accepts its run number.
 */
#include "dispatch/TelaPainelDeMensagensWhatsapp.h"
#include "ui_TelaPainelDeMensagensWhatsapp.h"

#include "channels/GatewayWhatsapp.h"
#include "data/TelaConexao.h"
#include "dispatch/JanelaDoEnvio.h"
#include "dispatch/MensagemBaseDoPainel.h"
#include "dispatch/PaineisAbertos.h"
#include "platform/Dialogos.h"
#include "platform/Icones.h"
#include "platform/Tarefas.h"

#include <QHash>
#include <QScopeGuard>

// Passed to the base panel as this channel's sending flag and read by the options menu's first
// callback; the constructor clears it.
std::atomic<bool> GEnviandoWhatsapp{false};
// The destructor resets it only when it still points at the panel being destroyed, so another
// panel's pointer is left as it is.
TfrmTelaPainelDeMensagensWhatsapp* frmTelaPainelDeMensagensWhatsapp = nullptr;

namespace {

// Also passed to GerarPdf, GetLinhaDigitavel, PegarMensagemDeCobranca and RegistrarTentativa, to
// name the table a row id belongs to.
const QString TabelaDaFila = QStringLiteral("mensagens_zap");

// The row's status; the id comes from the table, a whole number.
QString ConsultaDoStatus(const QString& AId)
{
    return QStringLiteral("select enviado from mensagens_zap where id = %1").arg(AId);
}

// Whether the gateway gives any answer at all. Any HTTP status is one; only
// the lack of an answer (no connection, time-out) is not.
bool GatewayResponde()
{
    try {
        // The returned state is discarded; only whether ErroHttp is thrown matters, and other
        // exception types reach the caller.
        GetEstadoDaConexao(GetInstancia());
        return true;
    } catch (const ErroHttp&) {
        return false;
    }
}

// Blanks and control characters at both ends do not make a name.
bool SoEspacos(const QString& ATexto)
{
    // An empty text also counts, since all_of over an empty range is true, so a contact name of ""
    // falls back to the customer's name.
    return std::all_of(ATexto.begin(), ATexto.end(), [](QChar c) { return c.unicode() <= 32; });
}

} // namespace

// The base panel gets the sending flag, the channel and three table names: the queue and the two
// base-message tables.
TfrmTelaPainelDeMensagensWhatsapp::TfrmTelaPainelDeMensagensWhatsapp(QWidget* parent)
    : TPainelDeMensagens(GEnviandoWhatsapp, CanalWhatsapp,
                         {TabelaDaFila, QStringLiteral("mensagem_base_zap"),
                          QStringLiteral("mensagem_base_promissoria_zap")},
                         parent),
      ui(std::make_unique<Ui::TfrmTelaPainelDeMensagensWhatsapp>())
{
    ui->setupUi(this);
    // Hands the designer's widgets to the base panel before anything below can refresh or resize
    // the views.
    LigarComponentes({ui->Abas, ui->ListaMensagensWhatsapp, ui->ListaMensagensFinalizadas,
                      ui->ListaMensagensFinalizadasComFalha, ui->ListaMensagensExcluidas, ui->TextEnviosPendentes,
                      ui->ProgressBar, ui->TempoTotal, ui->LabelMensagensPendentes, ui->ImagemWhatsapp,
                      ui->BotaoDeletarMensagens, ui->BotaoVizualizarCobranca, ui->BotaoIniciarEnvio,
                      ui->BotaoCancelarEnvio, ui->BotaoPersonalizarMensagemBase});
    ui->ImagemWhatsapp->setPixmap(Icones::Whatsapp().pixmap(32, 32));
    QPalette barra = ui->ProgressBar->palette();
    barra.setColor(QPalette::Highlight, QColor(0, 255, 0));
    ui->ProgressBar->setPalette(barra);

    connect(ui->BotaoIniciarEnvio, &QPushButton::clicked, this, [this] { Protegido([this] { IniciarContadores(); }); });
    connect(ui->BotaoCancelarEnvio, &QPushButton::clicked, this,
            [this] { Protegido([this] { BotaoCancelarEnvioClick(); }); });

    // Four options, each with an object name, a caption, two flags, a column and a table. The last
    // argument gives the menu three callbacks: whether a WhatsApp send is running, cancel, and
    // start.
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
        {[] { return GEnviandoWhatsapp.load(); }, [this] { BotaoCancelarEnvioClick(); }, [this] { IniciarContadores(); }});
    connect(ui->BotaoPersonalizarMensagemBase, &QPushButton::clicked, this, [this] { BotaoPersonalizarMensagemBaseClick(); });

    GClicouNoBotao = false;
    GEnviandoWhatsapp = false;
    // True when the main window no longer wants the first-message question, so a cancel before any
    // send does not turn that question back on.
    GEnviouFirstMessage = !JanelaDoEnvio().GetPrimeiroEnvio();
    GMensagensEnviadas = 0;
    RegistrarPaineisAbertos();
}

TfrmTelaPainelDeMensagensWhatsapp::~TfrmTelaPainelDeMensagensWhatsapp()
{
    // Runs while ui still exists, because members are destroyed only after the destructor's body
    // ends.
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
    DisporComponentes(186);
}

void TfrmTelaPainelDeMensagensWhatsapp::updateTelaMensagensWhatsapp()
{
    // The SUM counts seconds only for pending rows ('False'), so sent, failed and deleted rows
    // show 0. The WHERE keeps every status not ending in 'Deletado', plus the exact 'Deletado'.
    // For example, 'XDeletado' is left out and 'Deletado' is kept.
    static const QString consulta = QStringLiteral(
        "SELECT mz.id, mz.tentativa_de_envio, mz.log_erro, mz.log_erro2, mz.status_telcel1, mz.status_telcel2, "
        "c.id AS codcli, c.nomcli, SUM(CASE WHEN mz.enviado = 'False' THEN mz.tempo + mz.tempo_mensagem_base "
        "ELSE 0 END) AS tempo, mz.enviado FROM mensagens_zap AS mz JOIN clientes AS c ON mz.codcli = c.id "
        "WHERE(mz.enviado NOT LIKE '%Deletado' or mz.enviado = 'Deletado') GROUP BY mz.id, c.id, c.nomcli, "
        "mz.enviado, mz.tentativa_de_envio, mz.log_erro, mz.log_erro2, mz.status_telcel1, mz.status_telcel2 "
        "ORDER BY mz.id desc;");
    // Each rule ties an enviado value to a view, a colour list, another view and a flag, in the
    // order TRegraDeStatus takes them. Only 'Numero Invalido' names two different views.
    static const QList<TRegraDeStatus> regras = {
        {QStringLiteral("Data Invalida"), Vista::ComFalha, &TPainelDeMensagens::GPintarDeVermelho, Vista::ComFalha, false},
        {QStringLiteral("True"), Vista::Finalizadas, &TPainelDeMensagens::GPintarDeVerde, Vista::Finalizadas, true},
        {QStringLiteral("Deletado"), Vista::Excluidas, &TPainelDeMensagens::GPintarDeAzul, Vista::Excluidas, false},
        {QStringLiteral("Numero Invalido"), Vista::Finalizadas, &TPainelDeMensagens::GPintarDeLaranja, Vista::ComFalha, true},
        {QStringLiteral("Promissoria"), Vista::ComFalha, &TPainelDeMensagens::GPintarDePreto, Vista::ComFalha, false},
    };

    // The loader runs the query for each batch the base panel passes in. The last argument is the
    // counter's text, with its two numbers filled in.
    Recarregar([](const TdtmUtils::TLoteDaFila& ALote) { dtmUtils->LerQueryResults(consulta, ALote); }, regras,
               QStringLiteral("%1 de %2 envio concluído"));
}

QStringList TfrmTelaPainelDeMensagensWhatsapp::AdicionarItemNaLista(const TQueryBase& ALinha, int AIndiceTelefone, bool)
{
    // Columns in order: id, customer code, name, destination, pending time, attempts, and the
    // failure log of the phone this line stands for. Phone 2 shows LogDeFalha2; any other index
    // shows LogDeFalha.
    return {ALinha.Id, ALinha.Codcli, ALinha.Nomcli, ALinha.Destinatario, TextoDoTempo(InteiroDoBanco(ALinha.Tempo)),
            ALinha.TentativaDeEnvio, AIndiceTelefone == 2 ? ALinha.LogDeFalha2 : ALinha.LogDeFalha};
}

QList<const TListaDeCores*> TfrmTelaPainelDeMensagensWhatsapp::OrdemDasCores(const QTreeWidget* AVista) const
{
    // A message reached on one phone and failed on the other is green in
    // Finalizadas and orange in Com Falha.
    if (AVista == ui->ListaMensagensFinalizadasComFalha)
        return {&GPintarDeLaranja, &GPintarDeVermelho, &GPintarDePreto};
    // Every view other than Com Falha uses green, then blue.
    return {&GPintarDeVerde, &GPintarDeAzul};
}

QString TfrmTelaPainelDeMensagensWhatsapp::TextoDaDica(int AIndiceDaImagem) const
{
    // The index is the status image's. -1 is a row not yet sent, and any index outside -1..4 gives
    // no tooltip.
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
    // When nothing is pending the sum is null, toInt fails on the empty text, and the bar gets 0
    // seconds.
    const int segundos = r.FieldByName(QStringLiteral("TEMPO_PROGRESS_BAR")).toInt(&ok);
    return ok ? segundos : 0;
}

QStringList TfrmTelaPainelDeMensagensWhatsapp::NomesDaPrevia(const QString& ACodcli, const QString&) const
{
    // The preview ignores the name it is passed and reads both contact names from the customer's
    // row.
    return GetNomesDosContatos(ACodcli);
}

QStringList TfrmTelaPainelDeMensagensWhatsapp::GetNomesDosContatos(const QString& ACodcli) const
{
    // Text that NumeroSql does not accept returns an empty list before any query is built from it.
    const std::optional<QString> codigo = TdtmUtils::NumeroSql(ACodcli.trimmed());
    if (!codigo)
        return {};
    const TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select nomcli, telcel_contato, telcel2_contato from clientes where id = %1").arg(*codigo));
    if (r.IsEmpty())
        return {};
    const QString nome = r.FieldByName(QStringLiteral("NOMCLI"));
    QStringList nomes;
    // Exactly two entries, phone 1 then phone 2, matching the index EnviarAosTelefones uses with
    // nomes.value(i).
    for (const char* coluna : {"TELCEL_CONTATO", "TELCEL2_CONTATO"}) {
        const QString contato = r.FieldByName(QLatin1String(coluna));
        nomes.append(SoEspacos(contato) ? nome : contato);
    }
    return nomes;
}

void TfrmTelaPainelDeMensagensWhatsapp::IniciarContadores()
{
    // IniciarEnvio gets the text shown when a send is already under way, a refresh step, and the
    // task body, which receives its run number.
    IniciarEnvio(
        QStringLiteral("Você já Iniciou o Envio das Mensagens!"),
        [this] {
            FormResize();
            UpdateTamanhoProgressBar();
            updateTelaMensagensWhatsapp();
        },
        [this](int geracao) { ProcessarFilaDeEnvio(geracao); });
}

void TfrmTelaPainelDeMensagensWhatsapp::BotaoCancelarEnvioClick()
{
    PararEnvio();
    // Stopped before any message went: the next start asks again.
    if (!GEnviouFirstMessage)
        JanelaDoEnvio().SetPrimeiroEnvio(true);
}

void TfrmTelaPainelDeMensagensWhatsapp::ProcessarFilaDeEnvio(int AGeracao)
{
    // Pending rows oldest first, each with its two delays summed. Grouping by mz.id gives one
    // result row per queue entry.
    static const QString consulta = QStringLiteral(
        "SELECT mz.id, c.id AS codcli, c.nomcli, mz.enviado, SUM(mz.tempo + mz.tempo_mensagem_base) AS tempo, "
        "mz.n_documento FROM mensagens_zap AS mz JOIN clientes AS c ON mz.codcli = c.id WHERE mz.enviado = 'False' "
        "GROUP BY mz.id, c.id, c.nomcli, mz.enviado, mz.n_documento ORDER BY mz.id");

    bool perguntar = false;
    // Read on the main thread. perguntar is cleared the first time it is used, so a run asks at
    // most once. primeiraDaExecucao keeps the starting value so the bar can be resized after that
    // first send.
    Sincronizar([&] { perguntar = JanelaDoEnvio().GetPrimeiroEnvio(); });
    bool primeiraDaExecucao = perguntar;
    // TEnvioWhatsapp calls this to get a document's PDF file, tagged with the queue table.
    TEnvioWhatsapp envio(*this, [](const QString& ADocumento, const QString& AId, const QString& AArquivo) {
        return dtmUtils->GerarPdf(ADocumento, AArquivo, AId, TabelaDaFila);
    });

    // Each pass rereads the pending rows, so rows added, deleted or sent in the meantime are seen.
    while (Controle().Vigente(AGeracao)) {
        const QList<TQueryBase> linhas = dtmUtils->GetQueryResults(consulta);
        QString id;
        Sincronizar([&] { id = PrimeiroPendente({&GPintarDeVermelho, &GPintarDeVerde, &GPintarDeAzul, &GPintarDeLaranja}); });
        // No pending id left: the run ends through FinalizarEnvio, which clears the counter, shows
        // the closing message and asks the application to quit.
        if (id.isEmpty()) {
            Sincronizar([this] { FinalizarEnvio(); });
            return;
        }
        // The row is taken by its id: the list may be older than the table.
        const auto linha = std::find_if(linhas.begin(), linhas.end(), [&](const TQueryBase& l) { return l.Id == id; });
        if (linha == linhas.end()) {
            // The view is reloaded and the pass repeats, so an id no longer pending in the table
            // drops out of the list.
            Sincronizar([this] { updateTelaMensagensWhatsapp(); });
            continue;
        }
        // With the gateway out of reach the row keeps its seconds and its
        // status, and nothing else is tried.
        if (!GatewayResponde()) {
            // Returns without FinalizarEnvio, so the application stays open and the row is sent on
            // a later start.
            MostrarMensagemSemEsperar(QStringLiteral("Verifique sua conexão com a Internet!"));
            return;
        }

        bool semContagem = false;
        if (perguntar) {
            perguntar = false;
            // OK on the question skips this row's countdown; Cancel keeps it.
            Sincronizar([&] { semContagem = ConfirmarPrimeiroEnvio(); });
        }
        // DiminuirContador returns false only when the run was stopped. The row then stays pending
        // with the seconds it still had.
        if (!semContagem && !DiminuirContador(AGeracao, id, InteiroDoBanco(linha->Tempo)))
            return;

        // Taken only while still pending, so a delete that came first keeps
        // it from going, and one that comes later leaves it alone.
        if (!LinhaEmEnvio().Reservar(id))
            continue;
        // Gives the reservation back on every exit from this pass, including the return after
        // ErroGatewayInacessivel and any other exception.
        const auto liberar = qScopeGuard([this] { LinhaEmEnvio().Liberar(); });

        const QString linhaDigitavel =
            dtmUtils->GetLinhaDigitavel(linha->NumeroDocumento, id, TabelaDaFila).LinhaDigitavel;
        // An empty linha digitável is handled as a promissory note: nothing is sent, and the row
        // is marked 'Promissoria'.
        if (!linhaDigitavel.isEmpty()) {
            try {
                EnviarAosTelefones(envio, *linha, linhaDigitavel);
            } catch (const ErroGatewayInacessivel&) {
                // The gateway went away part-way: what reached a phone is
                // recorded with that phone, and the row stays pending so the
                // next run sends only the rest.
                Sincronizar([this] { updateTelaMensagensWhatsapp(); });
                MostrarMensagemSemEsperar(QStringLiteral("Verifique sua conexão com a Internet!"));
                return;
            }
            if (primeiraDaExecucao)
                Sincronizar([this] { UpdateTamanhoProgressBar(); });
        } else {
            MostrarMensagemSemEsperar(
                QStringLiteral("A mensagem de cobrança que seria enviada para %1 com o número %2 não será enviada, "
                               "pois é apenas uma promissória!")
                    .arg(linha->Nomcli, linha->NumeroDocumento));
            // 'Promissoria' takes the row out of the pending set; regras puts it in Com Falha with
            // the black list.
            ExecutarComando(QStringLiteral("update mensagens_zap set enviado = 'Promissoria' where id = %1").arg(id));
        }

        // Reached after both a send and a promissory note. The attempt is counted, the views are
        // reloaded, and GEnviouFirstMessage is set, so a later cancel leaves the first-message
        // question off.
        primeiraDaExecucao = false;
        RegistrarTentativa(TabelaDaFila, id);
        Sincronizar([this] { updateTelaMensagensWhatsapp(); });
        GEnviouFirstMessage = true;
    }
}

void TfrmTelaPainelDeMensagensWhatsapp::EnviarAosTelefones(TEnvioWhatsapp& AEnvio, const TQueryBase& ALinha,
                                                          const QString& ALinhaDigitavel)
{
    const QStringList nomes = GetNomesDosContatos(ALinha.Codcli);
    const QString telefones = dtmUtils->GetNumeroDeTelefoneEnvio(ALinha.Codcli);
    // No usable phone: one send to an empty number, which fails as such.
    const QStringList partes = telefones.contains(QLatin1Char(';')) ? telefones.split(QLatin1Char(';'))
                                                                     : QStringList{telefones};
    // The phone index starts at 1. For "a;b" there are two sends: index 1 to a and index 2 to b. A
    // phone without a matching contact name uses the customer's name.
    for (int i = 0; i < partes.size(); ++i) {
        const int indice = i + 1;
        const QString texto = dtmUtils->PegarMensagemDeCobranca(ALinha.Id, ALinhaDigitavel, TabelaDaFila,
                                                                QStringLiteral("mensagem_base_zap"), QString(),
                                                                nomes.value(i, ALinha.Nomcli));
        AEnvio.EnviarMensagemWhatsapp(texto, ALinha.NumeroDocumento, ALinha.Id, true, indice, partes[i]);
    }
    // Reached only when no send threw; it passes the number of phones the row was sent to.
    RegistrarResultadoDaLinha(ALinha.Id, int(partes.size()));
}

bool TfrmTelaPainelDeMensagensWhatsapp::DiminuirContador(int AGeracao, const QString& AId, int ATempo)
{
    // ATempo counts down to -1, so a row with 3 seconds makes up to four passes: 3, 2, 1 and 0.
    while (ATempo >= 0) {
        if (!Controle().Vigente(AGeracao))
            return false;
        const QString status = dtmUtils->GetCheckagem(ConsultaDoStatus(AId)).Enviado;
        // A deleted row ends the countdown as if it had finished; the caller's Reservar then
        // refuses it because it is no longer pending.
        if (status == QLatin1String("Deletado"))
            return true;
        if (status != QLatin1String("False")) {
            --ATempo;
            continue;
        }

        // Seconds left across all pending rows, shown in TempoTotal.
        const int pendente = InteiroDoBanco(GetTempoTotal(QStringLiteral(
            "select sum(tempo)+sum(tempo_mensagem_base) from mensagens_zap where enviado = 'False'")));
        Sincronizar([&] { ui->TempoTotal->setText(TextoDoTempo(pendente)); });
        IncrementProgressBar();
        // The base-message delay is spent first; once it is 0, tempo is decremented. With
        // tempo_mensagem_base 2 and tempo 3, two passes take from the first column and three from
        // the second. When both reach 0 the countdown ends early.
        if (GetTempoMensagemBase(AId) != 0)
            DecrementarTempo(AId, QStringLiteral("tempo_mensagem_base"));
        else if (!DecrementarTempo(AId, QStringLiteral("tempo")))
            return true;
        // Column 4 is the time column that AdicionarItemNaLista fills.
        Sincronizar([&] {
            if (QTreeWidgetItem* item = ItemPendente(AId))
                item->setText(4, TextoDoTempo(ATempo));
        });
        // One second per pass, matching the second each pass takes off the row in the table.
        Dormir(1000);
        --ATempo;
    }
    return true;
}

bool TfrmTelaPainelDeMensagensWhatsapp::DecrementarTempo(const QString& AId, const QString& AColuna)
{
    const TResultado r =
        frmTelaConexao->QryResult(QStringLiteral("select %1 from mensagens_zap where id = %2").arg(AColuna, AId));
    // Only AColuna is selected, so the field found is TEMPO for "tempo" and TEMPO_MENSAGEM_BASE
    // otherwise. A missing row counts as 0.
    const int valor =
        r.IsEmpty() ? 0
                    : InteiroDoBanco(r.FieldByName(r.TemCampo(QStringLiteral("TEMPO")) ? QStringLiteral("TEMPO")
                                                                                       : QStringLiteral("TEMPO_MENSAGEM_BASE")));
    // Nothing is written below 0; the caller reads false as "nothing left".
    if (valor == 0)
        return false;
    ExecutarComando(QStringLiteral("update mensagens_zap set %1 = %2 where id = %3").arg(AColuna).arg(valor - 1).arg(AId));
    return true;
}

int TfrmTelaPainelDeMensagensWhatsapp::GetTempoMensagemBase(const QString& AId)
{
    const TResultado r =
        frmTelaConexao->QryResult(QStringLiteral("select tempo_mensagem_base from mensagens_zap where id = %1").arg(AId));
    return InteiroDoBanco(r.FieldByName(QStringLiteral("TEMPO_MENSAGEM_BASE")));
}

QString TfrmTelaPainelDeMensagensWhatsapp::GetTempoTotal(const QString& AConsultaSQL)
{
    const TResultado r = frmTelaConexao->QryResult(AConsultaSQL);
    // An empty string when the query returns no row.
    return r.IsEmpty() ? QString() : r.FieldByName(QStringLiteral("ADD"));
}

bool TfrmTelaPainelDeMensagensWhatsapp::ConfirmarPrimeiroEnvio()
{
    const bool ok = JanelaDoEnvio().Confirmou(
        QStringLiteral("Confirme o Envio"),
        QStringLiteral("Deseja enviar a Primeira mensagem sem esperar o tempo necessário?"));
    // Turned off whatever the answer. It comes back only when BotaoCancelarEnvioClick runs before
    // any message went.
    JanelaDoEnvio().SetPrimeiroEnvio(false);
    return ok;
}

void TfrmTelaPainelDeMensagensWhatsapp::FinalizarEnvio()
{
    ui->TempoTotal->clear();
    ui->ProgressBar->setValue(0);
    Dialogos().Mensagem(QStringLiteral("Envio das Mensagens via Whatsapp finalizado!"));
    JanelaDoEnvio().EncerrarAplicacao();
}

void TfrmTelaPainelDeMensagensWhatsapp::ContarEnvio()
{
    ++GMensagensEnviadas;
}

QString TfrmTelaPainelDeMensagensWhatsapp::NomeDoCliente(const QString& AId)
{
    // The same numeric check as GetNomesDosContatos, but AId is the queue row's id, which the
    // query maps to its customer.
    const std::optional<QString> id = TdtmUtils::NumeroSql(AId.trimmed());
    if (!id)
        return {};
    const TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select c.nomcli from mensagens_zap mz join clientes c on c.id = mz.codcli where mz.id = %1")
            .arg(*id));
    return r.IsEmpty() ? QString() : r.FieldByName(QStringLiteral("NOMCLI"));
}
