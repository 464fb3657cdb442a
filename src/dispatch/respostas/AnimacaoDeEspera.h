#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Texts shown in turn on the main thread by a background task while a long
// job runs, one every half second, until the job stops it.
class TAnimacaoDeEspera {
public:
    // AMostrar runs on the main thread with each text.
    TAnimacaoDeEspera(QStringList ATextos, std::function<void(const QString&)> AMostrar);
    // Stops it; see Parar.
    ~TAnimacaoDeEspera();
    TAnimacaoDeEspera(const TAnimacaoDeEspera&) = delete;
    TAnimacaoDeEspera& operator=(const TAnimacaoDeEspera&) = delete;

    void Iniciar();
    // Returns once no text will be shown any more, so what the caller shows
    // next stays. Never from the main thread: the task may be waiting on it.
    void Parar();

private:
    struct TEstado;
    std::shared_ptr<TEstado> m_estado;
};
