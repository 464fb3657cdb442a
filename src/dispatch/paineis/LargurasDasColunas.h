#pragma once
#include <QHash>
#include <QObject>
#include <QString>

class QTreeWidget;
class TTextosMaisLongos;

// The widths a message view's cells and captions measured, by column and
// text, kept with the view: from one reload to the next the widest texts are
// mostly the same, and measuring one costs as much as making a few hundred
// rows. Forgotten when the view's font or style changes: the next
// adjustment then measures the view's every row again.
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

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    explicit TLargurasDasColunas(QTreeWidget* AVista);
    void Medir(const TTextosMaisLongos& ATextos, bool AEstreitar);

    // Many texts pass through a view over a long run: past this many the
    // widths are measured afresh.
    static constexpr qsizetype Guardadas = 4096;

    QTreeWidget* m_vista;
    QHash<std::pair<int, QString>, int> m_celulas;
    QHash<int, int> m_titulos;
    bool m_medirTudo = false;
};
