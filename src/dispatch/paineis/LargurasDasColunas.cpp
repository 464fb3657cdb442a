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
    AVista->installEventFilter(this);
}

TLargurasDasColunas& TLargurasDasColunas::DaVista(QTreeWidget* AVista)
{
    auto* larguras = AVista->findChild<TLargurasDasColunas*>(QString(), Qt::FindDirectChildrenOnly);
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

void TLargurasDasColunas::Medir(const TTextosMaisLongos& ATextos, bool AEstreitar)
{
    if (std::exchange(m_medirTudo, false)) {
        TTextosMaisLongos todos;
        for (int i = 0; i < m_vista->topLevelItemCount(); ++i)
            todos.Considerar(static_cast<const TItemDaFila*>(m_vista->topLevelItem(i)));
        Medir(todos, true);
    }
    if (m_celulas.size() > Guardadas)
        m_celulas.clear();
    const QFontMetrics metricas(m_vista->font());
    for (int coluna = 0; coluna < m_vista->columnCount(); ++coluna) {
        // A row without a state keeps its icon's place: a cell's width
        // follows from its column and text alone.
        auto titulo = m_titulos.find(coluna);
        if (titulo == m_titulos.end())
            titulo = m_titulos.insert(coluna, m_vista->header()->sectionSizeHint(coluna));
        int largura = AEstreitar ? *titulo : std::max(*titulo, m_vista->columnWidth(coluna));
        // A cell is as much wider than its text as every other cell of its
        // column: the widest text makes the widest cell, and only that
        // cell is measured whole.
        const TItemDaFila* maisLargo = nullptr;
        int larguraDoTexto = -1;
        for (const TTextosMaisLongos::TCandidato& candidato : ATextos.DaColuna(coluna)) {
            const int texto = metricas.horizontalAdvance(candidato.second->data(coluna, Qt::DisplayRole).toString());
            if (texto > larguraDoTexto) {
                larguraDoTexto = texto;
                maisLargo = candidato.second;
            }
        }
        if (maisLargo) {
            const std::pair<int, QString> chave(coluna, maisLargo->Texto(coluna));
            auto medida = m_celulas.find(chave);
            if (medida == m_celulas.end())
                medida = m_celulas.insert(chave,
                                          m_vista->sizeHintForIndex(m_vista->indexFromItem(maisLargo, coluna)).width());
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
        m_medirTudo = true;
    }
    return QObject::eventFilter(AObjeto, AEvento);
}
