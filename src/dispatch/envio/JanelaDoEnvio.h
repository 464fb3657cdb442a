#pragma once
#include <QString>

// What the panels and their send loops need of the main window, which lives
// in a later layer. The main window installs itself; without it a stand-in
// with a fresh program's state answers. Everything runs on the main thread.
class IJanelaDoEnvio {
public:
    virtual ~IJanelaDoEnvio() = default;
    // The main window's GPrimeiroEnvio: the first WhatsApp message of this
    // program run still needs the operator's answer.
    virtual bool GetPrimeiroEnvio() const = 0;
    virtual void SetPrimeiroEnvio(bool AValor) = 0;
    // An OK/Cancel box with a question icon; true on OK.
    virtual bool Confirmou(const QString& ATitulo, const QString& AMsg) = 0;
    // Asks the application to end (the WhatsApp queue has been delivered).
    virtual void EncerrarAplicacao() = 0;
};

// The caller keeps ownership; null restores the stand-in.
void InstalarJanelaDoEnvio(IJanelaDoEnvio* AJanela);
IJanelaDoEnvio& JanelaDoEnvio();
