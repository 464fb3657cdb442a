#pragma once
#include "platform/Dialogos.h"
#include <QList>
#include <QString>
#include <deque>
#include <mutex>

// Records every message box and answers confirmations from a script
// (OK when the script is empty). Installed for the life of the object.
class TDialogosRoteirizados : public IDialogos {
public:
    enum class TTipo { Mensagem, Aviso, Confirmar, Erro, Arquivo };
    struct TCaixa {
        TTipo tipo;
        QString titulo;
        QString texto;
        TTipoDialogo icone = TTipoDialogo::Personalizado;
    };

    TDialogosRoteirizados();
    ~TDialogosRoteirizados() override;

    void Responder(bool ok);
    // The path the next file-open dialog returns (empty: cancelled).
    void EscolherArquivoResponde(const QString& caminho);
    QList<TCaixa> Caixas() const;
    QStringList Textos() const;
    void Limpar();

    void Mensagem(const QString& texto) override;
    void Aviso(const QString& titulo, const QString& texto, TTipoDialogo tipo) override;
    bool Confirmar(const QString& titulo, const QString& texto) override;
    void Erro(const QString& texto) override;
    QString EscolherArquivo(const QString& titulo, const QString& filtro) override;

private:
    void Registrar(TCaixa c);
    mutable std::mutex m_mutex;
    QList<TCaixa> m_caixas;
    std::deque<bool> m_respostas;
    QString m_arquivo;
};
