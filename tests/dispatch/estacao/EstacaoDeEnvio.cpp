// One workstation of the tests that run two: the program's connection, read
// from "CONFIG.ini" in its own folder, and one message panel whose
// "Iniciar o Envio" it presses once, without a screen (offscreen platform).
//
// Usage: estacao-de-envio <folder> <whatsapp|email> <ms per second> <seconds per e-mail> [<go file>]
//
// With a go file it waits for that file to exist before the press, so that
// two workstations press together. Prints, one per line: every message box
// ("CAIXA <kind>: <text>", line breaks as "|"), then "INICIADO" or
// "RECUSADO", and "FIM" once the send has ended. Confirmations are answered
// Cancel: the first WhatsApp message waits its countdown like the others.
#include "channels/GatewayWhatsapp.h"
#include "data/Configuracao.h"
#include "data/TelaConexao.h"
#include "data/dmUtils.h"
#include "dispatch/paineis/PaineisAbertos.h"
#include "dispatch/paineis/TelaPainelDeMensagensEmail.h"
#include "dispatch/paineis/TelaPainelDeMensagensWhatsapp.h"
#include "platform/Caminhos.h"
#include "platform/Dialogos.h"
#include "platform/Smtp.h"
#include "platform/Tarefas.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QThread>
#include <cstdio>
#include <mutex>

namespace {

void Imprimir(const QString& ALinha)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fputs(QString(ALinha).replace(QStringLiteral("\r\n"), QStringLiteral("|")).toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class TDialogosImpressos : public IDialogos {
public:
    void Mensagem(const QString& ATexto) override { Imprimir(QStringLiteral("CAIXA Mensagem: ") + ATexto); }
    void Aviso(const QString&, const QString& ATexto, TTipoDialogo) override
    {
        Imprimir(QStringLiteral("CAIXA Aviso: ") + ATexto);
    }
    bool Confirmar(const QString&, const QString& ATexto) override
    {
        Imprimir(QStringLiteral("CAIXA Confirmar: ") + ATexto);
        return false;
    }
    void Erro(const QString& ATexto) override { Imprimir(QStringLiteral("CAIXA Erro: ") + ATexto); }
    QString EscolherArquivo(const QString&, const QString&) override { return {}; }
};

class TDormidorAcelerado : public IDormidor {
public:
    explicit TDormidorAcelerado(int AMs) : m_ms(AMs) {}
    void Dormir(int AMilissegundos) override { QThread::msleep(AMilissegundos * m_ms / 1000); }

private:
    int m_ms;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <folder> <whatsapp|email> <ms per second> <seconds per e-mail> [<go file>]\n",
                     argv[0]);
        return 2;
    }
    IniciarValoresDoGateway();
    IniciarServidorSmtp();
    QApplication app(argc, argv);
    const QString pasta = QString::fromLocal8Bit(argv[1]);
    const bool whatsapp = qstrcmp(argv[2], "whatsapp") == 0;
    TDormidorAcelerado dormidor(QByteArray(argv[3]).toInt());
    const QString largada = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();

    DefinirPastaDoExecutavel(pasta);
    TDialogosImpressos dialogos;
    InstalarDialogos(&dialogos);
    InstalarDormidor(&dormidor);
    frmTelaConexao = new TfrmTelaConexao();
    dtmUtils = new TdtmUtils();
    int codigo = 0;
    try {
        SetarDadosNoBanco();
        TPainelDeMensagens* painel = nullptr;
        if (whatsapp) {
            frmTelaPainelDeMensagensWhatsapp = new TfrmTelaPainelDeMensagensWhatsapp();
            frmTelaPainelDeMensagensWhatsapp->updateTelaMensagensWhatsapp();
            painel = frmTelaPainelDeMensagensWhatsapp;
        } else {
            frmTelaPainelDeMensagensEmail = new TfrmTelaPainelDeMensagensEmail();
            frmTelaPainelDeMensagensEmail->findChild<QLineEdit*>(QStringLiteral("Segundos"))
                ->setText(QString::fromLocal8Bit(argv[4]));
            frmTelaPainelDeMensagensEmail->UpdateTelaMensagensEmail();
            painel = frmTelaPainelDeMensagensEmail;
        }
        painel->resize(1008, 646);
        painel->show();
        while (!largada.isEmpty() && !QFile::exists(largada))
            QThread::msleep(2);

        if (whatsapp)
            frmTelaPainelDeMensagensWhatsapp->IniciarContadores();
        else
            frmTelaPainelDeMensagensEmail->BotaoIniciarEnvioClick();
        Imprimir(painel->TarefasAtivas() > 0 ? QStringLiteral("INICIADO") : QStringLiteral("RECUSADO"));
        while (painel->TarefasAtivas() > 0)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        Imprimir(QStringLiteral("FIM"));
    } catch (const std::exception& e) {
        Imprimir(QStringLiteral("CAIXA Erro: ") + TextoDoErro(e));
        codigo = 1;
    }
    EncerrarPaineis();
    delete dtmUtils;
    delete frmTelaConexao;
    return codigo;
}
