#pragma once
#include <QString>
#include <mutex>

// The queue row a panel's send task is delivering, kept apart from the
// operator's delete of a pending row; and the statements of the delete. The task takes a row only while its
// status is still "False", and the delete marks a row "Deletado" only while
// it is still "False" and not taken, both under one lock: a deleted row is
// never sent, and a row on its way, or already sent, is never recorded as
// deleted. Whichever comes second sees what the first did.
class TLinhaEmEnvio {
public:
    // ATabela: the panel's queue table.
    explicit TLinhaEmEnvio(QString ATabela);

    // On the send task, right before the row's send: takes row AId when it
    // is still pending; false when it is not (deleted, or processed
    // meanwhile). The task gives it back with Liberar once the row's
    // outcome is written.
    bool Reservar(const QString& AId);
    void Liberar();

    // On the main thread: marks pending row AId "Deletado", unless the task
    // has taken it or it is pending no more. True when the row now says
    // "Deletado".
    bool DeletarPendente(const QString& AId);
    // On the main thread: appends "Deletado" to processed row AId, which
    // hides it from every view. Only to a row still shown, so that a row
    // never gets it twice (a message split by phone has two items).
    static void DeletarProcessada(const QString& ATabela, const QString& AId);

private:
    QString Status(const QString& AId) const;

    const QString m_tabela;
    std::mutex m_mutex;
    QString m_id;
};
