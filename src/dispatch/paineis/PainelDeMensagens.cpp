/*
 * Implements the part of a message panel that its channels share: four views of the queue
 * (pending, finished, with failure, deleted), their context menu and icon tooltips, the counter,
 * the progress bar and the layout. It also implements TListaDeCores, a count of ids that works as
 * a multiset. Reading the queue into the views is left to a TRecarga, which ConfigurarFila
 * creates; it must run before any method that uses m_recarga, and LigarComponentes must run before
 * anything that touches the widgets in m_c. A delete made during a send stops the send and
 * restarts it through the Esperar timer one second later.
 */
#include "dispatch/paineis/PainelDeMensagens.h"
#include "data/TelaConexao.h"
#include "dispatch/paineis/IconesDoPainel.h"
#include "dispatch/paineis/ItemDaFila.h"
#include "dispatch/paineis/RecargaDoPainel.h"
#include "platform/ClienteFirebird.h"
#include "platform/Dialogos.h"
#include "platform/Foco.h"
#include "platform/ReservaDeTabela.h"
#include "platform/Tarefas.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

// QHash::operator[] inserts a zero count for a new id, so repeated adds accumulate. For example,
// Add(7, 1) twice gives a count of 2.
void TListaDeCores::Add(qint64 AId, int AVezes)
{
    m_vezes[AId] += AVezes;
}

// An absent id is ignored. A count that falls to zero or below removes the entry, so removing more
// than was added leaves nothing behind. For example, a count of 2 followed by Remover(id, 3)
// erases the id.
void TListaDeCores::Remover(qint64 AId, int AVezes)
{
    const auto vezes = m_vezes.find(AId);
    if (vezes == m_vezes.end())
        return;
    *vezes -= AVezes;
    if (*vezes <= 0)
        m_vezes.erase(vezes);
}

// A text that Numero rejects, such as "007" or "12a", is never contained, even when its number is.
bool TListaDeCores::Contains(const QString& AId) const
{
    const std::optional<qint64> numero = Numero(AId);
    return numero && Contains(*numero);
}

// Each id is listed as many times as its count, highest id first. For example, counts {5: 2, 12:
// 1} give "12", "5", "5".
QStringList TListaDeCores::Itens() const
{
    QList<qint64> ids = m_vezes.keys();
    std::sort(ids.begin(), ids.end(), std::greater<>());
    QStringList itens;
    for (qint64 id : std::as_const(ids))
        for (int i = 0; i < m_vezes.value(id); ++i)
            itens.append(QString::number(id));
    return itens;
}

