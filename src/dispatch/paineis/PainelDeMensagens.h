#pragma once
#include "data/dmUtils.h"
#include "dispatch/envio/LacoDeEnvio.h"
#include "dispatch/paineis/LeituraDaFila.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The ids of the messages of one status class, as the reloads keep them. An
// id may stand in it more than once (a message shown once per phone).
class TListaDeCores {
public:
    void Add(qint64 AId, int AVezes = 1);
    void Remover(qint64 AId, int AVezes);
    // Whether it holds the id AId, written as the database writes whole
    // numbers (as a view's captions are).
    bool Contains(const QString& AId) const;
    bool Contains(qint64 AId) const { return m_vezes.contains(AId); }
    void Clear() { m_vezes.clear(); }
    // The ids in the order a reload adds them: highest first, each as many
    // times as it stands in the list.
    QStringList Itens() const;

    // The number an id stands for when it is written as the database writes
    // whole numbers; none for any other text.
    static std::optional<qint64> Numero(const QString& AId);

private:
    QHash<qint64, int> m_vezes;
};

// The tables a panel's messages come from, and its send channel.
struct TTabelasDoCanal {
    QString Fila;
    QString MensagemBase;
    QString MensagemBasePromissoria;
    TCanalDeEnvio Canal;
};

// What both message panels share: the four status views and their colour
// lists, the reload that sorts the queue into them, the colours, icons and
// hints of the rows, the send counter, the progress bar, what the panel's
// send loop shows (IPainelDoLaco) and the operator's actions on the rows
// (delete, preview, marking, closing). Each panel says how its rows are read
// and which status goes where, and owns its channel's loop.
class TPainelDeMensagens : public QWidget, public IPainelDoLaco {
    Q_OBJECT
public:
    // AEnviando: the channel's sending flag; ATabelas: its queue and
    // base-message tables.
    TPainelDeMensagens(std::atomic<bool>& AEnviando, const TTabelasDoCanal& ATabelas, QWidget* AParent = nullptr);
    ~TPainelDeMensagens() override;

    // "Deletar Mensagem" and "Excluir Marcados": the messages ticked in the
    // current tab leave the queue, in a few statements however many. A
    // pending one becomes "Deletado"; a processed one gets "Deletado"
    // appended, once, and is shown no more. While another computer (or
    // another copy of the program) sends this channel, pending ones are
    // not deleted, and nothing is. A running send stops and starts again
    // one second later.
    void BotaoDeletarMensagensClick();
    void ExcluirMarcados1Click();
    // "Vizualizar Cobrança": the collection message of each selected or
    // checked pending row, as it would be sent.
    void BotaoVizualizarCobrancaClick();
    // Check or uncheck every row of the current tab.
    void MarcarTodos1Click();
    void DesmarcarTodos1Click();
    // A view the operator moves into gets a focused, selected row.
    void ListaMensagensEnter(QTreeWidget* ALista);

    // "Paralizar o Envio": the task stops at its next check.
    void BotaoCancelarEnvioClick();
    // The restart one second after a stop (a delete or a base-message save).
    void EsperarTimer();
    QTimer* Esperar = nullptr;

    QMenu* Options = nullptr;
    QAction* MarcarTodos1 = nullptr;
    QAction* DesmarcarTodos1 = nullptr;
    QAction* ExcluirMarcados1 = nullptr;

    // The panel's send tasks still running (0 or 1, briefly 2 while a
    // restart waits for the stopped task).
    int TarefasAtivas() const { return Laco().TarefasAtivas(); }

    // The send's reload after each message reads what changed on a task of
    // its own and shows it once read; this waits for such a reload under
    // way and shows it. Raises what it failed with.
    void ConcluirRecarga() const;
    // The same, with what it failed with shown in the standard error box.
    void AguardarRecarga() const;

    // The program is ending: the send stops at its next check and no start
    // or restart follows (TLacoDeEnvio::PararAoEncerrar).
    void PararAoEncerrar() { Laco().PararAoEncerrar(); }

    // True when some item of the view has AValorParaVerificar as caption.
    static bool MeuContains(const QTreeWidget* AListaItens, const QString& AValorParaVerificar);

    // The image index a row was given (-1: none).
    static int IndiceDaImagem(const QTreeWidgetItem* AItem);

    // Sizes the bar to the pending seconds of the queue; leaves it as it is
    // when nothing is pending.
    void UpdateTamanhoProgressBar() override;
    // Advances the bar by one.
    void IncrementProgressBar() override;

    // "Personalizar Mensagem": pops the base-message menu up at the button's
    // top-left corner, raised by 30 pixels.
    void BotaoPersonalizarMensagemBaseClick();
    // The base-message menu; each panel makes it with its channel's texts.
    QMenu* OptionsMensagemBase = nullptr;

    TListaDeCores GPintarDeVermelho;
    TListaDeCores GPintarDeVerde;
    TListaDeCores GPintarDeAzul;
    TListaDeCores GPintarDeLaranja;
    TListaDeCores GPintarDePreto;

    // A send was started and not yet stopped.
    std::atomic<bool> GClicouNoBotao{false};
    // Sends since the panel was created, counted on the send task.
    std::atomic<int> GMensagensEnviadas{0};

protected:
    enum class TVista { Pendentes, Finalizadas, ComFalha, Excluidas };

    // One line of a panel's sorting table: a row with this status, unless
    // the guard view already shows its id, gets the colour and goes to the
    // destination view. With DividirPorTelefone, a row with several
    // recipients is shown once per phone by that phone's own status.
    struct TRegraDeStatus {
        QString Enviado;
        TVista Guarda;
        TListaDeCores TPainelDeMensagens::*Cor;
        TVista Destino;
        bool DividirPorTelefone;
    };

