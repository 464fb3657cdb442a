#pragma once
#include "platform/Erros.h"
#include <QObject>
#include <QString>

enum class TTipoDialogo { Aviso, Erro, Informacao, Confirmacao, Personalizado };

// Every message box of the system goes through this interface. The program
// shows real boxes; tests install a responder that records and answers them.
class IDialogos {
public:
    virtual ~IDialogos() = default;
    // The plain box: the text and one OK button, no title, no icon.
    virtual void Mensagem(const QString& ATexto) = 0;
    // An OK box with a title and an icon.
    virtual void Aviso(const QString& ATitulo, const QString& ATexto, TTipoDialogo ATipo) = 0;
    // OK/Cancel with a question icon; true on OK.
    virtual bool Confirmar(const QString& ATitulo, const QString& ATexto) = 0;
    // The application's standard error box.
    virtual void Erro(const QString& ATexto) = 0;
    // A file-open dialog: the chosen file's path with the system's own
    // separators (as the operator reads paths), an empty text when cancelled.
    virtual QString EscolherArquivo(const QString& ATitulo, const QString& AFiltro) = 0;
};

// Installs Qt's own Brazilian Portuguese translation (qtbase_pt_BR), so the
// standard buttons and dialogs read "Cancelar", "Sim", "Não" whatever the
// machine's locale. Once, after the application object exists; false when
// the translation is not installed (the texts then stay in English).
bool CarregarTraducaoDoQt();

IDialogos& Dialogos();
// Installs a responder (null restores the real boxes); the caller keeps ownership.
void InstalarDialogos(IDialogos* ADialogos);

// From any thread: shown on the main thread, the caller waits for the operator.
void MostrarMensagem(const QString& ATexto);
void MostrarErro(const QString& ATexto);
// From any thread: posted to the main thread; the caller does not wait.
void MostrarMensagemSemEsperar(const QString& ATexto);
void MostrarErroSemEsperar(const QString& ATexto);

// Runs an event handler and shows what it raises in the standard error box,
// so that an error never escapes into the event loop.
template <typename Fn>
void Protegido(Fn&& AFn)
{
    try {
        AFn();
    } catch (const std::exception& e) {
        MostrarErro(TextoDoErro(e));
    }
}

// Connects ASinal of AEmissor to AAcao run as an event handler (Protegido);
// the connection ends with either AEmissor or AContexto.
template <typename Emissor, typename Sinal, typename Acao>
QMetaObject::Connection LigarProtegido(Emissor* AEmissor, Sinal ASinal, const QObject* AContexto, Acao AAcao)
{
    return QObject::connect(AEmissor, ASinal, AContexto, [AAcao = std::move(AAcao)] { Protegido(AAcao); });
}

// The same for a handler of AJanela, the usual case of a window's button.
template <typename Emissor, typename Sinal, typename Janela>
QMetaObject::Connection LigarProtegido(Emissor* AEmissor, Sinal ASinal, Janela* AJanela, void (Janela::*AHandler)())
{
    return LigarProtegido(AEmissor, ASinal, AJanela, [AJanela, AHandler] { (AJanela->*AHandler)(); });
}