std::optional<qint64> TListaDeCores::Numero(const QString& AId)
{
    // Digits after an optional minus, no leading zero, within 18 digits: a
    // text another way of writing the same number is not the same id.
    const bool negativo = AId.startsWith(QLatin1Char('-'));
    const qsizetype inicio = negativo ? 1 : 0;
    const qsizetype digitos = AId.size() - inicio;
    // An empty text, a lone "-", "-0", "00" and "0123" all fail here, while "0" and "-45" go on to
    // the digit loop. Eighteen digits at most keep valor * 10 + digit within qint64, since
    // eighteen nines are below 2^63.
    if (digitos < 1 || digitos > 18 || (digitos > 1 && AId[inicio] == QLatin1Char('0')) || AId == QLatin1String("-0"))
        return std::nullopt;
    qint64 valor = 0;
    for (qsizetype i = inicio; i < AId.size(); ++i) {
        const char16_t c = AId[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        valor = valor * 10 + (c - u'0');
    }
    return negativo ? -valor : valor;
}

// m_enviando is a reference to the channel's flag, so that flag must outlive the panel. Esperar is
// the restart timer used after a delete during a send, and it stops itself when it fires.
TPainelDeMensagens::TPainelDeMensagens(std::atomic<bool>& AEnviando, const TTabelasDoCanal& ATabelas, QWidget* AParent)
    : QWidget(AParent), m_tabelas(ATabelas), m_enviando(AEnviando)
{
    Esperar = new QTimer(this);
    Esperar->setInterval(1000);
    LigarProtegido(Esperar, &QTimer::timeout, this, &TPainelDeMensagens::EsperarTimer);

    // A single context menu serves all four views; LigarComponentes pops it up at the click, and
    // its actions work on the current tab's view.
    Options = new QMenu(this);
    MarcarTodos1 = Options->addAction(QStringLiteral("Marcar Todos"));
    DesmarcarTodos1 = Options->addAction(QStringLiteral("Desmarcar Todos"));
    ExcluirMarcados1 = Options->addAction(QStringLiteral("Excluir Marcados"));
    LigarProtegido(MarcarTodos1, &QAction::triggered, this, &TPainelDeMensagens::MarcarTodos1Click);
    LigarProtegido(DesmarcarTodos1, &QAction::triggered, this, &TPainelDeMensagens::DesmarcarTodos1Click);
    LigarProtegido(ExcluirMarcados1, &QAction::triggered, this, &TPainelDeMensagens::ExcluirMarcados1Click);
}

TPainelDeMensagens::~TPainelDeMensagens() = default;

// Assigning a new TRecarga destroys any previous one.
void TPainelDeMensagens::ConfigurarFila(const TConsultaDaFila& AConsulta, const TLeituraDaFila::TLeitor& ALer,
                                        const QList<TRegraDeStatus>& ARegras, const QString& AFormatoDeUmEnvio)
{
    m_regras = ARegras;
    m_formatoDeUmEnvio = AFormatoDeUmEnvio;
    m_recarga = std::make_unique<TRecarga>(*this, AConsulta, ALer);
}

void TPainelDeMensagens::Recarregar()
{
    m_recarga->Recarregar();
}

void TPainelDeMensagens::AtualizarTela()
{
    m_recarga->Pedir();
}

void TPainelDeMensagens::ConcluirRecarga() const
{
    m_recarga->Concluir();
}

void TPainelDeMensagens::AguardarRecarga() const
{
    m_recarga->Aguardar();
}

void TPainelDeMensagens::BotaoCancelarEnvioClick()
{
    Laco().Parar();
}

// The forbidden cursor on the start button marks a send under way. Clearing it is also when
// m_recarga->MostrarFalhaGuardada runs.
void TPainelDeMensagens::MostrarEmEnvio(bool AEmEnvio)
{
    if (AEmEnvio) {
        m_c.BotaoIniciarEnvio->setCursor(Qt::ForbiddenCursor);
    } else {
        m_c.BotaoIniciarEnvio->unsetCursor();
        m_recarga->MostrarFalhaGuardada();
    }
}

void TPainelDeMensagens::CancelarReinicio()
{
    Esperar->stop();
}

void TPainelDeMensagens::MostrarTempoTotal(int ASegundos)
{
    m_c.TempoTotal->setText(TextoDoTempo(ASegundos));
}

void TPainelDeMensagens::MostrarTempoDaLinha(const QString& AId, int ASegundos)
{
    // Only rows of the pending view are updated, looked up through the queue by number. An id that
    // Numero rejects, or a message that is not pending, is ignored. Column 4 holds the time.
    if (QTreeWidgetItem* item = ItemPendente(AId))
        item->setText(4, TextoDoTempo(ASegundos));
}

void TPainelDeMensagens::MostrarFimDaFila()
{
    m_c.TempoTotal->clear();
    m_c.ProgressBar->setValue(0);
}

void TPainelDeMensagens::LigarComponentes(const TComponentes& AComponentes)
{
    // This must run once, before the first resize. The two margins are measured from the designed
    // geometry, and DisporComponentes keeps them as the panel grows. For example, a 600-high form
    // whose tabs end at y 449 keeps a margin of 150 below them.
    m_c = AComponentes;
    // The form is still at its designed size.
    m_margemAbaixoDasAbas = height() - m_c.Abas->geometry().bottom() - 1;
    m_margemDireitaDaBarra = width() - m_c.ProgressBar->geometry().right() - 1;
    LigarProtegido(m_c.BotaoDeletarMensagens, &QAbstractButton::clicked, this,
                   &TPainelDeMensagens::BotaoDeletarMensagensClick);
    LigarProtegido(m_c.BotaoVizualizarCobranca, &QAbstractButton::clicked, this,
                   &TPainelDeMensagens::BotaoVizualizarCobrancaClick);
    // Captions wider than the designed buttons (another font) are not cut.
    for (QWidget* botao : {m_c.BotaoDeletarMensagens, m_c.BotaoVizualizarCobranca, m_c.BotaoIniciarEnvio,
                           m_c.BotaoCancelarEnvio, m_c.BotaoPersonalizarMensagemBase})
        botao->resize(std::max(botao->width(), botao->sizeHint().width()), botao->height());
    QLabel* titulo = m_c.LabelMensagensPendentes;
    titulo->resize(std::max(titulo->width(), titulo->sizeHint().width()), titulo->height());
    // Each view has the panel as event filter on itself and on its viewport. Mouse moves on the
    // viewport drive the icon tooltip, and focus-in on the view moves its current row (see
    // eventFilter).
    for (QTreeWidget* vista : {m_c.Pendentes, m_c.Finalizadas, m_c.ComFalha, m_c.Excluidas}) {
        vista->setIconSize(QSize(16, 16));
        vista->setRootIsDecorated(false);
        vista->setUniformRowHeights(true);
        vista->setMouseTracking(true);
        vista->installEventFilter(this);
        vista->viewport()->installEventFilter(this);
        connect(vista, &QWidget::customContextMenuRequested, this,
                [this, vista](const QPoint& APonto) { Options->popup(vista->viewport()->mapToGlobal(APonto)); });
    }
}

// A linear scan that compares the first column's shown text exactly, so its cost grows with the
// view's rows.
bool TPainelDeMensagens::MeuContains(const QTreeWidget* AListaItens, const QString& AValorParaVerificar)
{
    for (int i = 0; i < AListaItens->topLevelItemCount(); ++i)
        if (AListaItens->topLevelItem(i)->text(0) == AValorParaVerificar)
            return true;
    return false;
}

int TPainelDeMensagens::IndiceDaImagem(const QTreeWidgetItem* AItem)
{
    const QVariant indice = AItem->data(0, TItemDaFila::PapelDaImagem);
    // The icon index is stored on the row under TItemDaFila::PapelDaImagem; a row without one
    // counts as SemIcone.
    return indice.isValid() ? indice.toInt() : IconesDoPainel::SemIcone;
}

QString TPainelDeMensagens::TextoDoTempo(int ASegundos)
{
    // A reload writes the same few times on thousands of rows: each text is
    // made once and shared.
    thread_local QHash<int, QString> textos;
    const auto feito = textos.constFind(ASegundos);
    if (feito != textos.cend())
        return *feito;
    // The cache is cleared whole at 4096 entries to bound its size; later texts are simply made
    // again.
    if (textos.size() >= 4096)
        textos.clear();
    return *textos.insert(ASegundos, TdtmUtils::ConvertSegundosToMinutos(ASegundos) + QStringLiteral(" segundos"));
}

QTreeWidget* TPainelDeMensagens::VistaDe(TVista AVista) const
{
    switch (AVista) {
    case TVista::Pendentes: return m_c.Pendentes;
    case TVista::Finalizadas: return m_c.Finalizadas;
    case TVista::ComFalha: return m_c.ComFalha;
    case TVista::Excluidas: return m_c.Excluidas;
    }
    // Reached only for a value outside the four enumerators.
    return nullptr;
}

QTreeWidget* TPainelDeMensagens::GetListaDaAbaAtual() const
{
    // The view is chosen by the current tab's object name, so a tab with any other name, or no tab
    // at all, gives nullptr. Every caller in this file checks for that.
    const QWidget* aba = m_c.Abas->currentWidget();
    const QString nome = aba ? aba->objectName() : QString();
    if (nome == QLatin1String("AbaPendentes"))
        return m_c.Pendentes;
    if (nome == QLatin1String("AbaFinalizadas"))
        return m_c.Finalizadas;
    if (nome == QLatin1String("AbaFinalizadasComFalha"))
        return m_c.ComFalha;
    if (nome == QLatin1String("AbaExcluidas"))
        return m_c.Excluidas;
    return nullptr;
}

QTreeWidgetItem* TPainelDeMensagens::ItemPendente(const QString& AId) const
{
    const std::optional<qint64> numero = TListaDeCores::Numero(AId);
    return numero ? m_recarga->Fila().ItemPendente(*numero) : nullptr;
}

QString TPainelDeMensagens::PrimeiroPendente(const QList<const TListaDeCores*>& AListas) const
{
    // Views that do not hold the queue (a reload failed) answer nothing:
    // they are read again.
    ConcluirRecarga();
    if (!m_recarga->Fila().Lida())
        m_recarga->Recarregar();
    // Walks the pending view from top to bottom and returns the first id that none of AListas
    // contains. For example, rows "9", "7", "4", with 9 in one list and 7 in another, give "4".
    // The result is empty when every row is in some list or the view is empty.
    for (int i = 0; i < m_c.Pendentes->topLevelItemCount(); ++i) {
        const QString id = m_c.Pendentes->topLevelItem(i)->text(0);
        if (std::none_of(AListas.begin(), AListas.end(), [&](const TListaDeCores* AL) { return AL->Contains(id); }))
            return id;
    }
    return {};
}

void TPainelDeMensagens::AtualizarContador()
{
    // n is the global count of messages sent and p the rows still pending. For example, 3 sent
    // with 2 pending give "3 de 5 envios concluídos", and 4 sent with none pending give "Envios
    // Concluídos!". A total of exactly 1 always uses the channel's own format, with %1 = n and %2
    // = t, even when nothing is pending.
    const int p = m_c.Pendentes->topLevelItemCount();
    const int n = GMensagensEnviadas;
    const int t = n + p;
    QString texto;
    if (t == 1)
        texto = m_formatoDeUmEnvio.arg(n).arg(t);
    else if (p == 0)
        texto = QStringLiteral("Envios Concluídos!");
    else
        texto = QStringLiteral("%1 de %2 envios concluídos").arg(n).arg(t);
    QLabel* contador = m_c.TextEnviosPendentes;
    contador->setText(texto);
    contador->adjustSize();
    // adjustSize runs first, so the centring uses the width of the new text.
    contador->move(width() / 2 - contador->width() / 2, contador->y());
}

int TPainelDeMensagens::DisporComponentes(int ADistanciaDoPersonalizar)
{
    const int w = width();
    const auto centrarEm = [](QWidget* AControle, int AX, int AY) { AControle->move(AX - AControle->width() / 2, AY); };

    // The tabs follow the panel on all four sides, the title stays centred.
    m_c.Abas->setGeometry(0, m_c.Abas->y(), w, std::max(0, height() - m_c.Abas->y() - m_margemAbaixoDasAbas));
    // Everything below the tabs is placed at fixed offsets from their height h, which is also
    // returned.
    const int h = m_c.Abas->height();
    centrarEm(m_c.LabelMensagensPendentes, w / 2, m_c.LabelMensagensPendentes->y());
    // Beside the title, also where a wider font makes the title longer.
    m_c.Imagem->move(m_c.LabelMensagensPendentes->x() + std::max(275, m_c.LabelMensagensPendentes->width() + 9),
                     m_c.Imagem->y());

    // The bar keeps its margins to both sides.
    m_c.ProgressBar->setGeometry(m_c.ProgressBar->x(), h + 48,
                                 std::max(10, w - m_c.ProgressBar->x() - m_margemDireitaDaBarra),
                                 m_c.ProgressBar->height());

    // The four buttons are centred at one, two, three and four fifths of the width, at y h + 102.
    // For example, a width of 800 centres them at x 160, 320, 480 and 640.
    const int a = w / 5;
    int coluna = 1;
    for (QWidget* botao :
         {m_c.BotaoDeletarMensagens, m_c.BotaoVizualizarCobranca, m_c.BotaoIniciarEnvio, m_c.BotaoCancelarEnvio})
        centrarEm(botao, a * coluna++, h + 102);
    centrarEm(m_c.BotaoPersonalizarMensagemBase, w / 2, h + ADistanciaDoPersonalizar);
    centrarEm(m_c.TextEnviosPendentes, w / 2, h + 72);
    return h;
}

void TPainelDeMensagens::BotaoPersonalizarMensagemBaseClick()
{
    // The menu opens 30 pixels above the button's top-left corner.
    OptionsMensagemBase->popup(m_c.BotaoPersonalizarMensagemBase->mapToGlobal(QPoint(0, -30)));
}

void TPainelDeMensagens::UpdateTamanhoProgressBar()
{
    const int segundos = GetTempoProgressBar();
    // A non-positive time leaves the bar as it is. Otherwise the bar restarts at 0 with the time
    // in seconds as its maximum, so each IncrementProgressBar counts one of them.
    if (segundos <= 0)
        return;
    m_c.ProgressBar->setValue(0);
    m_c.ProgressBar->setMaximum(segundos);
}

void TPainelDeMensagens::IncrementProgressBar()
{
    QProgressBar* barra = m_c.ProgressBar;
    // Capped at the maximum, so extra calls leave the bar full.
    barra->setValue(std::min(barra->value() + 1, barra->maximum()));
}

bool TPainelDeMensagens::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AEvento->type() == QEvent::MouseMove) {
        QTreeWidget* vista = GetListaDaAbaAtual();
        if (vista && AObjeto == vista->viewport())
            MostrarDica(vista, static_cast<QMouseEvent*>(AEvento)->position().toPoint());
    } else if (AEvento->type() == QEvent::FocusIn && EntradaDoOperador(*static_cast<QFocusEvent*>(AEvento))) {
        // The focus coming back when a menu closes or the window is active
        // again would move the operator off the rows chosen.
        for (QTreeWidget* vista : {m_c.Pendentes, m_c.Finalizadas, m_c.ComFalha, m_c.Excluidas})
            if (AObjeto == vista)
                ListaMensagensEnter(vista);
    }
    // The event is always passed on, so the views still get their own mouse and focus events.
    return QWidget::eventFilter(AObjeto, AEvento);
}

