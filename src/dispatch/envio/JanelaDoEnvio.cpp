/*
 * Gives the send code its IJanelaDoEnvio: the installed window when there is one, or otherwise a
 * file-local default. The default keeps the first-send flag in memory (starting true), asks
 * through Dialogos and quits the Qt application.
 */
#include "dispatch/envio/JanelaDoEnvio.h"
#include "platform/Dialogos.h"

#include <QCoreApplication>

namespace {

class TJanelaPadrao : public IJanelaDoEnvio {
public:
    bool GetPrimeiroEnvio() const override { return m_primeiroEnvio; }
    void SetPrimeiroEnvio(bool AValor) override { m_primeiroEnvio = AValor; }
    bool Confirmou(const QString& ATitulo, const QString& AMsg) override { return Dialogos().Confirmar(ATitulo, AMsg); }
    void EncerrarAplicacao() override { QCoreApplication::quit(); }

private:
    bool m_primeiroEnvio = true;
};

TJanelaPadrao g_padrao;
IJanelaDoEnvio* g_janela = nullptr;

} // namespace

void InstalarJanelaDoEnvio(IJanelaDoEnvio* AJanela)
{
    g_janela = AJanela;
}

IJanelaDoEnvio& JanelaDoEnvio()
{
    return g_janela ? *g_janela : g_padrao;
}
