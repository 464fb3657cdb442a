#include "dispatch/paineis/ItemDaFila.h"
#include "dispatch/paineis/IconesDoPainel.h"
#include "platform/FormatoBrasileiro.h"

#include <QBrush>
#include <algorithm>
#include <utility>

namespace {

QColor CorDaImagem(int AImagem)
{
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

TItemDaFila::TItemDaFila(QStringList ATextos, qint64 ANumero, int AImagem)
    : QTreeWidgetItem(UserType), m_textos(std::move(ATextos)), m_numero(ANumero), m_imagem(qint8(AImagem))
{
    m_textos.removeFirst();
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
}

QString TItemDaFila::Texto(int AColuna) const
{
    // The caption is made when asked for: a long queue keeps no copy of it.
    return AColuna == 0 ? QString::number(m_numero) : m_textos.value(AColuna - 1);
}

qsizetype TItemDaFila::TamanhoDoTexto(int AColuna) const
{
    if (AColuna > 0)
        return m_textos.value(AColuna - 1).size();
    qsizetype tamanho = m_numero < 0 ? 2 : 1;
    for (qint64 resto = m_numero / 10; resto != 0; resto /= 10)
        ++tamanho;
    return tamanho;
}

void TItemDaFila::Atualizar(const QStringList& ATextos, int AImagem)
{
    if (AImagem == m_imagem && ATextos.size() == m_textos.size() + 1 &&
        std::equal(m_textos.cbegin(), m_textos.cend(), ATextos.cbegin() + 1))
        return;
    m_textos = ATextos.mid(1);
    m_imagem = qint8(AImagem);
    emitDataChanged();
}

QVariant TItemDaFila::data(int AColuna, int APapel) const
{
    switch (APapel) {
    case Qt::DisplayRole: return TextoDeExibicao(Texto(AColuna));
    case Qt::EditRole: return Texto(AColuna);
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
    if ((APapel == Qt::DisplayRole || APapel == Qt::EditRole) && AColuna >= 1 && AColuna <= m_textos.size())
        m_textos[AColuna - 1] = AValor.toString();
    else if (APapel == Qt::CheckStateRole && AColuna == 0)
        m_marcado = Qt::CheckState(AValor.toInt());
    else
        return QTreeWidgetItem::setData(AColuna, APapel, AValor);
    emitDataChanged();
}
