/*
 * Runs the reply check for WhatsApp payment messages. The button, or Enter in the date field,
 * starts a run on a background task. The run reads that day's sent rows that have no outcome,
 * splits each customer's phones and asks the gateway for each phone's chat. It then classifies the
 * answer, appends a word and the phone's index to aceita_receber_cobrancas, and logs the line in
 * the memo and in LOG_FEEDBACK.txt. GClicouNoBotao marks a run as active and GPausarFeedback asks
 * it to stop between phones; Terminar clears both on the main thread. m_contagem and m_logRecusado
 * are reset at each run's start and belong to the run's task.
 */
#include "dispatch/TelaFeedbackCobrancasWhatsapp.h"
#include "ui_TelaFeedbackCobrancasWhatsapp.h"

#include "channels/GatewayWhatsapp.h"
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "dispatch/AnimacaoDeEspera.h"
#include "dispatch/RespostaDoCliente.h"
#include "platform/Caminhos.h"
#include "platform/ClienteFirebird.h"
#include "platform/Dialogos.h"
#include "platform/FormatoBrasileiro.h"
#include "platform/Tarefas.h"
#include "platform/TextoSql.h"

#include <QDate>
#include <QFile>
#include <QKeyEvent>
#include <cmath>

TfrmTelaFeedbackCobrancasWhatsapp* frmTelaFeedbackCobrancasWhatsapp = nullptr;

namespace {

const QString TodosVerificados = QStringLiteral("Todos os Feedbacks já foram verificados!");
// The button's idle label, put back by Terminar whatever way the run ended.
const QString VerificarFeedback = QStringLiteral("Verificar Feedback");

// Qt leaves the mask's blanks out of the text: an untouched date reads "//".
bool DataVazia(const QString& ATexto)
{
    // A date with only its day typed, such as "05//", is not empty here, so it goes on to the run,
    // where ConverterData turns it down.
    return QString(ATexto).remove(QLatin1Char('/')).trimmed().isEmpty();
}

// Only a date typed to its last digit converts; "10/05/24" is partly typed.
bool ConverterData(const QString& ATexto, QDate& AData)
{
    // The length check comes first, so only a 10-character text ever reaches TryStrToDate.
    return ATexto.size() == 10 && TryStrToDate(ATexto, AData);
}

// Half of AValor, a half rounded to the even neighbour.
int Metade(int AValor)
{
    // Metade(5) is 2 and Metade(7) is 4, so centring an odd width can land one pixel to either
    // side.
    return int(std::nearbyint(AValor / 2.0));
}

QString ContagemDeNaoVerificados(int AQuantos)
{
    // The same text serves as the closing log line of a completed run and as the end text Terminar
    // shows.
    return QStringLiteral("%1 cliente(s) não puderam ser verificados; verifique novamente mais tarde.").arg(AQuantos);
}

QString LinhaDoLog(TRespostaDoCliente AResposta, const QString& ACodCli, const QString& ATelefone)
{
    // A value outside the three cases gives an empty string, which Registrar would log as a blank
    // line.
    switch (AResposta) {
    case TRespostaDoCliente::SemResposta:
        return QStringLiteral("O cliente nº: |%1|  Telcel: %2 não respondeu a mensagem.").arg(ACodCli, ATelefone);
    case TRespostaDoCliente::RespostaInvalida:
        return QStringLiteral("O CLIENTE Nº: |%1|  TELCEL: |%2| DIGITOU UMA RESPOSTA INVÁLIDA, VERIFIQUE MANUALMENTE!")
            .arg(ACodCli, ATelefone);
    case TRespostaDoCliente::Recusou:
        return QStringLiteral("O cliente nº: |%1|  TelCel: %2 NÃO deseja mais receber as mensagens de cobrança.")
            .arg(ACodCli, ATelefone);
    }
    return {};
}

} // namespace

