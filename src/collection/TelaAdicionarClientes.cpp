/*
 * Picks extra titles for the collection window the dialog was built with. Enter in Buscar searches
 * that window's period by the upper-cased text into ListaClientes, leaving out documents the
 * window already has. Enter or a double click copies the chosen result, with a check box, into
 * ClientesParaCobrar. Ctrl+S or the add button hands every row over through AdicionarLinha and
 * closes the dialog.
 */
#include "collection/TelaAdicionarClientes.h"
#include "ui_TelaAdicionarClientes.h"

#include "collection/LinhaDoCliente.h"
#include "collection/ListasComMarcacao.h"
#include "collection/Maiusculas.h"
#include "collection/TelaCobrancaParcialAVencer.h"
#include "collection/TitulosDoPeriodo.h"
#include "data/dmUtils.h"
#include "platform/Dialogos.h"
#include "platform/Foco.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSet>
#include <QStyle>

// Global handle to the open instance; the destructor clears it only while it still points at that
// instance.
TfrmTelaAdicionarClientes* frmTelaAdicionarClientes = nullptr;

namespace {

bool EhEnter(int AKey)
{
    return AKey == Qt::Key_Return || AKey == Qt::Key_Enter;
}

bool SoModificador(int AKey)
{
    // Keys that only modify others. Pressed alone in the results, they must not send the focus
    // back to the search.
    return AKey == Qt::Key_Shift || AKey == Qt::Key_Control || AKey == Qt::Key_Alt || AKey == Qt::Key_Meta ||
           AKey == Qt::Key_AltGr || AKey == Qt::Key_CapsLock;
}

} // namespace

// FTelaDeCobranca is held by reference, so the collection window must outlive this dialog.
TfrmTelaAdicionarClientes::TfrmTelaAdicionarClientes(TfrmTelaCobrancaParcialAVencer& ATelaDeCobranca, QWidget* AParent)
    : QDialog(AParent), ui(std::make_unique<Ui::TfrmTelaAdicionarClientes>()), FTelaDeCobranca(ATelaDeCobranca)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->Buscar->setValidator(new TMaiusculas(ui->Buscar));
    ui->BotaoDeletarClientes->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));

    LigarProtegido(ui->ListaClientes, &QTreeWidget::itemDoubleClicked, this,
                   &TfrmTelaAdicionarClientes::clientes_encontrados);
    LigarProtegido(ui->BotaoDeletarClientes, &QToolButton::clicked, this,
                   &TfrmTelaAdicionarClientes::BotaoDeletarClientesClick);
    LigarProtegido(ui->BotaoAdicionarClientes, &QPushButton::clicked, this,
                   &TfrmTelaAdicionarClientes::BotaoAdicionarClientesClick);

    // The dialog sees keys before its controls, so Ctrl+S and Esc work from any of them.
    installEventFilter(this);
    // Only the controls that exist at this point get the filter; controls added later would not be
    // seen by it.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

TfrmTelaAdicionarClientes::~TfrmTelaAdicionarClientes()
{
    if (frmTelaAdicionarClientes == this)
        frmTelaAdicionarClientes = nullptr;
}

// Compares the NumeroPromissoria of the record kept in each top-level row, not the cells the row
// shows.
bool TfrmTelaAdicionarClientes::MeuContains(const QTreeWidget* AListaItens, const QString& AValorParaVerificar)
{
    for (int i = 0; i < AListaItens->topLevelItemCount(); ++i)
        if (TLinhaDoCliente::DadosDe(AListaItens->topLevelItem(i)).NumeroPromissoria == AValorParaVerificar)
            return true;
    return false;
}

