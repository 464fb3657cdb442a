/*
 * Implements IDialogos with modal QMessageBox and QFileDialog windows owned by the active window.
 * Dialogos() returns the responder installed through InstalarDialogos, or the real boxes when none
 * is installed. The Mostrar functions run the box on the main thread: the plain ones wait for the
 * operator, and the SemEsperar ones post it and return at once.
 */
#include "platform/Dialogos.h"
#include "platform/Tarefas.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <atomic>

namespace {

// This may be null when no window of the application is active; the box then has no parent.
QWidget* JanelaAtiva()
{
    return QApplication::activeWindow();
}

class TDialogosReais : public IDialogos {
public:
    void Mensagem(const QString& ATexto) override
    {
        QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), ATexto, QMessageBox::Ok,
                        JanelaAtiva());
        box.exec();
    }

    void Aviso(const QString& ATitulo, const QString& ATexto, TTipoDialogo ATipo) override
    {
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        switch (ATipo) {
        case TTipoDialogo::Aviso: icone = QMessageBox::Warning; break;
        case TTipoDialogo::Erro: icone = QMessageBox::Critical; break;
        case TTipoDialogo::Informacao: icone = QMessageBox::Information; break;
        case TTipoDialogo::Confirmacao: icone = QMessageBox::Question; break;
        // A custom type keeps NoIcon.
        case TTipoDialogo::Personalizado: break;
        }
        QMessageBox box(icone, ATitulo, ATexto, QMessageBox::Ok, JanelaAtiva());
        box.exec();
    }

    bool Confirmar(const QString& ATitulo, const QString& ATexto) override
    {
        QMessageBox box(QMessageBox::Question, ATitulo, ATexto, QMessageBox::Ok | QMessageBox::Cancel, JanelaAtiva());
        box.setDefaultButton(QMessageBox::Ok);
        // Escape or closing the box counts as Cancel, so Confirmar returns false.
        box.setEscapeButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    }

    void Erro(const QString& ATexto) override
    {
        QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), ATexto, QMessageBox::Ok,
                        JanelaAtiva());
        box.exec();
    }

    QString EscolherArquivo(const QString& ATitulo, const QString& AFiltro) override
    {
        // A cancelled dialog gives an empty path, which stays empty.
        return QDir::toNativeSeparators(QFileDialog::getOpenFileName(JanelaAtiva(), ATitulo, QString(), AFiltro));
    }
};

TDialogosReais g_reais;
// Atomic, because Dialogos() may read it on any thread while a test installs or removes a
// responder.
std::atomic<IDialogos*> g_instalados{nullptr};

} // namespace

bool CarregarTraducaoDoQt()
{
    // Owned by the application object once created. When loading fails it is deleted here, so
    // nothing is left behind.
    auto* traducao = new QTranslator(QCoreApplication::instance());
    if (!traducao->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducao;
        return false;
    }
    return QCoreApplication::installTranslator(traducao);
}

IDialogos& Dialogos()
{
    IDialogos* d = g_instalados.load();
    return d ? *d : g_reais;
}

void InstalarDialogos(IDialogos* ADialogos)
{
    g_instalados = ADialogos;
}

void MostrarMensagem(const QString& ATexto)
{
    // Capturing by reference is enough because the caller waits until the box is closed.
    Sincronizar([&] { Dialogos().Mensagem(ATexto); });
}

void MostrarErro(const QString& ATexto)
{
    Sincronizar([&] { Dialogos().Erro(ATexto); });
}

void MostrarMensagemSemEsperar(const QString& ATexto)
{
    // The text is captured by value because this returns before the box is shown, and the caller's
    // text may be gone by then.
    NaThreadPrincipal([ATexto] { Dialogos().Mensagem(ATexto); });
}

void MostrarErroSemEsperar(const QString& ATexto)
{
    NaThreadPrincipal([ATexto] { Dialogos().Erro(ATexto); });
}
