#include "app/TelaProvaFinal.h"
#include "data/TelaConexao.h"
#include "platform/Sistema.h"

#include <QApplication>

int main(int argc, char** argv)
{
    auto mutex = std::make_unique<TMutexNomeado>(QStringLiteral("Molvarin"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Molvarin"));

    frmTelaProvaFinal = new TfrmTelaProvaFinal();
    frmTelaConexao = new TfrmTelaConexao();
    frmTelaProvaFinal->show();
    const int codigo = app.exec();

    mutex.reset();
    // Nothing a background task uses may go before every task has ended.
    if (frmTelaProvaFinal)
        frmTelaProvaFinal->Encerrar();
    delete frmTelaConexao;
    delete frmTelaProvaFinal;
    return codigo;
}
