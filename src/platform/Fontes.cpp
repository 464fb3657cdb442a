/*
 * Registers each .ttf file in the :/fonts resource folder with Qt's font database, and logs a
 * warning for any file the database rejects.
 */
#include "platform/Fontes.h"

#include <QDebug>
#include <QDirIterator>
#include <QFontDatabase>

void InstalarFontesDoPrograma()
{
    QDirIterator arquivos(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
    while (arquivos.hasNext()) {
        const QString arquivo = arquivos.next();
        if (QFontDatabase::addApplicationFont(arquivo) < 0)
            qWarning().noquote() << QStringLiteral("A fonte %1 não pôde ser instalada.").arg(arquivo);
    }
}
