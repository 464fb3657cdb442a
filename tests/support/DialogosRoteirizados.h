#pragma once
#include "platform/Dialogos.h"
#include <QList>
#include <QString>
#include <deque>
#include <mutex>

// Records every message box and answers confirmations from a script
// (OK when the script is empty). Installed for the life of the object.
class DialogosRoteirizados : public IDialogos {
public:
    enum class Tipo { Mensagem, Aviso, Confirmar, Erro, Arquivo };
    struct Caixa {
        Tipo tipo;
        QString titulo;
        QString texto;
        TipoDialogo icone = TipoDialogo::Personalizado;
    };

    DialogosRoteirizados();
    ~DialogosRoteirizados() override;

    void Responder(bool ok);
    // The path the next file-open dialog returns (empty: cancelled).
    void EscolherArquivoResponde(const QString& caminho);
    QList<Caixa> Caixas() const;
    QStringList Textos() const;
    void Limpar();

    void Mensagem(const QString& texto) override;
    void Aviso(const QString& titulo, const QString& texto, TipoDialogo tipo) override;
    bool Confirmar(const QString& titulo, const QString& texto) override;
    void Erro(const QString& texto) override;
    QString EscolherArquivo(const QString& titulo, const QString& filtro) override;

private:
    void Registrar(Caixa c);
    mutable std::mutex m_mutex;
    QList<Caixa> m_caixas;
    std::deque<bool> m_respostas;
    QString m_arquivo;
};