    // The panel's send loop, which each panel owns and hands over once it
    // is made. Each panel's destructor calls its EncerrarEnvio first, so no
    // task outlives what it uses.
    void LigarLaco(TLacoDeEnvio& ALaco) { m_laco = &ALaco; }
    TLacoDeEnvio& Laco() { return *m_laco; }
    const TLacoDeEnvio& Laco() const { return *m_laco; }

    // The panel's own start, as its button does it.
    virtual void IniciarEnvioDoPainel() = 0;

    // What the loop shows, on the main thread.
    void MostrarEmEnvio(bool AEmEnvio) override;
    void CancelarReinicio() override;
    void MostrarTempoTotal(int ASegundos) override;
    void MostrarTempoDaLinha(const QString& AId, int ASegundos) override;
    void MostrarFimDaFila() override;

    // The greeting names the preview fills a row's message with, one box each.
    virtual QStringList NomesDaPrevia(const QString& ACodcli, const QString& ANomcli) const = 0;

    struct TComponentes {
        QTabWidget* Abas = nullptr;
        QTreeWidget* Pendentes = nullptr;
        QTreeWidget* Finalizadas = nullptr;
        QTreeWidget* ComFalha = nullptr;
        QTreeWidget* Excluidas = nullptr;
        QLabel* TextEnviosPendentes = nullptr;
        QProgressBar* ProgressBar = nullptr;
        QLabel* TempoTotal = nullptr;
        QLabel* LabelMensagensPendentes = nullptr;
        QLabel* Imagem = nullptr;
        QAbstractButton* BotaoDeletarMensagens = nullptr;
        QAbstractButton* BotaoVizualizarCobranca = nullptr;
        QAbstractButton* BotaoIniciarEnvio = nullptr;
        QAbstractButton* BotaoCancelarEnvio = nullptr;
        QAbstractButton* BotaoPersonalizarMensagemBase = nullptr;
    };
    // Called by the panel once its form is set up.
    void LigarComponentes(const TComponentes& AComponentes);

    // How the panel reads its queue (AConsulta, through ALer), sorts its
    // messages (ARegras) and words the counter for one message; called once
    // its form is set up.
    void ConfigurarFila(const TConsultaDaFila& AConsulta, const TLeituraDaFila::TLeitor& ALer,
                        const QList<TRegraDeStatus>& ARegras, const QString& AFormatoDeUmEnvio);
    // The reload: the views, colour lists and counter brought up to date with
    // the queue, reading only what changed since the last reload (the whole
    // queue the first time, and after a reload that failed).
    void Recarregar();
    // The send's reload after each message: see ConcluirRecarga.
    void AtualizarTela() override;
    // The texts of the item one row adds to a view; AIndiceTelefone picks the
    // phone (1, 2); AColorida tells whether the row's id is in a colour list.
    virtual QStringList AdicionarItemNaLista(const TQueryBase& ALinha, int AIndiceTelefone, bool AColorida) = 0;
    // The time text every pending row shows when the panel sets it rather
    // than the row (the e-mail panel's seconds); none otherwise.
    virtual QString TempoDosPendentes() const { return {}; }
    // The colour lists whose colour a view's rows take, in the order tested.
    virtual QList<const TListaDeCores*> OrdemDasCores(const QTreeWidget* AVista) const = 0;
    // The hint of an icon by its image index (-1: a row still pending).
    virtual QString TextoDaDica(int AIndiceDaImagem) const = 0;
    // The pending seconds of the whole queue, 0 when none.
    virtual int GetTempoProgressBar() = 0;

    QTreeWidget* GetListaDaAbaAtual() const;
    // The pending view's item for a queue row, or none.
    QTreeWidgetItem* ItemPendente(const QString& AId) const;
    // The first pending row that no colour list holds: the next to be sent,
    // once a reload under way is shown.
    QString PrimeiroPendente(const QList<const TListaDeCores*>& AListas) const;

    // The layout that follows the panel's size, with H the height the tabs
    // take; returns H. The margins around the tabs and the bar are those of
    // the form as designed. Each panel places its own extras after it.
    int DisporComponentes(int ADistanciaDoPersonalizar);

    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
    // The panel's close: freed only when no send runs and no send task is
    // still ending; otherwise only hidden.
    void closeEvent(QCloseEvent* AEvento) override;
    void FormClose(QCloseEvent* AEvento);

    static QString TextoDoTempo(int ASegundos);

private:
    class TFilaNasVistas;
    class TRecarga;
    QTreeWidget* VistaDe(TVista AVista) const;
    void AtualizarContador();
    void MostrarDica(QTreeWidget* AVista, const QPoint& APosicao);
    void MarcarTodos(Qt::CheckState AEstado);
    // The pending messages APendentes and the processed ones AProcessadas
    // leave the queue; ADeletadas: the pending ones that did. False, once
    // the operator was told, when another computer sends this channel and
    // so nothing was deleted.
    bool Deletar(const QList<qint64>& APendentes, const QList<qint64>& AProcessadas, QList<qint64>& ADeletadas);
    // The box after a delete; ANaoDeletadas: rows the send had taken first.
    static QString TextoDaExclusao(bool AAlgumaDeletada, const QList<qint64>& ANaoDeletadas);

    TComponentes m_c;
    const TTabelasDoCanal m_tabelas;
    std::atomic<bool>& m_enviando;
    TLacoDeEnvio* m_laco = nullptr;
    QList<TRegraDeStatus> m_regras;
    QString m_formatoDeUmEnvio;
    std::unique_ptr<TRecarga> m_recarga;
    // The margins of the form as designed.
    int m_margemAbaixoDasAbas = 0;
    int m_margemDireitaDaBarra = 0;
};
