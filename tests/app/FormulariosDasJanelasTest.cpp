// A window's generated form is its own: other code reaches its widgets
// through what the window declares, tests through the widgets' object names.
#include "app/TelaInicial.h"
#include "app/TelaProvaFinal.h"
#include "collection/TelaAdicionarClienteQueNaoSeraCobrado.h"
#include "collection/TelaAdicionarClientes.h"
#include "collection/TelaCobrancaParcialAVencer.h"
#include "collection/TelaSuspenderCobrancas.h"
#include "support/ImpressaoQt.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Holds when code outside the window can name its form.
template <typename TJanela>
concept FormularioAberto = requires(TJanela& AJanela)
{
    AJanela.ui;
};

// The class names of the windows among TJanelas whose form is open to all.
template <typename... TJanelas>
QStringList ComFormularioAberto()
{
    QStringList nomes;
    ((FormularioAberto<TJanelas> ? void(nomes << QString::fromLatin1(TJanelas::staticMetaObject.className())) : void()),
     ...);
    return nomes;
}

TEST(WindowForms, NoWindowLetsOthersReachItsForm)
{
    EXPECT_EQ((ComFormularioAberto<TfrmTelaProvaFinal, TfrmTelaInicial, TfrmTelaCobrancaParcialAVencer,
                                   TfrmTelaAdicionarClientes, TfrmTelaSuspenderCobranca,
                                   TfrmTelaAdicionarClienteQueNaoSeraCobrado>()),
              QStringList());
}

} // namespace
