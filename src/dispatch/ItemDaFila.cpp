/*
 * Draws a queue row from its own fields. data computes the colour, icon, check state and display
 * text for each role from the text list, the check state and the image index. setData writes back
 * only texts and column 0's check state.
 */
#include "dispatch/ItemDaFila.h"
#include "dispatch/IconesDoPainel.h"
#include "platform/FormatoBrasileiro.h"

#include <QBrush>
#include <utility>

namespace {

QColor CorDaImagem(int AImagem)
{
    // Any index without a colour, SemIcone included, gives an invalid QColor.
    switch (AImagem) {
    case IconesDoPainel::Enviado: return QColor(0, 128, 0);
    case IconesDoPainel::DataInvalida: return QColor(255, 0, 0);
    case IconesDoPainel::Deletado: return QColor(30, 144, 255);
    case IconesDoPainel::Falha: return QColor(255, 140, 0);
    case IconesDoPainel::Promissoria: return QColor(0, 0, 0);
    default: return {};
    }
}

} // namespace

TItemDaFila::TItemDaFila(QStringList ATextos)
    : QTreeWidgetItem(UserType), m_textos(std::move(ATextos)), m_imagem(IconesDoPainel::SemIcone)
{
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
}

QStringList TItemDaFila::Reescrever(QStringList ATextos)
{
    m_marcado = Qt::Unchecked;
    m_imagem = IconesDoPainel::SemIcone;
    // There is no emitDataChanged here; std::exchange hands the old list back to the caller.
    return std::exchange(m_textos, std::move(ATextos));
}

QVariant TItemDaFila::data(int AColuna, int APapel) const
{
    switch (APapel) {
    // value() gives an empty string for a column past the end of the list.
    case Qt::DisplayRole: return TextoDeExibicao(m_textos.value(AColuna));
    case Qt::EditRole: return m_textos.value(AColuna);
    case Qt::ForegroundRole:
        return m_imagem == IconesDoPainel::SemIcone ? QVariant() : QVariant(QBrush(CorDaImagem(m_imagem)));
    case Qt::CheckStateRole: return AColuna == 0 ? QVariant(int(m_marcado)) : QVariant();
    case Qt::DecorationRole: return AColuna == 0 ? QVariant(IconesDoPainel::Icone(m_imagem)) : QVariant();
    case PapelDaImagem: return AColuna == 0 ? QVariant(m_imagem) : QVariant();
    default: return QTreeWidgetItem::data(AColuna, APapel);
    }
}

void TItemDaFila::setData(int AColuna, int APapel, const QVariant& AValor)
{
    // Texts outside the list's range and all other roles go to QTreeWidgetItem's own storage,
    // which returns early.
    if ((APapel == Qt::DisplayRole || APapel == Qt::EditRole) && AColuna >= 0 && AColuna < m_textos.size())
        m_textos[AColuna] = AValor.toString();
    else if (APapel == Qt::CheckStateRole && AColuna == 0)
        m_marcado = Qt::CheckState(AValor.toInt());
    else
        return QTreeWidgetItem::setData(AColuna, APapel, AValor);
    emitDataChanged();
}
