/*
 * Sizes a tree view's columns to their widest candidate texts. There is one helper per view, made
 * by DaVista as the view's direct child and so destroyed with it. Header hints are cached per
 * column and cell widths per column and text. A font or style change on the view empties both
 * caches.
 */
#include "dispatch/LargurasDasColunas.h"
#include "dispatch/ItemDaFila.h"
#include "dispatch/TextosMaisLongos.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

TLargurasDasColunas::TLargurasDasColunas(QTreeWidget* AVista) : QObject(AVista), m_vista(AVista)
{
    AVista->installEventFilter(this);
}

TLargurasDasColunas& TLargurasDasColunas::DaVista(QTreeWidget* AVista)
{
    auto* larguras = AVista->findChild<TLargurasDasColunas*>(QString(), Qt::FindDirectChildrenOnly);
    return larguras ? *larguras : *new TLargurasDasColunas(AVista);
}

void TLargurasDasColunas::Ajustar(const TTextosMaisLongos& ATextos)
{
    // When more than Guardadas widths are cached, the cache is emptied whole before measuring.
    if (m_celulas.size() > Guardadas)
        m_celulas.clear();
    for (int coluna = 0; coluna < m_vista->columnCount(); ++coluna) {
        // A row without a state keeps its icon's place: a cell's width
        // follows from its column and text alone.
        auto titulo = m_titulos.find(coluna);
        if (titulo == m_titulos.end())
            titulo = m_titulos.insert(coluna, m_vista->header()->sectionSizeHint(coluna));
        int largura = *titulo;
        for (const TTextosMaisLongos::TCandidato& candidato : ATextos.DaColuna(coluna)) {
            // Rows with equal text in a column share one measurement.
            const std::pair<int, QString> chave(coluna, candidato.second->Textos()[coluna]);
            auto medida = m_celulas.find(chave);
            if (medida == m_celulas.end())
                medida = m_celulas.insert(
                    chave, m_vista->sizeHintForIndex(m_vista->indexFromItem(candidato.second, coluna)).width());
            // Example: a header hint of 80 and candidates measuring 120 and 95 give a width of
            // 120.
            largura = std::max(largura, *medida);
        }
        // Resizing a section lays the header out again even to the same width.
        if (m_vista->columnWidth(coluna) != largura)
            m_vista->setColumnWidth(coluna, largura);
    }
}

bool TLargurasDasColunas::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AEvento->type() == QEvent::FontChange || AEvento->type() == QEvent::StyleChange) {
        m_celulas.clear();
        m_titulos.clear();
    }
    // Events are only observed here; the view still receives them.
    return QObject::eventFilter(AObjeto, AEvento);
}