TfrmTelaFeedbackCobrancasWhatsapp::TfrmTelaFeedbackCobrancasWhatsapp(QWidget* AParent)
    : QWidget(AParent), ui(std::make_unique<Ui::TfrmTelaFeedbackCobrancasWhatsapp>())
{
    ui->setupUi(this);
    // The memo's right and bottom margins are measured once from the designer layout. For example,
    // width 800 with the memo at x 10 and 770 wide gives a right margin of 20.
    const QRect memo = ui->MemoLogs->geometry();
    m_margemDireitaDoMemo = width() - memo.x() - memo.width();
    m_margemInferiorDoMemo = height() - memo.y() - memo.height();

    connect(ui->BotaoVerificarFeedback, &QPushButton::clicked, this,
            [this] { Protegido([this] { BotaoVerificarFeedbackClick(); }); });
    // The filter lets Enter in the date field start a run, and then swallows the key.
    ui->DataLog->installEventFilter(this);
    // FormCreate truncates LOG_FEEDBACK.txt, so each time the screen is created the log starts
    // empty.
    FormCreate();
}

TfrmTelaFeedbackCobrancasWhatsapp::~TfrmTelaFeedbackCobrancasWhatsapp()
{
    // Encerrar runs before the global is cleared because it waits for a task that still reaches
    // the widgets through Sincronizar.
    Encerrar();
    if (frmTelaFeedbackCobrancasWhatsapp == this)
        frmTelaFeedbackCobrancasWhatsapp = nullptr;
}

void TfrmTelaFeedbackCobrancasWhatsapp::FormCreate()
{
    GClicouNoBotao = false;
    GPausarFeedback = false;
    Protegido([] { LimparLogFeedback(); });
}

void TfrmTelaFeedbackCobrancasWhatsapp::PedirPausa()
{
    // Without the GClicouNoBotao check, a flag set while no run is going would make the next run
    // stop before its first phone.
    if (GClicouNoBotao)
        GPausarFeedback = true;
}

void TfrmTelaFeedbackCobrancasWhatsapp::Encerrar()
{
    // m_encerrada is set before the wait, so a click handled during the wait starts no new task.
    m_encerrada = true;
    PedirPausa();
    // The run hands its screen work to this thread and waits for it.
    m_tarefas.Aguardar();
}

void TfrmTelaFeedbackCobrancasWhatsapp::resizeEvent(QResizeEvent* AEvento)
{
    QWidget::resizeEvent(AEvento);
    const QRect memo = ui->MemoLogs->geometry();
    // The memo keeps its x and y and stretches so the margins stay those measured in the
    // constructor. With a right margin of 20, x 10 and width 1000, the memo becomes 970 wide.
    ui->MemoLogs->setGeometry(memo.x(), memo.y(), width() - memo.x() - m_margemDireitaDoMemo,
                              height() - memo.y() - m_margemInferiorDoMemo);
    // FormResize places the button from the memo's height, so it must run after the memo has been
    // resized.
    FormResize();
}

void TfrmTelaFeedbackCobrancasWhatsapp::FormResize()
{
    QPushButton* botao = ui->BotaoVerificarFeedback;
    botao->move(Metade(width()) - Metade(botao->width()), ui->MemoLogs->height() + 100);
    // The date field stays 35 pixels to the right of its label.
    ui->DataLog->move(ui->TextLog->x() + 35, ui->DataLog->y());
    if (!ui->TextAnimado->text().isEmpty())
        CentralizarTextoAnimado();
}

void TfrmTelaFeedbackCobrancasWhatsapp::CentralizarTextoAnimado()
{
    QLabel* texto = ui->TextAnimado;
    // adjustSize comes first so that the width used for centring fits the new text.
    texto->adjustSize();
    texto->move(Metade(width()) - Metade(texto->width()), texto->y());
}

void TfrmTelaFeedbackCobrancasWhatsapp::MostrarTextoAnimado(const QString& ATexto)
{
    ui->TextAnimado->setText(ATexto);
    CentralizarTextoAnimado();
}

bool TfrmTelaFeedbackCobrancasWhatsapp::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == ui->DataLog && AEvento->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvento)->key();
        Protegido([&] { DataLogKeyDown(key); });
        // Enter is consumed so the date field does not handle it as well; other keys go on to
        // QWidget.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QWidget::eventFilter(AObjeto, AEvento);
}

