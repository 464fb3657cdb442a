/*
 * The feedback screen for WhatsApp collections. The user gives a date and presses the button or
 * Enter, and a task in m_tarefas runs TVerificacaoDeFeedback for that date. While it runs, its log
 * lines are sent to MemoLogs and an animated text shows progress. Terminar then shows the outcome
 * on the main thread. GClicouNoBotao marks a running check and GPausarFeedback asks it to stop, so
 * the same button both starts and pauses. On resize the memo keeps its right and bottom margins,
 * and the button and animated text stay centred.
 */
#include "dispatch/respostas/TelaFeedbackCobrancasWhatsapp.h"
#include "ui_TelaFeedbackCobrancasWhatsapp.h"

#include "dispatch/respostas/AnimacaoDeEspera.h"
#include "platform/Dialogos.h"
#include "platform/Tarefas.h"

#include <QKeyEvent>
#include <cmath>
#include <optional>

TfrmTelaFeedbackCobrancasWhatsapp* frmTelaFeedbackCobrancasWhatsapp = nullptr;

namespace {

const QString TodosVerificados = QStringLiteral("Todos os Feedbacks já foram verificados!");
const QString VerificarFeedback = QStringLiteral("Verificar Feedback");

// Qt leaves the mask's blanks out of the text: an untouched date reads "//".
bool DataVazia(const QString& ATexto)
{
    return QString(ATexto).remove(QLatin1Char('/')).trimmed().isEmpty();
}

// Half of AValor, a half rounded to the even neighbour.
int Metade(int AValor)
{
    // For example, 5 gives 2 and 7 gives 4, since 2.5 and 3.5 both round to even.
    return int(std::nearbyint(AValor / 2.0));
}

} // namespace

TfrmTelaFeedbackCobrancasWhatsapp::TfrmTelaFeedbackCobrancasWhatsapp(QWidget* AParent)
    : QWidget(AParent), ui(std::make_unique<Ui::TfrmTelaFeedbackCobrancasWhatsapp>())
{
    ui->setupUi(this);
    // The margins are measured from the designed layout before any resize. For example, a width of
    // 800 with the memo at x 10 and 700 wide gives a right margin of 90.
    const QRect memo = ui->MemoLogs->geometry();
    m_margemDireitaDoMemo = width() - memo.x() - memo.width();
    m_margemInferiorDoMemo = height() - memo.y() - memo.height();

    LigarProtegido(ui->BotaoVerificarFeedback, &QPushButton::clicked, this,
                   &TfrmTelaFeedbackCobrancasWhatsapp::BotaoVerificarFeedbackClick);
    ui->DataLog->installEventFilter(this);
    FormCreate();
}

TfrmTelaFeedbackCobrancasWhatsapp::~TfrmTelaFeedbackCobrancasWhatsapp()
{
    Encerrar();
    if (frmTelaFeedbackCobrancasWhatsapp == this)
        frmTelaFeedbackCobrancasWhatsapp = nullptr;
}

void TfrmTelaFeedbackCobrancasWhatsapp::FormCreate()
{
    GClicouNoBotao = false;
    GPausarFeedback = false;
    Protegido([] { TVerificacaoDeFeedback::LimparLogFeedback(); });
}

void TfrmTelaFeedbackCobrancasWhatsapp::PedirPausa()
{
    // A pause is asked only while a check runs, so no stale request is left waiting to pause the
    // next run.
    if (GClicouNoBotao)
        GPausarFeedback = true;
}

void TfrmTelaFeedbackCobrancasWhatsapp::Encerrar()
{
    // The flag is set first, so a click that arrives while waiting starts no new run.
    m_encerrada = true;
    PedirPausa();
    // The run hands its screen work to this thread and waits for it.
    m_tarefas.Aguardar();
}

void TfrmTelaFeedbackCobrancasWhatsapp::resizeEvent(QResizeEvent* AEvento)
{
    QWidget::resizeEvent(AEvento);
    const QRect memo = ui->MemoLogs->geometry();
    ui->MemoLogs->setGeometry(memo.x(), memo.y(), width() - memo.x() - m_margemDireitaDoMemo,
                              height() - memo.y() - m_margemInferiorDoMemo);
    FormResize();
}

void TfrmTelaFeedbackCobrancasWhatsapp::FormResize()
{
    QPushButton* botao = ui->BotaoVerificarFeedback;
    // The button sits centred, 100 pixels below the memo's height.
    botao->move(Metade(width()) - Metade(botao->width()), ui->MemoLogs->height() + 100);
    ui->DataLog->move(ui->TextLog->x() + 35, ui->DataLog->y());
    // The animated text is centred only once it holds text.
    if (!ui->TextAnimado->text().isEmpty())
        CentralizarTextoAnimado();
}

