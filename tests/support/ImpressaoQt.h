/*
 * Lets GoogleTest print QString and QStringList values in failure messages, quoted and as UTF-8
 * text.
 */
#pragma once
#include <QString>
#include <QStringList>
#include <ostream>

// Readable Qt values in test failure messages.
inline void PrintTo(const QString& AS, std::ostream* AOs)
{
    *AOs << '"' << AS.toStdString() << '"';
}
inline void PrintTo(const QStringList& AL, std::ostream* AOs)
{
    *AOs << '[';
    for (qsizetype i = 0; i < AL.size(); ++i)
        *AOs << (i ? ", " : "") << '"' << AL[i].toStdString() << '"';
    *AOs << ']';
}
