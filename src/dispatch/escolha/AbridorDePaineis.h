#pragma once

// The openers of the two message panels belong to the main window, which
// lives in a later layer; the panel chooser reaches them through this
// interface, which the main window installs; installing it also lets the
// queuing show the chooser. Main thread only.
class IAbridorDePaineis {
public:
    virtual ~IAbridorDePaineis() = default;
    // The instance gate (the QR-code linking when the account is not linked),
    // then the WhatsApp panel, refreshed.
    virtual void PainelDeMensagemWpClick() = 0;
    // The e-mail panel, refreshed.
    virtual void PainelDeMensagemEmaiClick() = 0;
};

// The caller keeps ownership; null removes it.
void InstalarAbridorDePaineis(IAbridorDePaineis* AAbridor);
// Null while no main window is open.
IAbridorDePaineis* AbridorDePaineis();
