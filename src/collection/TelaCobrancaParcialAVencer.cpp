/*
 * The collection screen's widget. The constructor wires the list's delegate, the context menu, the
 * buttons and one event filter on the screen and on each child that exists at that point, and that
 * filter sends keys and focus changes to the handlers. The two due-date edits fill an empty edit
 * with today, paint a bad date red and pass the cursor from start to end to the search field.
 * Enter in the search field opens the add dialog modally. "Add all" refills the list from
 * TitulosDoPeriodo. Every row is built by AdicionarLinha, and the CodCliListado and
 * DocumentoListado readers depend on that.
 */
#include "collection/TelaCobrancaParcialAVencer.h"
#include "ui_TelaCobrancaParcialAVencer.h"

#include "collection/BalaoDeDica.h"
#include "collection/LinhaDoCliente.h"
#include "collection/ListasComMarcacao.h"
#include "collection/Maiusculas.h"
#include "collection/TelaAdicionarClientes.h"
#include "collection/TitulosDoPeriodo.h"
#include "data/dmUtils.h"
#include "platform/Dialogos.h"
#include "platform/FormatoBrasileiro.h"
#include "platform/Icones.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

// The destructor clears this pointer only while it still points to the screen being destroyed.
TfrmTelaCobrancaParcialAVencer* frmTelaCobrancaParcialAVencer = nullptr;

namespace {

// Only the first cell of a row can be edited in place.
class TSoPrimeiraCelula : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Rows are flagged editable as a whole in AdicionarLinha. Returning nullptr here is what keeps
    // every column except ColCodigo from opening an editor.
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOpcao,
                          const QModelIndex& AIndice) const override
    {
        return AIndice.column() == ColCodigo ? QStyledItemDelegate::createEditor(AParent, AOpcao, AIndice) : nullptr;
    }
};

// Qt reports the main keyboard's Return and the keypad's Enter as two different keys, so both are
// accepted.
bool EhEnter(int AKey)
{
    return AKey == Qt::Key_Return || AKey == Qt::Key_Enter;
}

// Qt drops the mask's blanks from the text: an untouched edit reads "//".
bool DataVazia(const QLineEdit* AEdit)
{
    // A partly typed edit such as "3/" is not empty, so it goes on to date judging instead of
    // being replaced by today.
    return AEdit->text().remove(QLatin1Char('/')).trimmed().isEmpty();
}

} // namespace

