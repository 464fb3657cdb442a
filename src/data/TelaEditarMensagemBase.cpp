#include "data/TelaEditarMensagemBase.h"
#include "ui_TelaEditarMensagemBase.h"

#include "data/TextoBase.h"
#include "platform/Dialogos.h"
#include "platform/TextoSql.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

TfrmTelaEditarMensagemBase* frmTelaEditarMensagemBase = nullptr;

TfrmTelaEditarMensagemBase::TfrmTelaEditarMensagemBase(TEnvioDoCanal AEnvio, QWidget* AParent)
    : QDialog(AParent), ui(std::make_unique<Ui::TfrmTelaEditarMensagemBase>()), m_envio(std::move(AEnvio))
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->MensagemBase->installEventFilter(this);

    Esperar = new QTimer(this);
    Esperar->setInterval(1000);
    LigarProtegido(Esperar, &QTimer::timeout, this, &TfrmTelaEditarMensagemBase::EsperarTimer);
    LigarProtegido(ui->BotaoSalvarAlteracoes, &QPushButton::clicked, this,
                   &TfrmTelaEditarMensagemBase::BotaoSalvarAlteracoesClick);
}

TfrmTelaEditarMensagemBase::~TfrmTelaEditarMensagemBase() = default;

bool TfrmTelaEditarMensagemBase::event(QEvent* AEvento)
{
    // The text is read when the editor is first shown, before anything can
    // be typed, whether or not the platform activates the window.
    if ((AEvento->type() == QEvent::Show && !AEvento->spontaneous()) || AEvento->type() == QEvent::WindowActivate)
        Protegido([this] { FormActivate(); });
    return QDialog::event(AEvento);
}

void TfrmTelaEditarMensagemBase::FormActivate()
{
    if (m_carregada)
        return;
    m_carregada = true;
    const QString texto = LerTextoBase(GTabela, GTipoDaCobranca);
    ui->MensagemBase->setPlainText(LinhasDoTexto(texto).join(QLatin1Char('\n')));
    ui->MensagemBase->moveCursor(QTextCursor::End);
}

QStringList TfrmTelaEditarMensagemBase::LinhasDoTexto(const QString& ATexto)
{
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    if (ATexto.isEmpty())
        return {};
    QStringList linhas = ATexto.split(quebra);
    if (linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

QString TfrmTelaEditarMensagemBase::TextoDasLinhas(const QStringList& ALinhas)
{
    QString texto;
    for (const QString& linha : ALinhas)
        texto += linha + QStringLiteral("\r\n");
    return texto;
}

void TfrmTelaEditarMensagemBase::BotaoSalvarAlteracoesClick()
{
    if (GClicouNoBotao)
        return;
    // The raw text keeps what the plain one would change (a no-break space
    // becomes a space there); its paragraph and line separators are the breaks.
    static const QRegularExpression quebra(QStringLiteral("[\u2028\u2029\n]"));
    const QString conteudo = ui->MensagemBase->document()->toRawText();
    // An empty box holds no line at all.
    const QStringList linhas = conteudo.isEmpty() ? QStringList() : conteudo.split(quebra);
    const QString texto = TextoDasLinhas(linhas);
    ExigirTextoGravavel(texto, QStringLiteral("A mensagem não foi salva"));
    SalvarMensagemBase(GTipoDaCobranca, texto);

    if (!m_envio.Enviando()) {
        accept();
        return;
    }
    // The text is stored; what is typed from now on would be lost when the
    // editor closes after the restart, so nothing more can be typed.
    GClicouNoBotao = true;
    ui->MensagemBase->setReadOnly(true);
    setCursor(Qt::BusyCursor);
    m_envio.Parar();
    Esperar->start();
}

void TfrmTelaEditarMensagemBase::EsperarTimer()
{
    Esperar->stop();
    // The editor closes even when the start fails; the panel has said why.
    const auto fechar = qScopeGuard([this] {
        unsetCursor();
        accept();
    });
    m_envio.Iniciar();
}

void TfrmTelaEditarMensagemBase::SalvarMensagemBase(const QString& AColuna, const QString& ATexto)
{
    GravarTextoBase(GTabela, AColuna, ATexto);
}

void TfrmTelaEditarMensagemBase::done(int AResultado)
{
    // Closed during the wait, the restart never happens: the send stays
    // stopped until the operator starts it in the panel.
    Esperar->stop();
    QDialog::done(AResultado);
}

bool TfrmTelaEditarMensagemBase::FormKeyDown(int AKey, Qt::KeyboardModifiers AShift)
{
    bool usada = false;
    if (AKey == Qt::Key_Escape) {
        reject();
        usada = true;
    }
    if (AKey == Qt::Key_S && (AShift & Qt::ControlModifier)) {
        Protegido([this] { BotaoSalvarAlteracoesClick(); });
        usada = true;
    }
    return usada;
}

void TfrmTelaEditarMensagemBase::keyPressEvent(QKeyEvent* AEvento)
{
    if (!FormKeyDown(AEvento->key(), AEvento->modifiers()))
        QDialog::keyPressEvent(AEvento);
}

bool TfrmTelaEditarMensagemBase::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // The editor sees the keys before the text box does.
    if (AObjeto == ui->MensagemBase && AEvento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        return FormKeyDown(tecla->key(), tecla->modifiers());
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}
