#pragma once
#include "platform/Erros.h"

#include <QString>
#include <memory>

class QLockFile;
class TReservaDeTabela;

// The send must stop at once, its row left pending: the run no longer holds
// its channel, or what reached a customer could not be written to the
// database. Its text tells the operator why.
class TErroEnvioInterrompido : public TErro {
public:
    using TErro::TErro;
};

// A send channel as its guards know it.
struct TCanalDeEnvio {
    // Names the files beside the executable: the lock file, the journal.
    QString Nome;
    // The channel's one-row account table, reserved in the database while a
    // loop of the channel runs.
    QString TabelaDaConta;
    // What the channel sends, in the operator's words ("as mensagens do Whatsapp").
    QString Mensagens;
};
extern const TCanalDeEnvio CanalWhatsapp;
extern const TCanalDeEnvio CanalEmail;

// This program's hold on a send channel, for a send or for anything a send
// must not run beside (the WhatsApp logout). It is held twice: by the lock
// file beside the executable, so two copies of one installation never hold
// it at once, and, on a database reached through a server, by the
// reservation of the channel's account table (TReservaDeTabela), so no other
// computer or installation does. Let go when the object goes.
class TPosseDoCanal {
public:
    enum class TRecusa {
        NesteComputador,  // another copy of this installation holds it
        EmOutroComputador // another computer, or another installation, holds it
    };

    // Takes the channel, or gives nothing and says in ARecusa who holds it.
    // An error reaching the database is raised, with nothing taken.
    static std::unique_ptr<TPosseDoCanal> Tomar(const TCanalDeEnvio& ACanal, TRecusa& ARecusa);
    ~TPosseDoCanal();
    TPosseDoCanal(const TPosseDoCanal&) = delete;
    TPosseDoCanal& operator=(const TPosseDoCanal&) = delete;

    // False once the server was found to have ended the reservation: another
    // computer may hold the channel by now.
    bool Mantida() const;
    // As Mantida, after a round trip to the server made now.
    bool Confirmar();

    // The lock file of channel ANomeDoCanal.
    static QString ArquivoDeTrava(const QString& ANomeDoCanal);

private:
    TPosseDoCanal(std::unique_ptr<QLockFile> ATrava, std::shared_ptr<TReservaDeTabela> AReserva);

    // Declared first, let go last: the reservation ends before the lock file.
    std::unique_ptr<QLockFile> m_trava;
    std::shared_ptr<TReservaDeTabela> m_reserva;
};