TfrmTelaCobrancaParcialAVencer::TfrmTelaCobrancaParcialAVencer(QWidget* AParent)
    : QWidget(AParent), ui(std::make_unique<Ui::TfrmTelaCobrancaParcialAVencer>())
{
    ui->setupUi(this);
    // The delegate is parented to the list, so Qt deletes it along with the list.
    ui->CobrarClientes->setItemDelegate(new TSoPrimeiraCelula(ui->CobrarClientes));
    ui->FindClients->setValidator(new TMaiusculas(ui->FindClients));
    ui->BotaoAdicionarClientes->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ui->BotaoDeletarClientes->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    ui->BotaoAddAllClients->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    ui->BotaoFazerCobranca->setIcon(Icones::Cobranca());
    PintarFonte(ui->Vencimento1, Qt::black);
    PintarFonte(ui->Vencimento2, palette().color(QPalette::WindowText));

    // JulgarData shows this balloon next to the date edit that fails.
    PopupDataInvalida = new TBalaoDeDica(1500, this);

    Options = new QMenu(this);
    MarcarTodos1 = Options->addAction(QStringLiteral("Marcar Todos"));
    DesmarcarTodos1 = Options->addAction(QStringLiteral("Desmarcar Todos"));
    ExcluirTodos1 = Options->addAction(QStringLiteral("Excluir Todos"));
    ExcluirMarcados1 = Options->addAction(QStringLiteral("Excluir Marcados"));
    // For a scroll area such as the list, the menu position arrives in viewport coordinates, so it
    // is mapped through the viewport rather than through the list itself.
    connect(ui->CobrarClientes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APonto) { Options->popup(ui->CobrarClientes->viewport()->mapToGlobal(APonto)); });

    using TTela = TfrmTelaCobrancaParcialAVencer;
    LigarProtegido(ui->BotaoAdicionarClientes, &QToolButton::clicked, this, &TTela::BotaoAdicionarClientesClick);
    LigarProtegido(ui->BotaoAddAllClients, &QPushButton::clicked, this, &TTela::BotaoAddAllClientsClick);
    LigarProtegido(ui->BotaoDeletarClientes, &QToolButton::clicked, this, &TTela::BotaoDeletarClientesClick);
    LigarProtegido(ui->BotaoFazerCobranca, &QPushButton::clicked, this, &TTela::BotaoFazerCobrancaClick);
    LigarProtegido(MarcarTodos1, &QAction::triggered, this, &TTela::MarcarTodos1Click);
    LigarProtegido(DesmarcarTodos1, &QAction::triggered, this, &TTela::DesmarcarTodos1Click);
    LigarProtegido(ExcluirTodos1, &QAction::triggered, this, &TTela::ExcluirTodos1Click);
    LigarProtegido(ExcluirMarcados1, &QAction::triggered, this, &TTela::ExcluirMarcados1Click);

    // Columns follow their content once per batch of new rows, not per row.
    auto* ajustar = new QTimer(this);
    ajustar->setSingleShot(true);
    ajustar->setInterval(0);
    connect(ajustar, &QTimer::timeout, this, &TfrmTelaCobrancaParcialAVencer::AjustarColunas);
    // Each addTopLevelItem emits rowsInserted, and each emission restarts the zero-interval
    // single-shot timer. A loop that adds many rows in one pass, like BotaoAddAllClientsClick,
    // therefore resizes the columns once, after control returns to the event loop.
    connect(ui->CobrarClientes->model(), &QAbstractItemModel::rowsInserted, ajustar, qOverload<>(&QTimer::start));
    // The headers whole before the first listing.
    AjustarColunas();

    // The screen sees keys before its controls, so Esc works from any of them.
    installEventFilter(this);
    // Only the children that exist now are filtered. A cell editor created later is not, which is
    // why its keys reach the list's filter only after they climb up to it.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

TfrmTelaCobrancaParcialAVencer::~TfrmTelaCobrancaParcialAVencer()
{
    if (frmTelaCobrancaParcialAVencer == this)
        frmTelaCobrancaParcialAVencer = nullptr;
}

// Returning true consumes the key. Key releases are handled only when they are not auto-repeats,
// so holding Enter in a date edit judges the date once. FocusIn is never consumed: its handler
// runs and the event still reaches the widget.
bool TfrmTelaCobrancaParcialAVencer::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    const QEvent::Type tipo = AEvento->type();
    if (tipo == QEvent::KeyPress || tipo == QEvent::KeyRelease) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        const int key = tecla->key();
        if (tipo == QEvent::KeyPress) {
            // Taken here, so that it does not climb to the parents as well.
            // An open pop-up menu closes on Esc first.
            if (key == Qt::Key_Escape && !QApplication::activePopupWidget()) {
                Protegido([&] { FormKeyDown(key); });
                return true;
            }
            // Only Enter is taken in the search field; every other key goes on to the edit so that
            // typing works.
            if (AObjeto == ui->FindClients && EhEnter(key)) {
                Protegido([&] { FindClientsKeyDown(key); });
                return true;
            }
            // Not while a cell is edited: the editor's Enter climbs to the
            // list and only ends the edit.
            if (AObjeto == ui->CobrarClientes && !EditandoCelula() && (EhEnter(key) || key == Qt::Key_Delete)) {
                Protegido([&] { CobrarClientesKeyDown(key); });
                return true;
            }
        } else if (!tecla->isAutoRepeat()) {
            // The date edits act on the key's release, after the edit has taken the press.
            if (AObjeto == ui->Vencimento1)
                Protegido([&] { Vencimento1KeyUp(key); });
            else if (AObjeto == ui->Vencimento2)
                Protegido([&] { Vencimento2KeyUp(key); });
        }
    } else if (tipo == QEvent::FocusIn) {
        if (AObjeto == ui->CobrarClientes)
            CobrarClientesEnter();
        else if (AObjeto == ui->Vencimento1)
            Vencimento1Enter();
    }
    // Every event not consumed above reaches its target unchanged.
    return QWidget::eventFilter(AObjeto, AEvento);
}

