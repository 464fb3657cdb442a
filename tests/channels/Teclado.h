#pragma once
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Keys as the operator presses them: through the application, so that event
// filters run and an unused key travels on to the parent window.
inline void Tecla(QWidget* AAlvo, int ATecla, const QString& ATexto = {})
{
    QKeyEvent aperto(QEvent::KeyPress, ATecla, Qt::NoModifier, ATexto);
    QApplication::sendEvent(AAlvo, &aperto);
    QKeyEvent soltura(QEvent::KeyRelease, ATecla, Qt::NoModifier, ATexto);
    QApplication::sendEvent(AAlvo, &soltura);
}

inline void Digitar(QWidget* AAlvo, const QString& ATexto)
{
    for (const QChar c : ATexto)
        Tecla(AAlvo, c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.toUpper().unicode()), QString(c));
}