void TPainelDeMensagens::MostrarDica(QTreeWidget* AVista, const QPoint& APosicao)
{
    QTreeWidgetItem* item = AVista->itemAt(APosicao);
    // With no row under the mouse, the tooltip is left as it was.
    if (!item)
        return;
    // Where the style puts the icon inside the first column of the row.
    QStyleOptionViewItem opcao;
    opcao.initFrom(AVista->viewport());
    const QRect linha = AVista->visualItemRect(item);
    opcao.rect = QRect(AVista->header()->sectionViewportPosition(0), linha.y(), AVista->header()->sectionSize(0),
                       linha.height());
    opcao.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                     QStyleOptionViewItem::HasDisplay;
    opcao.decorationSize = AVista->iconSize();
    opcao.icon = item->icon(0);
    opcao.text = item->text(0);
    opcao.checkState = item->checkState(0);
    const QRect icone = AVista->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &opcao, AVista);
    // Outside the icon the tooltip is cleared, so hovering over the text or the check box shows
    // nothing.
    if (!icone.contains(APosicao)) {
        AVista->setToolTip(QString());
        return;
    }
    const QString texto = TextoDaDica(IndiceDaImagem(item));
    AVista->setToolTip(texto);
    // QToolTip::showText shows the text at once, without waiting for the hover delay.
    QToolTip::showText(AVista->viewport()->mapToGlobal(APosicao), texto, AVista);
}