// The in-place editor is a descendant of the list, so focus inside the list but not on the list
// itself means an editor is open.
bool TfrmTelaCobrancaParcialAVencer::EditandoCelula() const
{
    const QWidget* foco = QApplication::focusWidget();
    return foco && foco != ui->CobrarClientes && ui->CobrarClientes->isAncestorOf(foco);
}

// --- dates --------------------------------------------------------------------

bool TfrmTelaCobrancaParcialAVencer::DataValida(const QString& AData)
{
    QDate data;
    return TryStrToDate(AData, data);
}

// The checks short-circuit, and equal dates pass, so a one-day period is valid.
bool TfrmTelaCobrancaParcialAVencer::PeriodoValido(const QString& AInicio, const QString& AFim)
{
    QDate inicio, fim;
    return TryStrToDate(AInicio, inicio) && TryStrToDate(AFim, fim) && inicio <= fim;
}

// The return value reports whether the edit was empty, not whether it now holds a valid date.
bool TfrmTelaCobrancaParcialAVencer::PreencherSeVazia(QLineEdit* AEdit)
{
    if (!DataVazia(AEdit))
        return false;
    AEdit->setText(FormatarData(QDate::currentDate()));
    return true;
}

// Only the Text role changes, and it is set on a copy of the edit's own palette so the edit's
// other colours are kept.
void TfrmTelaCobrancaParcialAVencer::PintarFonte(QLineEdit* AEdit, const QColor& ACor)
{
    QPalette p = AEdit->palette();
    p.setColor(QPalette::Text, ACor);
    AEdit->setPalette(p);
}

// The handlers call this only after the text has passed judging or was just filled, so StrToDate
// gets a valid date and the text comes back in the standard format.
void TfrmTelaCobrancaParcialAVencer::ReescreverData(QLineEdit* AEdit)
{
    AEdit->setText(FormatarData(StrToDate(AEdit->text())));
}

bool TfrmTelaCobrancaParcialAVencer::JulgarData(QLineEdit* AEdit)
{
    if (DataValida(AEdit->text()))
        return true;
    PintarFonte(AEdit, Qt::red);
    PopupDataInvalida->Mostrar(AEdit, AEdit->toolTip());
    return false;
}

bool TfrmTelaCobrancaParcialAVencer::JulgarVencimento2()
{
    if (PreencherSeVazia(ui->Vencimento2)) {
        PintarFonte(ui->Vencimento2, Qt::black);
        return true;
    }
    return JulgarData(ui->Vencimento2);
}

// Enter or Down moves on. An empty edit becomes today and passes. A bad date stays red with the
// balloon, and the cursor does not move.
void TfrmTelaCobrancaParcialAVencer::Vencimento1KeyUp(int AKey)
{
    if (!EhEnter(AKey) && AKey != Qt::Key_Down)
        return;
    if (PreencherSeVazia(ui->Vencimento1))
        PintarFonte(ui->Vencimento1, Qt::black);
    else if (!JulgarData(ui->Vencimento1))
        return;
    ui->Vencimento2->setFocus();
    PintarFonte(ui->Vencimento1, Qt::black);
    ReescreverData(ui->Vencimento1);
}

void TfrmTelaCobrancaParcialAVencer::Vencimento1Enter()
{
    ui->CobrarClientes->clearSelection();
}