void TfrmTelaFeedbackCobrancasWhatsapp::DataLogKeyDown(int AKey)
{
    if (AKey != Qt::Key_Return && AKey != Qt::Key_Enter)
        return;
    BotaoVerificarFeedbackClick();
    // Focus moves to the button, so a second Enter in the date field cannot reach this handler
    // again.
    ui->BotaoVerificarFeedback->setFocus();
}

void TfrmTelaFeedbackCobrancasWhatsapp::BotaoVerificarFeedbackClick()
{
    // After Encerrar, no new run starts.
    if (m_encerrada)
        return;
    const QString data = ui->DataLog->text();
    if (DataVazia(data)) {
        Dialogos().Mensagem(QStringLiteral("Insira a data para buscar pelos logs!"));
        return;
    }
    // A click during a run only raises the pause flag. ChecarMensagens sees it before the next
    // phone, and Terminar restores the button's label.
    if (GClicouNoBotao) {
        GPausarFeedback = true;
        ui->BotaoVerificarFeedback->setText(QStringLiteral("Pausando..."));
        Dialogos().Mensagem(QStringLiteral("Verificação de feedback será pausada em breve!"));
        return;
    }
    // The flag is set before the task starts, so a quick second click asks for a pause instead of
    // starting a second run. The date text is copied into the lambda because the task outlives
    // this call.
    GClicouNoBotao = true;
    m_tarefas.Iniciar([this, data] { VerificarFeedbacks(data); });
}

void TfrmTelaFeedbackCobrancasWhatsapp::VerificarFeedbacks(const QString& AData)
{
    m_logRecusado = false;
    m_contagem = {};
    TFim fim = TFim::Concluida;
    QString erro;
    QDate data;
    // An invalid date ends as DataInvalida, for which Terminar shows nothing.
    if (!ConverterData(AData, data)) {
        fim = TFim::DataInvalida;
    } else {
        try {
            const QList<TGetClientesParaVerificar> clientes = GetClientesParaVerificar(data);
            if (clientes.isEmpty()) {
                fim = TFim::SemLinhas;
            } else {
                // Widgets are only touched through Sincronizar, because this code runs on the
                // background task.
                Sincronizar([this] {
                    ui->BotaoVerificarFeedback->setText(QStringLiteral("Pausar Verificação"));
                    // A pause asked while the rows were read keeps the last run's lines.
                    if (!GPausarFeedback)
                        ui->MemoLogs->clear();
                });
                // Stopped, also by an error, before the end texts are shown.
                TAnimacaoDeEspera animacao({QStringLiteral("Obtendo Feedbacks..."),
                                            QStringLiteral("Obtendo Feedbacks.."), QStringLiteral("Obtendo Feedbacks."),
                                            QStringLiteral("Obtendo Feedbacks..")},
                                           [this](const QString& ATexto) { MostrarTextoAnimado(ATexto); });
                animacao.Iniciar();
                fim = ChecarMensagens(MontarLista(clientes));
                // Only a completed run adds the count line; a paused run leaves no count.
                if (fim == TFim::Concluida && m_contagem.NaoVerificados > 0)
                    Registrar(ContagemDeNaoVerificados(m_contagem.NaoVerificados));
            }
        } catch (const std::exception& e) {
            // Any std::exception raised by the query, the gateway request or the account read ends
            // the whole run as Falhou, with its text kept for Terminar.
            fim = TFim::Falhou;
            erro = TextoDoErro(e);
        }
    }
    // The capture by reference relies on Sincronizar waiting for the main thread, since fim and
    // erro live only until this function returns.
    Sincronizar([&] { Terminar(fim, erro, m_contagem); });
}

QList<TGetClientesParaVerificar> TfrmTelaFeedbackCobrancasWhatsapp::GetClientesParaVerificar(const QDate& AData)
{
    // The LIKE pattern is the date as yyyy-MM-dd plus '%', so it matches any tentativa_de_envio
    // that starts with that day. Rows with a non-empty outcome drop out of the query, which is how
    // the next run takes up only what is left.
    TResultado r = frmTelaConexao->QryResult(
        QStringLiteral("select id, codcli from mensagens_zap where tentativa_de_envio like %1 and "
                       "(aceita_receber_cobrancas is null or (aceita_receber_cobrancas = '')) and enviado = 'True' "
                       "order by id")
            .arg(QuotedStr(AData.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('%'))));
    QList<TGetClientesParaVerificar> clientes;
    // The field names are upper case because Firebird returns unquoted identifiers in upper case.
    for (; !r.Eof(); r.Next())
        clientes.append({r.FieldByName(QStringLiteral("ID")), r.FieldByName(QStringLiteral("CODCLI"))});
    return clientes;
}

