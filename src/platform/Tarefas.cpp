#include "platform/Tarefas.h"
#include "platform/Dialogos.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <exception>

void IniciarTarefa(std::function<void()> ATarefa)
{
    QThreadPool::globalInstance()->start([tarefa = std::move(ATarefa)] {
        try {
            tarefa();
        } catch (const std::exception& e) {
            MostrarErroSemEsperar(TextoDoErro(e));
        }
    });
}

bool NaThreadPrincipalAgora()
{
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void Sincronizar(const std::function<void()>& AFn)
{
    if (NaThreadPrincipalAgora()) {
        AFn();
        return;
    }
    std::exception_ptr erro;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                AFn();
            } catch (...) {
                erro = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (erro)
        std::rethrow_exception(erro);
}

void NaThreadPrincipal(std::function<void()> AFn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(AFn), Qt::QueuedConnection);
}

void AguardarTarefas()
{
    while (!QThreadPool::globalInstance()->waitForDone(10))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

namespace {

class TDormidorReal : public IDormidor {
public:
    void Dormir(int AMilissegundos) override { QThread::msleep(AMilissegundos); }
};

TDormidorReal g_real;
std::atomic<IDormidor*> g_dormidor{nullptr};

} // namespace

void InstalarDormidor(IDormidor* ADormidor)
{
    g_dormidor = ADormidor;
}

void Dormir(int AMilissegundos)
{
    IDormidor* d = g_dormidor.load();
    (d ? *d : static_cast<IDormidor&>(g_real)).Dormir(AMilissegundos);
}
