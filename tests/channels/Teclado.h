#pragma once
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Keys as the operator presses them: through the application, so that event
// filters run and an unused key travels on to the parent window.
inline void Tecla(QWidget* alvo, int tecla, const QString& texto = {})
{
    QKeyEvent aperto(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(alvo, &aperto);
    QKeyEvent soltura(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(alvo, &soltura);
}

inline void Digitar(QWidget* alvo, const QString& texto)
{
    for (const QChar c : texto)
        Tecla(alvo, c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.toUpper().unicode()), QString(c));
}