void TPainelDeMensagens::ExcluirMarcados1Click()
{
    BotaoDeletarMensagensClick();
}

void TPainelDeMensagens::BotaoDeletarMensagensClick()
{
    // The ticks as the operator left them, on the messages last shown.
    ConcluirRecarga();
    QTreeWidget* vista = GetListaDaAbaAtual();
    if (!vista || !TdtmUtils::TemCheckBoxMarcado(vista)) {
        MostrarMensagem(QStringLiteral("Selecione os Clientes que deseja deletar com ☑."));
        return;
    }
    // A message shown once per phone is one message.
    QList<qint64> marcadas;
    for (int i = 0; i < vista->topLevelItemCount(); ++i) {
        const auto* item = static_cast<const TItemDaFila*>(vista->topLevelItem(i));
        // Only a repeat of the previously kept id is skipped, so ticked rows 8, 8, 5 give 8, 5.
        if (item->checkState(0) == Qt::Checked && (marcadas.isEmpty() || marcadas.last() != item->Numero()))
            marcadas.append(item->Numero());
    }
    const bool pendentes = vista == m_c.Pendentes;
    QList<qint64> deletadas;
    // Pending ids go in the first list and processed ones in the second. A false return (a send
    // elsewhere holds the table) ends here, with the views unchanged.
    if (!Deletar(pendentes ? marcadas : QList<qint64>(), pendentes ? QList<qint64>() : marcadas, deletadas))
        return;
    // Processed ones leave their views at once; pending ones show in
    // Excluídas with the next reload, and the send's checks drop them.
    if (!pendentes)
        m_recarga->Retirar(marcadas);

    if (m_c.Pendentes->topLevelItemCount() == 0) {
        m_c.TempoTotal->clear();
        Laco().Interromper();
    }
    // During a send, the loop is stopped and Esperar restarts it one second later; otherwise the
    // views are reloaded at once.
    if (m_enviando) {
        BotaoCancelarEnvioClick();
        Esperar->start();
    } else {
        Recarregar();
    }
    // Only pending deletes can be refused. An id that was asked for but is absent from deletadas
    // gets reported; for example, marked 3, 5 and 9 with only 3 and 9 deleted report Nº 5.
    QList<qint64> naoDeletadas;
    if (pendentes)
        for (qint64 id : std::as_const(marcadas))
            if (!deletadas.contains(id))
                naoDeletadas.append(id);
    MostrarMensagem(TextoDaExclusao(!pendentes || !deletadas.isEmpty(), naoDeletadas));
}

