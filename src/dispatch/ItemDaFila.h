#pragma once
#include <QStringList>
#include <QTreeWidgetItem>

// A row of a message panel's status view. It keeps its texts in one list and
// takes its colour and icon from its image index: a long queue then costs no
// brush, icon or text entry per cell. Its cells show control characters as
// blanks; Textos() keeps them.
class TItemDaFila : public QTreeWidgetItem {
public:
    // The role under which a row answers its image index.
    static constexpr int PapelDaImagem = Qt::UserRole;

    explicit TItemDaFila(QStringList ATextos);

    const QStringList& Textos() const { return m_textos; }
    // Makes the row another one, unticked and without a state, without a
    // word to its view: whoever rewrites rows of a shown view has it drawn
    // again. Gives back the texts it had.
    QStringList Reescrever(QStringList ATextos);
    // -1: no state (a pending row).
    void DefinirImagem(int AImagem) { m_imagem = AImagem; }

    QVariant data(int AColuna, int APapel) const override;
    void setData(int AColuna, int APapel, const QVariant& AValor) override;

private:
    QStringList m_textos;
    Qt::CheckState m_marcado = Qt::Unchecked;
    int m_imagem;
};
