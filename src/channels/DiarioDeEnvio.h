#pragma once
#include "channels/PosseDoCanal.h"

#include <QList>
#include <QPair>
#include <QString>

// What the sends of one channel have written into their queue rows, kept
// first in a file of this installation beside the executable (one per
// channel, like the lock files) and then written to the database. A step
// that reached a customer is noted there as soon as the gateway or the mail
// server has answered, so that it is never sent again, even when the
// database could not be written at that moment or the program was ended
// before it was: whatever the file still holds is written before anything
// else is sent. Only the holder of the channel uses it.
class TDiarioDeEnvio {
public:
    // Column names and the values they take.
    using TColunas = QList<QPair<QString, QString>>;

    explicit TDiarioDeEnvio(const QString& ANomeDoCanal);

    // Notes the columns of row AId of the queue ATabela (mensagens_zap or
    // mensagens_email) in the file, flushed to the disk, then writes them to
    // the database after whatever the file still held. When the database
    // cannot take them, raises TErroEnvioInterrompido and they stay noted.
    void Registrar(const QString& ATabela, const QString& AId, const TColunas& AColunas);
    // Writes what the file holds into the database, in order and in one
    // transaction, and empties the file. Raises TErroEnvioInterrompido, the
    // file as it was, when the database cannot take it.
    void Aplicar();

    // The file of channel ANomeDoCanal.
    static QString Arquivo(const QString& ANomeDoCanal);
    // Now, as a queue row's attempt time (tentativa_de_envio) is written.
    static QString MomentoDaTentativa();

private:
    QString m_canal;
};
