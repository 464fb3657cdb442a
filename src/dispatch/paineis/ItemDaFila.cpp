/*
 * Implements a queue row that packs its cells after the caption into one QString, each behind two
 * characters holding its 32-bit length. Guardar writes the packing and Celula walks it to slice
 * out one cell. data and setData answer the view's roles from that string, the message number, the
 * tick and the image index, whose colour comes from CorDaImagem.
 */
#include "dispatch/paineis/ItemDaFila.h"
#include "dispatch/paineis/IconesDoPainel.h"
#include "platform/FormatoBrasileiro.h"

#include <QBrush>
#include <algorithm>
#include <span>

namespace {

// For any other index, including SemIcone, an invalid QColor is returned.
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

TItemDaFila::TItemDaFila(const QStringList& ATextos, qint64 ANumero, int AImagem)
    : QTreeWidgetItem(UserType), m_numero(ANumero), m_imagem(qint8(AImagem))
{
    Guardar(ATextos);
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
}

void TItemDaFila::Guardar(const QStringList& ATextos)
{
    // Element 0 is the caption, which is rebuilt from the number, so ATextos must hold at least
    // that element.
    const auto celulas = std::span(ATextos).subspan(1);
    qsizetype tamanho = 0;
    // Each cell costs its length plus two header characters: cells "ab" and "" need 4 + 2 = 6.
    for (const QString& texto : celulas)
        tamanho += 2 + texto.size();
    // Left uninitialized because every character is written below.
    m_textos = QString(tamanho, Qt::Uninitialized);
    QChar* onde = m_textos.data();
    for (const QString& texto : celulas) {
        // A column of the database holds far less than 65,536 characters,
        // but a longer text is kept whole all the same.
        const auto n = quint32(texto.size());
        *onde++ = QChar(char16_t(n >> 16));
        *onde++ = QChar(char16_t(n & 0xFFFF));
        onde = std::copy(texto.cbegin(), texto.cend(), onde);
    }
    m_celulas = quint8(celulas.size());
}

QStringView TItemDaFila::Celula(int AColuna) const
{
    // Column 0 (the caption) and columns past the stored count give an empty view.
    if (AColuna < 1 || AColuna > m_celulas)
        return {};
    const QStringView textos(m_textos);
    qsizetype inicio = 0;
    for (int coluna = 1;; ++coluna) {
        // The length is rebuilt from its two characters; reaching column n walks the n - 1 cells
        // before it.
        const qsizetype tamanho = qsizetype(textos[inicio].unicode()) << 16 | textos[inicio + 1].unicode();
        if (coluna == AColuna)
            return textos.sliced(inicio + 2, tamanho);
        inicio += 2 + tamanho;
    }
}

QString TItemDaFila::Texto(int AColuna) const
{
    // The caption is made when asked for: a long queue keeps no copy of it.
    return AColuna == 0 ? QString::number(m_numero) : Celula(AColuna).toString();
}

qsizetype TItemDaFila::TamanhoDoTexto(int AColuna) const
{
    if (AColuna > 0)
        return Celula(AColuna).size();
    // Counts digits without making the string, with one more for a minus sign: -120 starts at 2,
    // then reaches 3 at -12 and 4 at -1, the length of "-120".
    qsizetype tamanho = m_numero < 0 ? 2 : 1;
    for (qint64 resto = m_numero / 10; resto != 0; resto /= 10)
        ++tamanho;
    return tamanho;
}

bool TItemDaFila::MesmoTexto(int AColuna, const TItemDaFila& AOutro) const
{
    return AColuna == 0 ? m_numero == AOutro.m_numero : Celula(AColuna) == AOutro.Celula(AColuna);
}

void TItemDaFila::Atualizar(const QStringList& ATextos, int AImagem)
{
    const auto iguais = [&] {
        for (int coluna = 1; coluna <= m_celulas; ++coluna)
            if (Celula(coluna) != ATextos[coluna])
                return false;
        return true;
    };
    // The size check comes first, so iguais never indexes past ATextos. The caption is not
    // compared, since the number does not change.
    if (AImagem == m_imagem && ATextos.size() == m_celulas + 1 && iguais())
        return;
    Guardar(ATextos);
    m_imagem = qint8(AImagem);
    // Asks the view to draw the row again.
    emitDataChanged();
}

QVariant TItemDaFila::data(int AColuna, int APapel) const
{
    switch (APapel) {
    // Display blanks control characters through TextoDeExibicao; editing gets the raw text.
    case Qt::DisplayRole: return TextoDeExibicao(Texto(AColuna));
    case Qt::EditRole: return Texto(AColuna);
    case Qt::ForegroundRole:
        // A pending row (SemIcone) takes the view's default colour.
        return m_imagem == IconesDoPainel::SemIcone ? QVariant() : QVariant(QBrush(CorDaImagem(m_imagem)));
    case Qt::CheckStateRole: return AColuna == 0 ? QVariant(int(m_marcado)) : QVariant();
    case Qt::DecorationRole: return AColuna == 0 ? QVariant(IconesDoPainel::Icone(m_imagem)) : QVariant();
    case PapelDaImagem: return AColuna == 0 ? QVariant(m_imagem) : QVariant();
    default: return QTreeWidgetItem::data(AColuna, APapel);
    }
}

void TItemDaFila::setData(int AColuna, int APapel, const QVariant& AValor)
{
    if ((APapel == Qt::DisplayRole || APapel == Qt::EditRole) && AColuna >= 1 && AColuna <= m_celulas) {
        // A placeholder caption, since Guardar drops element 0.
        QStringList textos{QString()};
        for (int coluna = 1; coluna <= m_celulas; ++coluna)
            textos.append(coluna == AColuna ? AValor.toString() : Celula(coluna).toString());
        Guardar(textos);
    } else if (APapel == Qt::CheckStateRole && AColuna == 0)
        m_marcado = Qt::CheckState(AValor.toInt());
    else
        return QTreeWidgetItem::setData(AColuna, APapel, AValor);
    emitDataChanged();
}