// Up returns to the start date after judging only the end date. Enter also checks the order, and a
// start later than the end keeps the cursor here with a message.
void TfrmTelaCobrancaParcialAVencer::Vencimento2KeyUp(int AKey)
{
    if (AKey == Qt::Key_Up) {
        if (JulgarVencimento2()) {
            ui->Vencimento1->setFocus();
            PintarFonte(ui->Vencimento2, Qt::black);
        }
    } else if (EhEnter(AKey)) {
        if (!JulgarVencimento2())
            return;
        if (PeriodoValido(ui->Vencimento1->text(), ui->Vencimento2->text())) {
            ui->FindClients->setFocus();
            PintarFonte(ui->Vencimento2, Qt::black);
            ReescreverData(ui->Vencimento2);
        } else {
            MostrarMensagem(
                QStringLiteral("A data de início é maior que a data de término.\r\nCorrija e tente novamente."));
        }
    }
}

// --- filling the list ---------------------------------------------------------

void TfrmTelaCobrancaParcialAVencer::AdicionarLinha(const QueryDadosCliente& ADados)
{
    // The check state is set on ColCodigo, so the check box appears in the first cell, the only
    // cell that can be edited. The list takes ownership of the item.
    auto* item = new TLinhaDoCliente(ADados);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(ColCodigo, Qt::Unchecked);
    ui->CobrarClientes->addTopLevelItem(item);
}

// These read the record the row was built with, so an edited ColCodigo cell does not change the
// value returned.
QString TfrmTelaCobrancaParcialAVencer::CodCliListado(const QTreeWidgetItem* AItem)
{
    return TLinhaDoCliente::DadosDe(AItem).CodCli;
}

QString TfrmTelaCobrancaParcialAVencer::DocumentoListado(const QTreeWidgetItem* AItem)
{
    return TLinhaDoCliente::DadosDe(AItem).NumeroPromissoria;
}

// Rows with the same document number collapse into one entry in the set.
QSet<QString> TfrmTelaCobrancaParcialAVencer::DocumentosNaLista() const
{
    const QTreeWidget* lista = ui->CobrarClientes;
    QSet<QString> documentos;
    documentos.reserve(lista->topLevelItemCount());
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        documentos.insert(DocumentoListado(lista->topLevelItem(i)));
    return documentos;
}

QString TfrmTelaCobrancaParcialAVencer::InicioDoPeriodo() const
{
    return ui->Vencimento1->text();
}

QString TfrmTelaCobrancaParcialAVencer::FimDoPeriodo() const
{
    return ui->Vencimento2->text();
}

void TfrmTelaCobrancaParcialAVencer::FocarInicioDoPeriodo()
{
    ui->Vencimento1->setFocus();
}

void TfrmTelaCobrancaParcialAVencer::AjustarColunas()
{
    for (int c = 0; c < ColunasDaLista; ++c)
        ui->CobrarClientes->resizeColumnToContents(c);
}

// The list is cleared first, so this replaces the rows instead of adding to them. The dates are
// used as the edits hold them, after empty edits are filled with today.
void TfrmTelaCobrancaParcialAVencer::BotaoAddAllClientsClick()
{
    PreencherSeVazia(ui->Vencimento1);
    PreencherSeVazia(ui->Vencimento2);
    ui->CobrarClientes->clear();

    // Two customers may share a document number; the first in name order keeps it.
    QSet<QString> documentos;
    // For titles A (document 10), B (document 10) and C (document 11) in that order, the rows
    // become A and C.
    for (const QueryDadosCliente& dados : TitulosDoPeriodo(ui->Vencimento1->text(), ui->Vencimento2->text())) {
        if (documentos.contains(dados.NumeroPromissoria))
            continue;
        documentos.insert(dados.NumeroPromissoria);
        AdicionarLinha(dados);
    }
    ui->FindClients->setFocus();
    // The cursor ends on the list, and its FocusIn runs CobrarClientesEnter through the filter.
    ui->CobrarClientes->setFocus();
}

// An empty start date is filled silently. An empty end date is filled with today but returns
// false, so that press stops and the next one searches.
bool TfrmTelaCobrancaParcialAVencer::PeriodoProntoParaBusca()
{
    PreencherSeVazia(ui->Vencimento1);
    if (PreencherSeVazia(ui->Vencimento2))
        return false;
    if (!PeriodoValido(ui->Vencimento1->text(), ui->Vencimento2->text())) {
        MostrarMensagem(
            QStringLiteral("Existe uma inconsistência no período informado.\r\nCorrija e tente novamente."));
        return false;
    }
    return true;
}

