#include "app/TelaProvaFinal.h"
#include "channels/GatewayWhatsapp.h"
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "platform/Dialogos.h"
#include "platform/Fontes.h"
#include "platform/PedidoDeEncerramento.h"
#include "platform/Sistema.h"
#include "platform/Smtp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    IniciarValoresDoGateway();
    IniciarServidorSmtp();
    auto mutex = std::make_unique<TMutexNomeado>(QStringLiteral("Molvarin"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Molvarin"));
    CarregarTraducaoDoQt();
    InstalarFontesDoPrograma();

    frmTelaProvaFinal = new TfrmTelaProvaFinal();
    frmTelaConexao = new TfrmTelaConexao();
    dtmUtils = new TdtmUtils();
    frmTelaProvaFinal->show();
    // As if the operator closed the window: sends stop, tasks end, then the rest goes.
    InstalarPedidoDeEncerramento([] {
        if (frmTelaProvaFinal)
            frmTelaProvaFinal->close();
    });
    const int codigo = app.exec();

    mutex.reset();
    // Every background task has ended before anything it uses is destroyed.
    if (frmTelaProvaFinal)
        frmTelaProvaFinal->Encerrar();
    delete dtmUtils;
    dtmUtils = nullptr;
    delete frmTelaConexao;
    delete frmTelaProvaFinal;
    return codigo;
}