QList<TListaUpdateDataBase> TfrmTelaFeedbackCobrancasWhatsapp::MontarLista(
    const QList<TGetClientesParaVerificar>& AClientes)
{
    QList<TListaUpdateDataBase> lista;
    for (const TGetClientesParaVerificar& cliente : AClientes) {
        const QStringList telefones = dtmUtils->GetNumeroDeTelefoneEnvio(cliente.CodCli).split(QLatin1Char(';'));
        // value() gives an empty string for a missing part. A customer whose phone text is "A"
        // gets Telcel2 empty, and ChecarMensagens skips that phone.
        lista.append({telefones.value(0), telefones.value(1), cliente.Id, cliente.CodCli});
    }
    return lista;
}

TfrmTelaFeedbackCobrancasWhatsapp::TFim TfrmTelaFeedbackCobrancasWhatsapp::ChecarMensagens(
    const QList<TListaUpdateDataBase>& AMensagens)
{
    for (const TListaUpdateDataBase& mensagem : AMensagens) {
        // The pause is checked before each phone, so the phone in hand always finishes first.
        if (GPausarFeedback)
            return TFim::Pausada;
        if (!mensagem.Telcel1.isEmpty())
            GetFeedbackAndUpdateLogsAndDatabase(mensagem.Telcel1, mensagem.Id, mensagem.CodCli, QStringLiteral("1"));
        if (GPausarFeedback)
            return TFim::Pausada;
        if (!mensagem.Telcel2.isEmpty())
            GetFeedbackAndUpdateLogsAndDatabase(mensagem.Telcel2, mensagem.Id, mensagem.CodCli, QStringLiteral("2"));
        // A blank line separates the messages in the memo and in the file. It is written even when
        // both phones were empty.
        Registrar(QString());
    }
    return TFim::Concluida;
}

void TfrmTelaFeedbackCobrancasWhatsapp::GetFeedbackAndUpdateLogsAndDatabase(const QString& ATelefone,
                                                                            const QString& AId, const QString& ACodCli,
                                                                            const QString& AIndice)
{
    // This call sits outside the try, so its exceptions reach VerificarFeedbacks and end the run.
    const TRespostaRest conversa = BuscarMensagens(GetInstancia(), ATelefone);
    std::optional<TRespostaDoCliente> resposta;
    try {
        // The status is not looked at: the content says whether there is a chat.
        resposta = ClassificarResposta(LerRegistrosDeMensagens(conversa));
        if (!resposta) {
            NaoVerificado(
                QStringLiteral("O boleto é a mensagem mais recente da conversa, sem a pesquisa depois dele."));
            return;
        }
        // The id is checked as a number before it is written into the statement. A bad id is a
        // TErro, so only this phone is left without an outcome.
        const std::optional<QString> id = NumeroSql(AId);
        if (!id)
            throw TErro(QStringLiteral("Id de mensagem inválido: %1").arg(AId));
        // Phone 1 giving X1 and then phone 2 giving Y2 leaves X1Y2 in the field. Once the field is
        // non-empty, the row is no longer selected by a later run, even if its second phone was
        // left unchecked.
        ExecutarComando(QStringLiteral("update mensagens_zap set aceita_receber_cobrancas = case when "
                                       "aceita_receber_cobrancas is null then %1 else aceita_receber_cobrancas || %1 "
                                       "end where id = %2")
                            .arg(QuotedStr(PalavraDaResposta(*resposta) + AIndice), *id));
    } catch (const TErro& e) {
        // An answer that cannot be read, or an outcome that cannot be
        // stored, leaves this phone for the next run.
        NaoVerificado(e.Texto());
        return;
    }
    // A phone counts as verified, and is logged, only after its update succeeded.
    ++m_contagem.Verificados;
    Registrar(LinhaDoLog(*resposta, ACodCli, ATelefone));
}