void TfrmTelaFeedbackCobrancasWhatsapp::CentralizarTextoAnimado()
{
    QLabel* texto = ui->TextAnimado;
    // adjustSize is called first, so the width used for centring is that of the current text.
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
        // Enter is consumed so the date field never sees it; all other keys pass on.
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
    ui->BotaoVerificarFeedback->setFocus();
}

void TfrmTelaFeedbackCobrancasWhatsapp::BotaoVerificarFeedbackClick()
{
    if (m_encerrada)
        return;
    const QString data = ui->DataLog->text();
    if (DataVazia(data)) {
        Dialogos().Mensagem(QStringLiteral("Insira a data para buscar pelos logs!"));
        return;
    }
    // A second click while a check runs asks it to pause. Terminar restores the button's text
    // afterwards.
    if (GClicouNoBotao) {
        GPausarFeedback = true;
        ui->BotaoVerificarFeedback->setText(QStringLiteral("Pausando..."));
        Dialogos().Mensagem(QStringLiteral("Verificação de feedback será pausada em breve!"));
        return;
    }
    // The flag is set on the main thread before the task starts, so a quick second click already
    // sees a running check.
    GClicouNoBotao = true;
    m_tarefas.Iniciar([this, data] { VerificarFeedbacks(data); });
}

void TfrmTelaFeedbackCobrancasWhatsapp::VerificarFeedbacks(const QString& AData)
{
    // The results are kept outside the block. The animation is destroyed at the end of the block,
    // on this task's thread, so its stop has finished before Terminar shows the end texts.
    TFimDaVerificacao fim;
    QString erro;
    TContagemDaVerificacao contagem;
    {
        // Started once rows are found, stopped before the end texts are shown.
        std::optional<TAnimacaoDeEspera> animacao;
        TVerificacaoDeFeedback verificacao(
            GPausarFeedback,
            {[this, &animacao] {
                 Sincronizar([this] {
                     ui->BotaoVerificarFeedback->setText(QStringLiteral("Pausar Verificação"));
                     // A pause asked while the rows were read keeps the last run's lines.
                     if (!GPausarFeedback)
                         ui->MemoLogs->clear();
                 });
                 animacao.emplace(
                     QStringList{QStringLiteral("Obtendo Feedbacks..."), QStringLiteral("Obtendo Feedbacks.."),
                                 QStringLiteral("Obtendo Feedbacks."), QStringLiteral("Obtendo Feedbacks..")},
                     [this](const QString& ATexto) { MostrarTextoAnimado(ATexto); });
                 animacao->Iniciar();
             },
             [this](const QString& ALinha) { Sincronizar([&] { ui->MemoLogs->appendPlainText(ALinha); }); }});
        fim = verificacao.Verificar(AData, erro);
        contagem = verificacao.Contagem();
    }
    Sincronizar([&] { Terminar(fim, erro, contagem); });
}

void TfrmTelaFeedbackCobrancasWhatsapp::Terminar(TFimDaVerificacao AFim, const QString& AErro,
                                                 const TContagemDaVerificacao& AContagem)
{
    // The pause request is cleared, so the next run does not start paused.
    GPausarFeedback = false;
    ui->BotaoVerificarFeedback->setText(VerificarFeedback);
    switch (AFim) {
    case TFimDaVerificacao::DataInvalida: break;
    case TFimDaVerificacao::SemLinhas:
        Dialogos().Mensagem(TodosVerificados);
        MostrarTextoAnimado(TodosVerificados);
        break;
    case TFimDaVerificacao::Concluida:
        // For example, 3 clients not checked shows their count. The error dialog appears only when
        // none was checked at all, such as 0 checked and 5 not.
        ui->TextAnimado->setText(AContagem.NaoVerificados > 0 ? ContagemDeNaoVerificados(AContagem.NaoVerificados)
                                                              : TodosVerificados);
        FormResize();
        if (AContagem.NaoVerificados > 0 && AContagem.Verificados == 0)
            Dialogos().Erro(QStringLiteral("A verificação de feedback falhou: nenhum cliente pôde ser verificado.\n"
                                           "%1\nDetalhe: %2")
                                .arg(ContagemDeNaoVerificados(AContagem.NaoVerificados), AContagem.PrimeiroMotivo));
        break;
    case TFimDaVerificacao::Pausada: MostrarTextoAnimado(QStringLiteral("Verificação Pausada...")); break;
    case TFimDaVerificacao::Falhou:
        MostrarTextoAnimado(QStringLiteral("Verificação interrompida por uma falha!"));
        Dialogos().Erro(QStringLiteral("A verificação de feedback foi interrompida por uma falha:%1%2")
                            .arg(QStringLiteral("\r\n"), AErro));
        break;
    }
    // The running flag is cleared only after the outcome has been shown.
    GClicouNoBotao = false;
}
