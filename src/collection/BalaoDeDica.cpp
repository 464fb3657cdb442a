/*
 * A frameless, bold tool-tip label whose single-shot timer hides it. Each call to Mostrar sets the
 * text and size, places the balloon and restarts the timer, so a second call extends the time it
 * stays shown.
 */
#include "collection/BalaoDeDica.h"

TBalaoDeDica::TBalaoDeDica(int AMilissegundos, QWidget* AParent)
    : QLabel(AParent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // Showing the balloon must not take the focus from the window the operator is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMargin(6);
    QFont negrito = font();
    negrito.setBold(true);
    setFont(negrito);
    setStyleSheet(
        QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #767676; border-radius: 4px; }"));
    m_esconder.setSingleShot(true);
    m_esconder.setInterval(AMilissegundos);
    connect(&m_esconder, &QTimer::timeout, this, &QWidget::hide);
}

void TBalaoDeDica::Mostrar(QWidget* AAlvo, const QString& ATitulo)
{
    setText(ATitulo);
    adjustSize();
    m_ponta = AAlvo->mapToGlobal(QPoint(AAlvo->width() / 2, AAlvo->height()));
    // Centring uses the width computed by adjustSize, so adjustSize has to run first.
    move(m_ponta.x() - width() / 2, m_ponta.y());
    show();
    raise();
    m_esconder.start();
}
