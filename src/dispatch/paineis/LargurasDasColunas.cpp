/*
 * Sets each column of one view to the larger of its caption's hint and its widest candidate cell.
 * It caches caption, text and cell widths in the TLargurasDasColunas object, which is the view's
 * child and watches the view's events. MaisLargo picks the widest candidate by font metrics, and
 * Celula measures only that cell through sizeHintForIndex. Medir combines the two for every
 * column. A font or style change clears every cache and makes the next Medir measure every
 * top-level row.
 */
#include "dispatch/paineis/LargurasDasColunas.h"
#include "dispatch/paineis/ItemDaFila.h"
#include "dispatch/paineis/TextosMaisLongos.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <utility>

TLargurasDasColunas::TLargurasDasColunas(QTreeWidget* AVista) : QObject(AVista), m_vista(AVista)
{
    // Lets eventFilter see the view's font and style changes.
    AVista->installEventFilter(this);
}

TLargurasDasColunas& TLargurasDasColunas::DaVista(QTreeWidget* AVista)
{
    auto* larguras = AVista->findChild<TLargurasDasColunas*>(QString(), Qt::FindDirectChildrenOnly);
    // Searching direct children only finds the one made here; a new one is owned by the view as
    // its QObject parent.
    return larguras ? *larguras : *new TLargurasDasColunas(AVista);
}

void TLargurasDasColunas::Ajustar(const TTextosMaisLongos& ATextos)
{
    Medir(ATextos, true);
}

void TLargurasDasColunas::Alargar(const TTextosMaisLongos& ATextos)
{
    Medir(ATextos, false);
}

void TLargurasDasColunas::MedirTitulos()
{
    for (int coluna = 0; coluna < m_vista->columnCount(); ++coluna)
        Titulo(coluna);
}

void TLargurasDasColunas::MedirTextos(const TTextosMaisLongos& ATextos, int AColuna)
{
    // A row the view does not hold yet is measured by the adjustment.
    const TItemDaFila* maisLargo = MaisLargo(ATextos, AColuna, QFontMetrics(m_vista->font()));
    // sizeHintForIndex needs the row inside this view, so a candidate not yet added is left for
    // the adjustment.
    if (maisLargo && maisLargo->treeWidget() == m_vista)
        Celula(maisLargo, AColuna);
}

int TLargurasDasColunas::Titulo(int AColuna)
{
    auto titulo = m_titulos.find(AColuna);
    // Caption hints are cached by column until the font or style changes.
    if (titulo == m_titulos.end())
        titulo = m_titulos.insert(AColuna, m_vista->header()->sectionSizeHint(AColuna));
    return *titulo;
}

const TItemDaFila* TLargurasDasColunas::MaisLargo(const TTextosMaisLongos& ATextos, int AColuna,
                                                  const QFontMetrics& AMetricas)
{
    const TItemDaFila* maisLargo = nullptr;
    int larguraDoTexto = -1;
    for (const TTextosMaisLongos::TCandidato& candidato : ATextos.DaColuna(AColuna)) {
        // Measured as drawn, with control characters blanked.
        const QString texto = candidato.second->data(AColuna, Qt::DisplayRole).toString();
        auto largura = m_textos.find(texto);
        if (largura == m_textos.end()) {
            // Past 4096 entries the cache is emptied whole, which bounds its memory; texts met
            // later are measured again.
            if (m_textos.size() > Guardadas)
                m_textos.clear();
            largura = m_textos.insert(texto, AMetricas.horizontalAdvance(texto));
        }
        // The strict comparison keeps the first candidate on a tie; starting at -1 lets even a
        // zero-width text be chosen.
        if (*largura > larguraDoTexto) {
            larguraDoTexto = *largura;
            maisLargo = candidato.second;
        }
    }
    return maisLargo;
}

int TLargurasDasColunas::Celula(const TItemDaFila* AItem, int AColuna)
{
    // The column is part of the key because the same text can need a different cell width in
    // another column, such as column 0 with its icon.
    const std::pair<int, QString> chave(AColuna, AItem->Texto(AColuna));
    auto medida = m_celulas.find(chave);
    if (medida != m_celulas.end())
        return *medida;
    if (m_celulas.size() > Guardadas)
        m_celulas.clear();
    return *m_celulas.insert(chave, m_vista->sizeHintForIndex(m_vista->indexFromItem(AItem, AColuna)).width());
}

void TLargurasDasColunas::Medir(const TTextosMaisLongos& ATextos, bool AEstreitar)
{
    // The flag is cleared before the recursive call, so that call does not repeat the full pass;
    // it measures every top-level row before ATextos is applied.
    if (std::exchange(m_medirTudo, false)) {
        TTextosMaisLongos todos;
        for (int i = 0; i < m_vista->topLevelItemCount(); ++i)
            todos.Considerar(static_cast<const TItemDaFila*>(m_vista->topLevelItem(i)));
        Medir(todos, true);
    }
    const QFontMetrics metricas(m_vista->font());
    for (int coluna = 0; coluna < m_vista->columnCount(); ++coluna) {
        // A row without a state keeps its icon's place: a cell's width
        // follows from its column and text alone.
        const int titulo = Titulo(coluna);
        // With a caption of 60, a current width of 120 and a widest cell of 90, Ajustar sets 90
        // and Alargar keeps 120.
        int largura = AEstreitar ? titulo : std::max(titulo, m_vista->columnWidth(coluna));
        // A cell is as much wider than its text as every other cell of its
        // column: the widest text makes the widest cell, and only that
        // cell is measured whole.
        if (const TItemDaFila* maisLargo = MaisLargo(ATextos, coluna, metricas))
            largura = std::max(largura, Celula(maisLargo, coluna));
        // Resizing a section lays the header out again even to the same width.
        if (m_vista->columnWidth(coluna) != largura)
            m_vista->setColumnWidth(coluna, largura);
    }
}

bool TLargurasDasColunas::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AEvento->type() == QEvent::FontChange || AEvento->type() == QEvent::StyleChange) {
        m_celulas.clear();
        m_textos.clear();
        m_titulos.clear();
        m_medirTudo = true;
    }
    // The event always goes on to the view.
    return QObject::eventFilter(AObjeto, AEvento);
}
