#pragma once
#include <QList>
#include <QString>
#include <mutex>

// The queue row a panel's send task is delivering, kept apart from the
// operator's delete of pending rows; and the statements of the delete. The
// task takes a row only while its status is still "False", and the delete
// marks a row "Deletado" only while it is still "False" and not taken, both
// under one lock: a deleted row is never sent, and a row on its way, or
// already sent, is never recorded as deleted. Whichever comes second sees
// what the first did.
class TLinhaEmEnvio {
public:
    // ATabela: the panel's queue table.
    explicit TLinhaEmEnvio(QString ATabela);

    // On the send task, right before the row's send: takes row AId when it
    // is still pending; false when it is not (deleted, or processed
    // meanwhile). Raises TErro when AId is not a whole number. The task
    // gives it back with Liberar once the row's outcome is written.
    bool Reservar(const QString& AId);
    void Liberar();

    // On the main thread, in one transaction and a few statements however
    // many rows: marks the pending rows APendentes "Deletado", but the one
    // the task has taken and those pending no more, and appends "Deletado"
    // to the processed rows AProcessadas, which hides them from every view
    // (only to a row still shown, so that none gets it twice). Returns the
    // rows of APendentes that now say "Deletado".
    QList<qint64> Deletar(const QList<qint64>& APendentes, const QList<qint64>& AProcessadas);

private:
    QString Status(const QString& AId) const;

    const QString m_tabela;
    std::mutex m_mutex;
    QString m_id;
};