bool TPainelDeMensagens::Deletar(const QList<qint64>& APendentes, const QList<qint64>& AProcessadas,
                                 QList<qint64>& ADeletadas)
{
    // This program's own send keeps the delete away from the row on its way
    // (TLinhaEmEnvio). Another computer's send holds the channel's account
    // table reserved for as long as it runs: taken here for the moment of
    // the delete, no send elsewhere is under way, and none starts meanwhile.
    std::shared_ptr<TReservaDeTabela> reserva;
    if (!APendentes.isEmpty() && TarefasAtivas() == 0) {
        try {
            // reserva holds the reservation until the function returns, so it covers the delete
            // below.
            reserva = frmTelaConexao->Banco.Reservar(m_tabelas.Canal.TabelaDaConta);
        } catch (const TErroTabelaReservada&) {
            MostrarMensagem(
                QStringLiteral("Outro computador (ou outra cópia do programa) está enviando %1 deste banco de "
                               "dados agora.\r\nNenhuma mensagem foi deletada: as mensagens pendentes só podem ser "
                               "deletadas quando aquele envio terminar.")
                    .arg(m_tabelas.Canal.Mensagens));
            return false;
        }
    }
    ADeletadas = Laco().LinhaEmEnvio().Deletar(APendentes, AProcessadas);
    return true;
}

