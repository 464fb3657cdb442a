/*
 * Holds what the message panels share: starting and stopping a send run through m_controle,
 * reloading the four status views through TRecarga, the pending counter, the layout on resize and
 * the icon tooltips. TListaDeCores keeps the ids of rows to paint in one colour, with canonical
 * numeric ids looked up by value. A start goes through IniciarEnvio, which prepares on the calling
 * thread and hands the loop body to m_controle.
 */
#include "dispatch/PainelDeMensagens.h"
#include "data/TelaConexao.h"
#include "dispatch/IconesDoPainel.h"
#include "dispatch/ItemDaFila.h"
#include "dispatch/RecargaDoPainel.h"
#include "platform/Dialogos.h"
#include "platform/FormatoBrasileiro.h"
#include "platform/Tarefas.h"
#include "platform/TextoSql.h"

#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeWidget>

void TListaDeCores::Add(const QString& AId)
{
    // m_itens keeps the order of insertion. Each id also goes into exactly one of the two lookup
    // sets.
    m_itens.append(AId);
    if (const std::optional<qint64> numero = Numero(AId))
        m_numeros.insert(*numero);
    else
        m_outros.insert(AId);
}

bool TListaDeCores::Contains(const QString& AId) const
{
    const std::optional<qint64> numero = Numero(AId);
    // Example: "42" is looked up as the number 42. "042" is not canonical, so it is looked up as
    // text and never matches "42".
    return numero ? m_numeros.contains(*numero) : m_outros.contains(AId);
}

void TListaDeCores::Clear()
{
    // Reserving the previous size lets the next reload refill the set without growing it step by
    // step.
    const qsizetype tinha = m_numeros.size();
    m_itens.clear();
    m_numeros.clear();
    m_numeros.reserve(tinha);
    m_outros.clear();
}

