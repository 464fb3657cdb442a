#pragma once
#include <QStringList>
#include <QTreeWidgetItem>

// A row of a message panel's status view. It keeps its texts in one string and
// takes its colour and icon from its image index: a long queue then costs no
// brush, icon or text entry per cell. Its cells show control characters as
// blanks; Texto() keeps them. It knows the number of its message, which is
// its caption and by which the views keep their rows in order.
class TItemDaFila : public QTreeWidgetItem {
public:
    // The role under which a row answers its image index.
    static constexpr int PapelDaImagem = Qt::UserRole;

    // ATextos: the cells, the first the message's number.
    TItemDaFila(const QStringList& ATextos, qint64 ANumero, int AImagem);

    QString Texto(int AColuna) const;
    // Its length, without making the caption.
    qsizetype TamanhoDoTexto(int AColuna) const;
    int QuantosTextos() const { return m_celulas + 1; }
    // Whether AOutro shows the same text in AColuna, without making either.
    bool MesmoTexto(int AColuna, const TItemDaFila& AOutro) const;
    qint64 Numero() const { return m_numero; }
    // The same message shown anew: its tick stays, its view draws it again
    // if anything changed.
    void Atualizar(const QStringList& ATextos, int AImagem);

    QVariant data(int AColuna, int APapel) const override;
    void setData(int AColuna, int APapel, const QVariant& AValor) override;

private:
    void Guardar(const QStringList& ATextos);
    // A cell after the caption (from 1), as kept.
    QStringView Celula(int AColuna) const;

    // The cells after the caption, one after another, each behind its
    // length in two characters: one allocation a row, where a list of texts
    // costs one for the list and one for each text the row does not share.
    // A year of queue keeps a row per message.
    QString m_textos;
    qint64 m_numero;
    Qt::CheckState m_marcado = Qt::Unchecked;
    // -1: no state (a pending row).
    qint8 m_imagem;
    quint8 m_celulas = 0;
};