QString TPainelDeMensagens::TextoDaExclusao(bool AAlgumaDeletada, const QList<qint64>& ANaoDeletadas)
{
    QStringList ids;
    for (qint64 id : ANaoDeletadas)
        ids.append(QString::number(id));
    QStringList linhas;
    if (AAlgumaDeletada)
        linhas << QStringLiteral("As Mensagens marcadas foram deletadas!");
    if (ids.size() == 1)
        linhas << QStringLiteral("A Mensagem Nº %1 não foi deletada, pois já estava sendo enviada.").arg(ids.first());
    else if (ids.size() > 1)
        linhas << QStringLiteral("As Mensagens Nº %1 não foram deletadas, pois já estavam sendo enviadas.")
                      .arg(ids.join(QStringLiteral(", ")));
    return linhas.join(QStringLiteral("\r\n"));
}

void TPainelDeMensagens::BotaoVizualizarCobrancaClick()
{
    QTreeWidget* pendentes = m_c.Pendentes;
    if (pendentes->topLevelItemCount() == 0) {
        MostrarMensagem(QStringLiteral("Não há cobrança para ser Vizualizada!"));
        return;
    }
    // Taken before the first box: while a box is open, a send's reload may
    // rebuild the view.
    struct TEscolhida {
        QString Id;
        QString Codcli;
        QString Nomcli;
    };
    QList<TEscolhida> escolhidas;
    for (int i = 0; i < pendentes->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = pendentes->topLevelItem(i);
        // A row is taken if it is selected or ticked.
        if (!item->isSelected() && item->checkState(0) != Qt::Checked)
            continue;
        // The texts as stored, as the send uses them.
        const auto texto = [item](int AColuna) { return item->data(AColuna, Qt::EditRole).toString(); };
        escolhidas.append({texto(0), texto(1), texto(2)});
    }

    for (const TEscolhida& linha : escolhidas) {
        const QString linhaDigitavel = dtmUtils->GetLinhaDigitavel(QString(), linha.Id, m_tabelas.Fila).LinhaDigitavel;
        // The promissory base text is passed only when there is no linha digitável; otherwise that
        // argument is empty.
        const QString basePromissoria = linhaDigitavel.isEmpty() ? m_tabelas.MensagemBasePromissoria : QString();
        // Shows one modal box for each name that NomesDaPrevia gives, one after another.
        for (const QString& nome : NomesDaPrevia(linha.Codcli, linha.Nomcli)) {
            const QString texto = dtmUtils->PegarMensagemDeCobranca(linha.Id, linhaDigitavel, m_tabelas.Fila,
                                                                    m_tabelas.MensagemBase, basePromissoria, nome);
            Dialogos().Aviso(QStringLiteral("Mensagem Nº: %1").arg(linha.Id), texto, TTipoDialogo::Personalizado);
        }
    }
}

