// A window's generated form is its own: other code reaches its widgets
// through what the window declares, tests through the widgets' object names.
#include "app/TelaInicial.h"
#include "app/TelaProvaFinal.h"
#include "channels/TelaAdicionarEmail.h"
#include "channels/TelaDelayDeEnvioWhatsapp.h"
#include "channels/TelaEditarInformacoes.h"
#include "channels/TelaQrCode.h"
#include "collection/TelaAdicionarClienteQueNaoSeraCobrado.h"
#include "collection/TelaAdicionarClientes.h"
#include "collection/TelaCobrancaParcialAVencer.h"
#include "collection/TelaSuspenderCobrancas.h"
#include "data/TelaCredenciasDoBancoDeDados.h"
#include "data/TelaEditarMensagemBase.h"
#include "dispatch/escolha/TelaSelecionarPainelDeMensagens.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "dispatch/respostas/TelaFeedbackCobrancasWhatsapp.h"
#include "support/ImpressaoQt.h"
#include "support/JanelaFina.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The class names of the windows among TJanelas whose form is open to all.
template <typename... TJanelas>
QStringList ComFormularioAberto()
{
    QStringList nomes;
    ((ExpoeSeusWidgets<TJanelas> ? void(nomes << QString::fromLatin1(TJanelas::staticMetaObject.className())) : void()),
     ...);
    return nomes;
}

TEST(WindowForms, NoWindowLetsOthersReachItsForm)
{
    EXPECT_EQ(
        (ComFormularioAberto<
            TfrmTelaProvaFinal, TfrmTelaInicial, TfrmTelaCobrancaParcialAVencer, TfrmTelaAdicionarClientes,
            TfrmTelaSuspenderCobranca, TfrmTelaAdicionarClienteQueNaoSeraCobrado, TfrmTelaAdicionarEmail,
            TfrmTelaDelayDeEnvioWhatsapp, TfrmTelaEditarInformacoes, TfrmTelaQrCode, TfrmTelaCredenciasDoBancoDeDados,
            TfrmTelaEditarMensagemBase, TfrmTelaFeedbackCobrancasWhatsapp, TfrmTelaPainelDeMensagensEmail,
            TfrmTelaPainelDeMensagensWhatsapp, TfrmTelaSelecionarPainelDeMensagens>()),
        QStringList());
}

} // namespace
