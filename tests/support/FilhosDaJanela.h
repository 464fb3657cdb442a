#pragma once
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

// The child widget of AJanela named ANome (its object name in the window's
// .ui file), reached as the operator's clicks reach it, never through the
// window's generated members. A missing child fails the test that asked.
template <typename T>
T& Filho(const QObject& AJanela, const char* ANome)
{
    T* filho = AJanela.findChild<T*>(QLatin1String(ANome));
    if (!filho)
        throw std::logic_error(std::string("the window has no child named ") + ANome);
    return *filho;
}