void TfrmTelaAdicionarClientes::BuscarAoAbrir(const QString& ANome)
{
    ui->Buscar->setText(ANome);
    // The posted release reaches eventFilter on Buscar from the event loop, so BuscarKeyUp runs as
    // if the operator had released Enter there.
    QCoreApplication::postEvent(ui->Buscar, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
}

void TfrmTelaAdicionarClientes::showEvent(QShowEvent* AEvento)
{
    QDialog::showEvent(AEvento);
    // Spontaneous shows come from the window system, for example when the window is restored after
    // being minimised. Only a show made by the program moves the focus to Buscar.
    if (!AEvento->spontaneous())
        FormShow();
}

bool TfrmTelaAdicionarClientes::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    const QEvent::Type tipo = AEvento->type();
    if (tipo == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        const int key = tecla->key();
        bool usada = false;
        Protegido([&] {
            // The dialog's own shortcuts are tried first, whichever control has the key.
            usada = FormKeyDown(key, tecla->modifiers());
            if (usada)
                return;
            if (AObjeto == ui->Buscar) {
                // The search runs on the key's release; its press must not reach the dialog's default button.
                usada = EhEnter(key);
            } else if (AObjeto == ui->ListaClientes) {
                usada = ListaClientesKeyDown(key, tecla->text());
            } else if (AObjeto == ui->ClientesParaCobrar && (EhEnter(key) || key == Qt::Key_Delete)) {
                // Only Enter and Delete are taken from ClientesParaCobrar; every other key, Space
                // included, reaches the list as usual.
                ClientesParaCobrarKeyDown(key);
                usada = true;
            }
        });
        if (usada)
            return true;
    } else if (tipo == QEvent::KeyRelease && AObjeto == ui->Buscar) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        // Auto-repeated releases are ignored, so holding Enter runs one search, on the real
        // release.
        if (!tecla->isAutoRepeat())
            Protegido([&] { BuscarKeyUp(tecla->key()); });
    } else if (tipo == QEvent::FocusIn) {
        // Coming back to the window is no entry into a list.
        if (EntradaDoOperador(*static_cast<QFocusEvent*>(AEvento))) {
            if (AObjeto == ui->ListaClientes)
                ListaClientesEnter();
            else if (AObjeto == ui->ClientesParaCobrar)
                ClientesParaCobrarEnter();
        }
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}

void TfrmTelaAdicionarClientes::FormShow()
{
    ui->Buscar->setFocus();
}