void TPainelDeMensagens::MarcarTodos1Click()
{
    MarcarTodos(Qt::Checked);
}

void TPainelDeMensagens::DesmarcarTodos1Click()
{
    MarcarTodos(Qt::Unchecked);
}

void TPainelDeMensagens::MarcarTodos(Qt::CheckState AEstado)
{
    // Acts on the current tab's view only; with no such view, nothing happens.
    if (QTreeWidget* vista = GetListaDaAbaAtual())
        for (int i = 0; i < vista->topLevelItemCount(); ++i)
            vista->topLevelItem(i)->setCheckState(0, AEstado);
}

void TPainelDeMensagens::ListaMensagensEnter(QTreeWidget* ALista)
{
    // Handled after the focus change, as if the operator had pressed the
    // two keys: the first row when none had the focus.
    for (int tecla : {Qt::Key_Down, Qt::Key_Up})
        QCoreApplication::postEvent(ALista, new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier));
}

void TPainelDeMensagens::EsperarTimer()
{
    // Stopped by hand before the send restarts, so the timer fires once for each start.
    Esperar->stop();
    IniciarEnvioDoPainel();
}

void TPainelDeMensagens::closeEvent(QCloseEvent* AEvento)
{
    FormClose(AEvento);
}

void TPainelDeMensagens::FormClose(QCloseEvent* AEvento)
{
    // The close is always accepted. While m_enviando is set nothing more happens, so the panel is
    // only hidden and its send keeps running.
    AEvento->accept();
    if (m_enviando)
        return;
    Laco().Interromper();
    // A task told to stop may still be finishing its message and uses the
    // panel until it ends: then the panel is only hidden.
    if (TarefasAtivas() == 0)
        setAttribute(Qt::WA_DeleteOnClose);
}
