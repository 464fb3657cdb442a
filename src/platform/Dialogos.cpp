#include "platform/Dialogos.h"
#include "platform/Tarefas.h"

#include <QApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <atomic>

namespace {

QWidget* JanelaAtiva()
{
    return QApplication::activeWindow();
}

class TDialogosReais : public IDialogos {
public:
    void Mensagem(const QString& texto) override
    {
        QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), texto,
                        QMessageBox::Ok, JanelaAtiva());
        box.exec();
    }

    void Aviso(const QString& titulo, const QString& texto, TTipoDialogo tipo) override
    {
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        switch (tipo) {
        case TTipoDialogo::Aviso: icone = QMessageBox::Warning; break;
        case TTipoDialogo::Erro: icone = QMessageBox::Critical; break;
        case TTipoDialogo::Informacao: icone = QMessageBox::Information; break;
        case TTipoDialogo::Confirmacao: icone = QMessageBox::Question; break;
        case TTipoDialogo::Personalizado: break;
        }
        QMessageBox box(icone, titulo, texto, QMessageBox::Ok, JanelaAtiva());
        box.exec();
    }

    bool Confirmar(const QString& titulo, const QString& texto) override
    {
        QMessageBox box(QMessageBox::Question, titulo, texto,
                        QMessageBox::Ok | QMessageBox::Cancel, JanelaAtiva());
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    }

    void Erro(const QString& texto) override
    {
        QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), texto,
                        QMessageBox::Ok, JanelaAtiva());
        box.exec();
    }

    QString EscolherArquivo(const QString& titulo, const QString& filtro) override
    {
        return QFileDialog::getOpenFileName(JanelaAtiva(), titulo, QString(), filtro);
    }
};

TDialogosReais g_reais;
std::atomic<IDialogos*> g_instalados{nullptr};

} // namespace

bool CarregarTraducaoDoQt()
{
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

void InstalarDialogos(IDialogos* dialogos)
{
    g_instalados = dialogos;
}

void MostrarMensagem(const QString& texto)
{
    Sincronizar([&] { Dialogos().Mensagem(texto); });
}

void MostrarErro(const QString& texto)
{
    Sincronizar([&] { Dialogos().Erro(texto); });
}

void MostrarMensagemSemEsperar(const QString& texto)
{
    NaThreadPrincipal([texto] { Dialogos().Mensagem(texto); });
}