std::optional<qint64> TListaDeCores::Numero(const QString& AId)
{
    // Digits after an optional minus, no leading zero, within 18 digits: a
    // text another way of writing the same number is not the same id.
    const bool negativo = AId.startsWith(QLatin1Char('-'));
    const qsizetype inicio = negativo ? 1 : 0;
    const qsizetype digitos = AId.size() - inicio;
    // Rejected: "", "-", "-0", "007" and anything over 18 digits. Eighteen nines stay below the
    // qint64 limit, so the loop below cannot overflow.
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

TPainelDeMensagens::TPainelDeMensagens(std::atomic<bool>& AEnviando, const QString& ACanal, QWidget* parent)
    : QWidget(parent), m_controle(AEnviando, ACanal)
{
}

TPainelDeMensagens::~TPainelDeMensagens() = default;

void TPainelDeMensagens::PararAoEncerrar()
{
    // m_encerrando makes IniciarEnvio refuse any further start while the panel closes.
    m_encerrando = true;
    GClicouNoBotao = false;
    m_controle.Parar();
}

void TPainelDeMensagens::EncerrarEnvio()
{
    PararAoEncerrar();
    // The wait comes after the stop, so tasks see the stop and end.
    m_controle.AguardarTarefas();
}

bool TPainelDeMensagens::ReservarCanal()
{
    if (m_controle.ReservarCanal())
        return true;
    MostrarMensagem(QStringLiteral("Outra cópia do programa já está enviando estas mensagens neste computador.%1"
                                   "Aguarde o fim daquele envio ou encerre-o antes de iniciar este.")
                        .arg(QStringLiteral("\r\n")));
    return false;
}

void TPainelDeMensagens::IniciarEnvio(const QString& AJaIniciou, const std::function<void()>& APreparar,
                                      std::function<void(int)> ACorpo)
{
    // The checks run in this order: closing, a run already started (reported with AJaIniciou),
    // then the channel hold.
    if (m_encerrando)
        return;
    if (GClicouNoBotao) {
        MostrarMensagem(AJaIniciou);
        return;
    }
    if (!ReservarCanal())
        return;
    try {
        GClicouNoBotao = true;
        m_c.BotaoIniciarEnvio->setCursor(Qt::ForbiddenCursor);
        APreparar();
    } catch (...) {
        GClicouNoBotao = false;
        m_c.BotaoIniciarEnvio->unsetCursor();
        m_controle.LiberarCanalSeOcioso();
        throw;
    }
    // The sending flag is set only here, once the run is numbered: a task
    // that was stopped never sees it set for itself again.
    m_controle.Iniciar(std::move(ACorpo), [this](int geracao) {
        // A run that is no longer current leaves the button alone, so a run ending after a restart
        // does not reset the newer run's state.
        if (!m_controle.EhAtual(geracao))
            return;
        m_controle.Parar();
        GClicouNoBotao = false;
        m_c.BotaoIniciarEnvio->unsetCursor();
        EnvioTerminou();
    });
}

void TPainelDeMensagens::PararEnvio()
{
    m_controle.Parar();
    GClicouNoBotao = false;
    m_c.BotaoIniciarEnvio->unsetCursor();
}

void TPainelDeMensagens::RegistrarTentativa(const QString& ATabela, const QString& AId)
{
    // The attempt time is written as local time, formatted yyyy-MM-dd HH:mm:ss.
    ExecutarComando(QStringLiteral("update %1 set tentativa_de_envio = '%2' where id = %3")
                        .arg(ATabela, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                             QuotedStr(AId)));
}

void TPainelDeMensagens::LigarComponentes(const TComponentes& AComponentes)
{
    m_c = AComponentes;
    // The designed bar width is kept, because DisporComponentes derives the bar's right margin
    // from it.
    m_larguraDaBarra = m_c.ProgressBar->width();
    // Captions wider than the designed buttons (another font) are not cut.
    for (QWidget* botao : {m_c.BotaoDeletarMensagens, m_c.BotaoVizualizarCobranca, m_c.BotaoIniciarEnvio,
                           m_c.BotaoCancelarEnvio, m_c.BotaoPersonalizarMensagemBase})
        botao->resize(std::max(botao->width(), botao->sizeHint().width()), botao->height());
    QLabel* titulo = m_c.LabelMensagensPendentes;
    titulo->resize(std::max(titulo->width(), titulo->sizeHint().width()), titulo->height());
    for (QTreeWidget* vista : {m_c.Pendentes, m_c.Finalizadas, m_c.ComFalha, m_c.Excluidas}) {
        vista->setIconSize(QSize(16, 16));
        vista->setRootIsDecorated(false);
        vista->setUniformRowHeights(true);
        // Mouse tracking lets MouseMove reach the viewport without a button pressed, which the
        // icon tooltips need.
        vista->setMouseTracking(true);
        vista->viewport()->installEventFilter(this);
    }
}

bool TPainelDeMensagens::MeuContains(const QTreeWidget* AListaItens, const QString& AValorParaVerificar)
{
    // A linear scan of column 0 across the top-level rows.
    for (int i = 0; i < AListaItens->topLevelItemCount(); ++i)
        if (AListaItens->topLevelItem(i)->text(0) == AValorParaVerificar)
            return true;
    return false;
}

int TPainelDeMensagens::IndiceDaImagem(const QTreeWidgetItem* AItem)
{
    const QVariant indice = AItem->data(0, TItemDaFila::PapelDaImagem);
    // Rows that answer nothing for the role count as having no state.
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
    // The table is emptied when it reaches 4096 entries, which bounds its memory. Being
    // thread_local, it needs no lock.
    if (textos.size() >= 4096)
        textos.clear();
    return *textos.insert(ASegundos, TdtmUtils::ConvertSegundosToMinutos(ASegundos) + QStringLiteral(" segundos"));
}

QTreeWidget* TPainelDeMensagens::VistaDe(Vista AVista) const
{
    switch (AVista) {
    case Vista::Pendentes: return m_c.Pendentes;
    case Vista::Finalizadas: return m_c.Finalizadas;
    case Vista::ComFalha: return m_c.ComFalha;
    case Vista::Excluidas: return m_c.Excluidas;
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

QTreeWidget* TPainelDeMensagens::GetListaDaAbaAtual() const
{
    // The tab is identified by its object name; an unknown or missing tab gives nullptr.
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
    for (int i = 0; i < m_c.Pendentes->topLevelItemCount(); ++i)
        if (m_c.Pendentes->topLevelItem(i)->text(0) == AId)
            return m_c.Pendentes->topLevelItem(i);
    return nullptr;
}

QString TPainelDeMensagens::PrimeiroPendente(const QList<const TListaDeCores*>& AListas) const
{
    // Returns the first pending id found in none of the lists, in view order, or an empty string
    // when every id is listed.
    for (int i = 0; i < m_c.Pendentes->topLevelItemCount(); ++i) {
        const QString id = m_c.Pendentes->topLevelItem(i)->text(0);
        if (std::none_of(AListas.begin(), AListas.end(), [&](const TListaDeCores* l) { return l->Contains(id); }))
            return id;
    }
    return {};
}

void TPainelDeMensagens::Recarregar(const TLeitura& ALer, const QList<TRegraDeStatus>& ARegras,
                                   const QString& AFormatoDeUmEnvio)
{
    // The colour lists are emptied first, so ids from the last reload do not paint the new rows.
    for (TListaDeCores* lista : {&GPintarDeVermelho, &GPintarDeVerde, &GPintarDeAzul, &GPintarDeLaranja, &GPintarDePreto})
        lista->Clear();
    TRecarga recarga(*this, ARegras);
    // The old rows leave the views when the first new ones come: until then
    // the engine is still at the statement, and the main thread only waits.
    // Rows sorted before an error of their own still reach their views, so
    // none is lost; a failed read leaves the views empty.
    bool entregarAoFalhar = false;
    try {
        ALer([&](QList<TQueryBase>&& ALote) {
            // entregarAoFalhar is true only while a batch is being sorted and while pending rows
            // are added. A throw there delivers what was already sorted, while a throw from the
            // read itself between batches delivers nothing.
            recarga.Esvaziar();
            entregarAoFalhar = true;
            recarga.Classificar(std::move(ALote));
            entregarAoFalhar = false;
        });
        entregarAoFalhar = true;
        recarga.AdicionarPendentes();
    } catch (...) {
        recarga.Esvaziar();
        if (entregarAoFalhar)
            recarga.Entregar();
        // A queue not read whole has no count: the counter claims nothing,
        // neither the last reload's count nor "Envios Concluídos!".
        m_c.TextEnviosPendentes->clear();
        throw;
    }
    recarga.Esvaziar();
    recarga.Entregar();
    AtualizarContador(AFormatoDeUmEnvio);
}

void TPainelDeMensagens::AtualizarContador(const QString& AFormatoDeUmEnvio)
{
    // Example: 3 sent and 2 pending give "3 de 5 envios concluídos". A total of 1 uses the
    // channel's singular format with n then t, even when nothing is pending. A total of 0 shows
    // "Envios Concluídos!".
    const int p = m_c.Pendentes->topLevelItemCount();
    const int n = GMensagensEnviadas;
    const int t = n + p;
    QString texto;
    if (t == 1)
        texto = AFormatoDeUmEnvio.arg(n).arg(t);
    else if (p == 0)
        texto = QStringLiteral("Envios Concluídos!");
    else
        texto = QStringLiteral("%1 de %2 envios concluídos").arg(n).arg(t);
    QLabel* contador = m_c.TextEnviosPendentes;
    contador->setText(texto);
    contador->adjustSize();
    // The label is centred again after adjustSize, because the new text changes its width.
    contador->move(width() / 2 - contador->width() / 2, contador->y());
}

int TPainelDeMensagens::DisporComponentes(int AMargemAbaixoDasAbas, int ADistanciaDoPersonalizar)
{
    const int w = width();
    const auto centrarEm = [](QWidget* AControle, int x, int y) { AControle->move(x - AControle->width() / 2, y); };

    // The tabs follow the panel on all four sides, the title stays centred.
    m_c.Abas->setGeometry(0, m_c.Abas->y(), w, std::max(0, height() - m_c.Abas->y() - AMargemAbaixoDasAbas));
    const int h = m_c.Abas->height();
    centrarEm(m_c.LabelMensagensPendentes, w / 2, m_c.LabelMensagensPendentes->y());
    // Beside the title, also where a wider font makes the title longer.
    m_c.Imagem->move(m_c.LabelMensagensPendentes->x() + std::max(275, m_c.LabelMensagensPendentes->width() + 9),
                     m_c.Imagem->y());

    // The bar keeps its margins to both sides.
    const int margemDaBarra = 622 - m_c.ProgressBar->x() - m_larguraDaBarra;
    m_c.ProgressBar->setGeometry(m_c.ProgressBar->x(), h + 48, std::max(10, w - m_c.ProgressBar->x() - margemDaBarra),
                                 m_c.ProgressBar->height());

    // The four buttons are centred at fifths of the width: at width 1000 their centres are 200,
    // 400, 600 and 800.
    const int a = w / 5;
    int coluna = 1;
    for (QWidget* botao : {m_c.BotaoDeletarMensagens, m_c.BotaoVizualizarCobranca, m_c.BotaoIniciarEnvio,
                           m_c.BotaoCancelarEnvio})
        centrarEm(botao, a * coluna++, h + 102);
    centrarEm(m_c.BotaoPersonalizarMensagemBase, w / 2, h + ADistanciaDoPersonalizar);
    centrarEm(m_c.TextEnviosPendentes, w / 2, h + 72);
    // Returns the tabs' height, on which every vertical position above was based.
    return h;
}

void TPainelDeMensagens::UpdateTamanhoProgressBar()
{
    const int segundos = GetTempoProgressBar();
    // A non-positive time leaves the bar as it is.
    if (segundos <= 0)
        return;
    m_c.ProgressBar->setValue(0);
    m_c.ProgressBar->setMaximum(segundos);
}

void TPainelDeMensagens::IncrementProgressBar()
{
    Sincronizar([this] {
        QProgressBar* barra = m_c.ProgressBar;
        // The value is clamped to the maximum, so extra ticks never push the bar past its end.
        barra->setValue(std::min(barra->value() + 1, barra->maximum()));
    });
}

bool TPainelDeMensagens::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // Only mouse moves over the current tab's viewport count, and every event still goes on to the
    // base filter.
    if (AEvento->type() == QEvent::MouseMove) {
        QTreeWidget* vista = GetListaDaAbaAtual();
        if (vista && AObjeto == vista->viewport())
            MostrarDica(vista, static_cast<QMouseEvent*>(AEvento)->position().toPoint());
    }
    return QWidget::eventFilter(AObjeto, AEvento);
}

void TPainelDeMensagens::MostrarDica(QTreeWidget* AVista, const QPoint& APosicao)
{
    QTreeWidgetItem* item = AVista->itemAt(APosicao);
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
    if (!icone.contains(APosicao)) {
        // Outside the icon the tooltip is cleared, so it does not linger over the text.
        AVista->setToolTip(QString());
        return;
    }
    // The tooltip text depends only on the row's image index.
    const QString texto = TextoDaDica(IndiceDaImagem(item));
    AVista->setToolTip(texto);
    QToolTip::showText(AVista->viewport()->mapToGlobal(APosicao), texto, AVista);
}

int InteiroDoBanco(const QString& ATexto)
{
    // An empty database text counts as 0; any other text goes to StrToInt.
    return ATexto.isEmpty() ? 0 : StrToInt(ATexto);
}