void TfrmTelaCobrancaParcialAVencer::BotaoAdicionarClientesClick()
{
    if (!PeriodoProntoParaBusca())
        return;
    {
        // The block destroys the dialog as soon as exec returns. The dialog holds a reference to
        // this screen, which outlives it.
        const auto dialogo = std::make_unique<TfrmTelaAdicionarClientes>(*this);
        frmTelaAdicionarClientes = dialogo.get();
        // The search text goes to the dialog before exec, so the search runs once the dialog's
        // loop starts.
        dialogo->BuscarAoAbrir(ui->FindClients->text());
        dialogo->exec();
    }
    // Activating the window brings the screen back to the front after the modal dialog closes.
    activateWindow();
    ui->FindClients->setFocus();
}

void TfrmTelaCobrancaParcialAVencer::FindClientsKeyDown(int AKey)
{
    if (EhEnter(AKey))
        BotaoAdicionarClientesClick();
}

// --- the list's keys, menu and removal ----------------------------------------

void TfrmTelaCobrancaParcialAVencer::CobrarClientesEnter()
{
    PorOCursorNaLista(ui->CobrarClientes);
}

// Delete goes through the button's own path, with the same messages.
void TfrmTelaCobrancaParcialAVencer::CobrarClientesKeyDown(int AKey)
{
    if (EhEnter(AKey)) {
        InverterMarcaDasSelecionadas(ui->CobrarClientes);
    } else if (AKey == Qt::Key_Delete) {
        BotaoDeletarClientesClick();
    }
}

void TfrmTelaCobrancaParcialAVencer::MarcarTodos1Click()
{
    MarcarTodos(ui->CobrarClientes, true);
}

void TfrmTelaCobrancaParcialAVencer::DesmarcarTodos1Click()
{
    MarcarTodos(ui->CobrarClientes, false);
}

// There are three outcomes: an empty list, no ticked row, or removal of the ticked rows followed
// by a confirmation message.
void TfrmTelaCobrancaParcialAVencer::BotaoDeletarClientesClick()
{
    if (ui->CobrarClientes->topLevelItemCount() == 0) {
        MostrarMensagem(QStringLiteral("Não há Clientes para Deletar."));
    } else if (!TdtmUtils::TemCheckBoxMarcado(ui->CobrarClientes)) {
        MostrarMensagem(QStringLiteral("Nenhum Cliente foi selecionado para deleção."));
    } else {
        RemoverMarcados(ui->CobrarClientes);
        MostrarMensagem(QStringLiteral("Todos os Clientes marcados foram Deletados!"));
    }
}

// This makes the same checks as the button but shows no message after a successful removal.
void TfrmTelaCobrancaParcialAVencer::ExcluirMarcados1Click()
{
    if (ui->CobrarClientes->topLevelItemCount() == 0)
        MostrarMensagem(QStringLiteral("Não há Clientes para Deletar."));
    else if (!TdtmUtils::TemCheckBoxMarcado(ui->CobrarClientes))
        MostrarMensagem(QStringLiteral("Nenhum Cliente foi marcado para Deleção."));
    else
        RemoverMarcados(ui->CobrarClientes);
}

// Every row is removed, ticked or not.
void TfrmTelaCobrancaParcialAVencer::ExcluirTodos1Click()
{
    if (ui->CobrarClientes->topLevelItemCount() == 0) {
        MostrarMensagem(QStringLiteral("Não há Clientes para Deletar."));
        return;
    }
    ui->CobrarClientes->clear();
    MostrarMensagem(QStringLiteral("Todos os Clientes foram removidos!"));
}

void TfrmTelaCobrancaParcialAVencer::FormKeyDown(int AKey)
{
    // The check on the empty std::function avoids bad_function_call when the main window has not
    // set it.
    if (AKey == Qt::Key_Escape && MostrarInicio)
        MostrarInicio();
}