void TfrmTelaFeedbackCobrancasWhatsapp::NaoVerificado(const QString& AMotivo)
{
    // The post-increment compares the old count, so only the first phone's reason is kept.
    if (m_contagem.NaoVerificados++ == 0)
        m_contagem.PrimeiroMotivo = AMotivo;
}

void TfrmTelaFeedbackCobrancasWhatsapp::Registrar(const QString& ALinha)
{
    // The memo line is shown before the file write, so a file failure does not take it back.
    Sincronizar([&] { ui->MemoLogs->appendPlainText(ALinha); });
    try {
        GravarLogFeedback(ALinha);
    } catch (const TErro& e) {
        // m_logRecusado is reset at the start of each run, so each run reports at most one refused
        // line.
        if (m_logRecusado)
            return;
        m_logRecusado = true;
        const QString texto = QStringLiteral("%1%2Os feedbacks continuam sendo gravados no banco de dados e mostrados "
                                             "na tela.")
                                  .arg(e.Texto(), QStringLiteral("\r\n"));
        MostrarErroSemEsperar(texto);
    }
}

void TfrmTelaFeedbackCobrancasWhatsapp::Terminar(TFim AFim, const QString& AErro, const TContagem& AContagem)
{
    // GClicouNoBotao is cleared only at the end, after the end texts and dialogs.
    GPausarFeedback = false;
    ui->BotaoVerificarFeedback->setText(VerificarFeedback);
    switch (AFim) {
    case TFim::DataInvalida: break;
    case TFim::SemLinhas:
        Dialogos().Mensagem(TodosVerificados);
        MostrarTextoAnimado(TodosVerificados);
        break;
    case TFim::Concluida:
        // The text is set directly, so FormResize is what centres it again.
        ui->TextAnimado->setText(AContagem.NaoVerificados > 0 ? ContagemDeNaoVerificados(AContagem.NaoVerificados)
                                                              : TodosVerificados);
        FormResize();
        // The error dialog appears only when every phone that was tried was left unchecked.
        if (AContagem.NaoVerificados > 0 && AContagem.Verificados == 0)
            Dialogos().Erro(QStringLiteral("A verificação de feedback falhou: nenhum cliente pôde ser verificado.\n"
                                           "%1\nDetalhe: %2")
                                .arg(ContagemDeNaoVerificados(AContagem.NaoVerificados), AContagem.PrimeiroMotivo));
        break;
    case TFim::Pausada: MostrarTextoAnimado(QStringLiteral("Verificação Pausada...")); break;
    case TFim::Falhou:
        MostrarTextoAnimado(QStringLiteral("Verificação interrompida por uma falha!"));
        Dialogos().Erro(QStringLiteral("A verificação de feedback foi interrompida por uma falha:%1%2")
                            .arg(QStringLiteral("\r\n"), AErro));
        break;
    }
    GClicouNoBotao = false;
}

QString TfrmTelaFeedbackCobrancasWhatsapp::ArquivoDeLog()
{
    return CaminhoNaPastaDoExecutavel(QStringLiteral("LOG_FEEDBACK.txt"));
}

void TfrmTelaFeedbackCobrancasWhatsapp::LimparLogFeedback()
{
    QFile arquivo(ArquivoDeLog());
    // Truncate creates the file, or empties it if it exists.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TErro(QStringLiteral("Não foi possível criar o arquivo de log \"%1\": %2")
                        .arg(arquivo.fileName(), arquivo.errorString()));
}

void TfrmTelaFeedbackCobrancasWhatsapp::GravarLogFeedback(const QString& ALinha)
{
    QFile arquivo(ArquivoDeLog());
    // The whole line and its end in one write, so a line is never left half.
    const QByteArray linha = CodificarWin1252(ALinha) + "\r\n";
    // The file is opened for each line, and both the byte count written and the flush are checked,
    // so any short write raises TErro.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append) || arquivo.write(linha) != linha.size() ||
        !arquivo.flush())
        throw TErro(QStringLiteral("Não foi possível gravar no arquivo de log \"%1\": %2")
                        .arg(arquivo.fileName(), arquivo.errorString()));
}
