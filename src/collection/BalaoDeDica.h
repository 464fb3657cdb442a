#pragma once
#include <QLabel>
#include <QTimer>

// A small balloon with a title that points at a control and hides by itself
// after a while.
class TBalaoDeDica : public QLabel {
    Q_OBJECT
public:
    explicit TBalaoDeDica(int AMilissegundos, QWidget* AParent = nullptr);

    // Shows ATitulo just below the middle of AAlvo's bottom edge.
    void Mostrar(QWidget* AAlvo, const QString& ATitulo);
    // Where the balloon points, in global coordinates.
    QPoint Ponta() const { return m_ponta; }

private:
    QTimer m_esconder;
    QPoint m_ponta;
};
