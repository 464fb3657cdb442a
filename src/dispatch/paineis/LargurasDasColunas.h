#pragma once
#include <QHash>
#include <QObject>
#include <QString>

class QFontMetrics;
class QTreeWidget;
class TItemDaFila;
class TTextosMaisLongos;

// The widths a message view's cells, texts and captions measured, kept with
// the view: from one reload to the next the widest texts are mostly the
// same, and measuring one costs as much as making a few hundred rows; a
// whole read measures what it can while it waits for rows. Forgotten when
// the view's font or style changes: the next adjustment then measures the
// view's every row again.
class TLargurasDasColunas : public QObject {
    Q_OBJECT
public:
    // The view's own, made on first use.
    static TLargurasDasColunas& DaVista(QTreeWidget* AVista);

    // Every column as wide as its widest cell among ATextos, or its caption.
    void Ajustar(const TTextosMaisLongos& ATextos);
    // Every column at least that wide: rows added or changed to a view
    // whose other rows stay.
    void Alargar(const TTextosMaisLongos& ATextos);
    // What the next adjustment will need measured, measured now, while a
    // read waits for rows: the captions; the texts of ATextos in AColuna,
    // and the cell of the widest where the view holds its row already.
    void MedirTitulos();
    void MedirTextos(const TTextosMaisLongos& ATextos, int AColuna);

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    explicit TLargurasDasColunas(QTreeWidget* AVista);
    void Medir(const TTextosMaisLongos& ATextos, bool AEstreitar);
    int Titulo(int AColuna);
    // The candidate of ATextos whose text the view draws widest in AColuna,
    // the first of them on a tie; none for a column without candidates.
    const TItemDaFila* MaisLargo(const TTextosMaisLongos& ATextos, int AColuna, const QFontMetrics& AMetricas);
    // The width of AItem's cell, which the view holds.
    int Celula(const TItemDaFila* AItem, int AColuna);

    // Many texts pass through a view over a long run: past this many the
    // widths are measured afresh.
    static constexpr qsizetype Guardadas = 4096;

    QTreeWidget* m_vista;
    QHash<std::pair<int, QString>, int> m_celulas;
    // The widths of the texts themselves, whatever their column.
    QHash<QString, int> m_textos;
    QHash<int, int> m_titulos;
    bool m_medirTudo = false;
};
