#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace Ui {
class TfrmTelaEditarMensagemBase;
}

class QTimer;

// What the editor needs of the message panel whose channel the edited text
// feeds, supplied by that panel: whether the channel's send runs, and its
// stop and start operations. All three are called on the main thread.
struct TEnvioDoCanal {
    std::function<bool()> Enviando;
    std::function<void()> Parar;
    std::function<void()> Iniciar;
};

// The editor of one base text: one column of one of the one-row text tables
// (a collection message, a promissory-note message or the survey text).
// Saving while the channel sends stops the send, and starts it again one
// second later, so the next message goes out with the new text.
class TfrmTelaEditarMensagemBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTelaEditarMensagemBase(TEnvioDoCanal AEnvio, QWidget* AParent = nullptr);
    ~TfrmTelaEditarMensagemBase() override;

    // The column and the table edited; set by the opener before showing.
    QString GTipoDaCobranca;
    QString GTabela;

    // Loads the stored text the first time the editor becomes active. Later
    // activations (after another window's message box, say) keep what the
    // operator typed.
    void FormActivate();
    // Stores the text. Closes the editor, or, while the channel sends, stops
    // the send and leaves the restart to Esperar. A text with characters the
    // database cannot store is refused, naming them, and nothing changes.
    void BotaoSalvarAlteracoesClick();
    // One second after a save that stopped the send: starts it again and closes.
    void EsperarTimer();
    // Esc closes without saving, Ctrl+S saves; tells whether it used the key.
    bool FormKeyDown(int AKey, Qt::KeyboardModifiers AShift);
    void SalvarMensagemBase(const QString& AColuna, const QString& ATexto);

    // A stored text as the lines the editor shows: split at every line
    // break, with no empty last line for a text that ends with one.
    static QStringList LinhasDoTexto(const QString& ATexto);
    // The lines as stored: each followed by CR LF.
    static QString TextoDasLinhas(const QStringList& ALinhas);

    QTimer* Esperar = nullptr;

    void done(int AResultado) override;

protected:
    bool event(QEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    std::unique_ptr<Ui::TfrmTelaEditarMensagemBase> ui;
    // Set while a save waits to restart the send: a second save then does nothing.
    bool GClicouNoBotao = false;
    bool m_carregada = false;
    TEnvioDoCanal m_envio;
};

// Holds the editor while it is shown.
extern TfrmTelaEditarMensagemBase* frmTelaEditarMensagemBase;