bool TfrmTelaAdicionarClientes::FormKeyDown(int AKey, Qt::KeyboardModifiers AModificadores)
{
    if (AKey == Qt::Key_S && (AModificadores & Qt::ControlModifier)) {
        BotaoAdicionarClientesClick();
        return true;
    }
    if (AKey == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

// --- the search -------------------------------------------------------------------

void TfrmTelaAdicionarClientes::BuscarKeyUp(int AKey)
{
    if (!EhEnter(AKey))
        return;
    QTreeWidget* lista = ui->ListaClientes;
    // The earlier results are cleared on every Enter, even when the new search finds nothing.
    lista->clear();
    // Titles already in the collection list are not offered again.
    const QSet<QString> naCobranca = FTelaDeCobranca.DocumentosNaLista();
    // The search text is upper-cased here as well, because text put in with setText, as
    // BuscarAoAbrir does, does not pass through the validator.
    for (const QueryDadosCliente& dados : TitulosDoPeriodo(
             FTelaDeCobranca.InicioDoPeriodo(), FTelaDeCobranca.FimDoPeriodo(), ui->Buscar->text().toUpper()))
        if (!naCobranca.contains(dados.NumeroPromissoria))
            lista->addTopLevelItem(new TLinhaDoCliente(dados));
    AjustarColunas(lista);
    // With results, the cursor goes into the list on its first row, ready for Enter. Without
    // results, the focus stays in Buscar.
    if (lista->topLevelItemCount() > 0)
        ListaClientesEnter();
}

void TfrmTelaAdicionarClientes::AjustarColunas(QTreeWidget* ALista)
{
    for (int c = 0; c < ColunasDaLista; ++c)
        ALista->resizeColumnToContents(c);
}

// --- the two lists ----------------------------------------------------------------

void TfrmTelaAdicionarClientes::ListaClientesEnter()
{
    ui->ClientesParaCobrar->clearSelection();
    PorOCursorNaLista(ui->ListaClientes);
}

void TfrmTelaAdicionarClientes::ClientesParaCobrarEnter()
{
    ui->ListaClientes->clearSelection();
    PorOCursorNaLista(ui->ClientesParaCobrar);
}

bool TfrmTelaAdicionarClientes::ListaClientesKeyDown(int AKey, const QString& ATexto)
{
    if (AKey == Qt::Key_Up || AKey == Qt::Key_Down || AKey == Qt::Key_Tab || AKey == Qt::Key_Backtab ||
        SoModificador(AKey))
        return false;
    if (EhEnter(AKey)) {
        clientes_encontrados();
        return true;
    }
    // Typing in the results starts a new search text; other keys only go back to it.
    if (ATexto.size() == 1 && ATexto.at(0).isPrint())
        ui->Buscar->setText(ATexto.toUpper());
    ui->Buscar->setFocus();
    ui->Buscar->end(false);
    ui->ListaClientes->clearSelection();
    return true;
}

void TfrmTelaAdicionarClientes::clientes_encontrados()
{
    const QList<QTreeWidgetItem*> selecionadas = ui->ListaClientes->selectedItems();
    if (selecionadas.isEmpty())
        return;
    // Only the first selected row is taken. Its record is copied into a new row, and the result
    // stays listed.
    const QueryDadosCliente& dados = TLinhaDoCliente::DadosDe(selecionadas.first());
    // The same document cannot be added twice, but one customer can still appear with several
    // documents.
    if (MeuContains(ui->ClientesParaCobrar, dados.NumeroPromissoria)) {
        MostrarMensagem(QStringLiteral("Você já adicionou este cliente!"));
        return;
    }
    auto* escolhida = new TLinhaDoCliente(dados);
    // A chosen row gets an unticked check box in the code column, used to mark it for deletion.
    escolhida->setFlags(escolhida->flags() | Qt::ItemIsUserCheckable);
    escolhida->setCheckState(ColCodigo, Qt::Unchecked);
    ui->ClientesParaCobrar->addTopLevelItem(escolhida);
    AjustarColunas(ui->ClientesParaCobrar);
}

void TfrmTelaAdicionarClientes::ClientesParaCobrarKeyDown(int AKey)
{
    if (EhEnter(AKey)) {
        InverterMarcaDasSelecionadas(ui->ClientesParaCobrar);
    } else if (AKey == Qt::Key_Delete) {
        BotaoDeletarClientesClick();
    }
}

void TfrmTelaAdicionarClientes::BotaoDeletarClientesClick()
{
    QTreeWidget* lista = ui->ClientesParaCobrar;
    if (!TdtmUtils::TemCheckBoxMarcado(lista)) {
        MostrarMensagem(QStringLiteral("Selecione com ☑ os Clientes que deseja deletar!"));
        return;
    }
    RemoverMarcados(lista);
    MostrarMensagem(QStringLiteral("Todos os Clientes com ☑ marcado foram Deletados!"));
}

void TfrmTelaAdicionarClientes::BotaoAdicionarClientesClick()
{
    QTreeWidget* lista = ui->ClientesParaCobrar;
    // The message does not stop the method: with no rows the dialog still accepts, having handed
    // nothing over.
    if (lista->topLevelItemCount() == 0)
        MostrarMensagem(QStringLiteral("Sem clientes para Adicionar!"));
    // Every row is handed over, ticked or not.
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        FTelaDeCobranca.AdicionarLinha(TLinhaDoCliente::DadosDe(lista->topLevelItem(i)));
    // Reached only when no AdicionarLinha raised an error, since an error leaves the loop.
    accept();
}
