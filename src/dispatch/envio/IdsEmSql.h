#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Conditions that pick the rows whose AColuna holds one of AValores, each
// short enough for one statement (the engine takes at most 1,500 values in
// a list): a run of consecutive values becomes one range, as the ids of the
// rows one queuing made are.
QStringList CondicoesEmSql(const QString& AColuna, QList<qint64> AValores);
