#pragma once
#include "platform/Dialogos.h"
#include <QList>
#include <QString>
#include <deque>
#include <functional>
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

    void Responder(bool AOk);
    // The path the next file-open dialog returns (empty: cancelled).
    void EscolherArquivoResponde(const QString& ACaminho);
    QList<TCaixa> Caixas() const;
    QStringList Textos() const;
    void Limpar();
    // Runs while each box is shown, as the operator would see the program
    // then; set it before the boxes come.
    std::function<void(const TCaixa&)> aoMostrar;

    void Mensagem(const QString& ATexto) override;
    void Aviso(const QString& ATitulo, const QString& ATexto, TTipoDialogo ATipo) override;
    bool Confirmar(const QString& ATitulo, const QString& ATexto) override;
    void Erro(const QString& ATexto) override;
    QString EscolherArquivo(const QString& ATitulo, const QString& AFiltro) override;

private:
    void Registrar(TCaixa AC);
    mutable std::mutex m_mutex;
    QList<TCaixa> m_caixas;
    std::deque<bool> m_respostas;
    QString m_arquivo;
};
