#pragma once
#include "data/dmUtils.h"
#include "dispatch/LacoDeEnvio.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <functional>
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

// The ids of the rows of one status class, rebuilt by every reload. An id may
// stand in it more than once; look-ups stay fast on long queues.
class TListaDeCores {
public:
    void Add(const QString& AId);
    bool Contains(const QString& AId) const;
    // Empties the list, keeping room for as many ids as it held: the next
    // reload brings about as many.
    void Clear();
    const QStringList& Itens() const { return m_itens; }

    // The number an id stands for when it is written as the database writes
    // whole numbers; ids that are, as the queues' are, go by number.
    static std::optional<qint64> Numero(const QString& AId);

private:
    QStringList m_itens;
    QSet<qint64> m_numeros;
    QSet<QString> m_outros;
};

// The tables a panel's messages come from.
struct TTabelasDoCanal {
    QString Fila;
    QString MensagemBase;
    QString MensagemBasePromissoria;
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

    // "Deletar Mensagem" and "Excluir Marcados": the checked rows of the
    // current tab leave the queue. A pending row becomes "Deletado"; a
    // processed one gets "Deletado" appended, once, and is shown no more.
    // A running send stops and starts again one second later.
    void BotaoDeletarMensagensClick();
    void ExcluirMarcados1Click();
    // "Vizualizar Cobrança": the collection message of each selected or
    // checked pending row, as it would be sent.
    void BotaoVizualizarCobrancaClick();
    // Check or uncheck every row of the current tab.
    void MarcarTodos1Click();
    void DesmarcarTodos1Click();
    // A view that takes the focus gets a focused, selected row.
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
    // destination view. With ADividirPorTelefone, a row with several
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
    const TComponentes& Componentes() const { return m_c; }

    // Reads the panel's queue, handing its rows over a batch at a time in the
    // statement's order (highest id first), with the steps of the second
    // argument before the first batch and after the last.
    using TLeitura = std::function<void(const TdtmUtils::TLoteDaFila&, const TdtmUtils::TEtapasDaLeitura&)>;
    // The reload.
    void Recarregar(const TLeitura& ALer, const QList<TRegraDeStatus>& ARegras, const QString& AFormatoDeUmEnvio);
    // The texts of the item one row adds to a view; AIndiceTelefone picks the
    // phone (1, 2); AColorida tells whether the row's id is in a colour list.
    virtual QStringList AdicionarItemNaLista(const TQueryBase& ALinha, int AIndiceTelefone, bool AColorida) = 0;
    // The colour lists whose colour a view's rows take, in the order tested.
    virtual QList<const TListaDeCores*> OrdemDasCores(const QTreeWidget* AVista) const = 0;
    // The hint of an icon by its image index (-1: a row still pending).
    virtual QString TextoDaDica(int AIndiceDaImagem) const = 0;
    // The pending seconds of the whole queue, 0 when none.
    virtual int GetTempoProgressBar() = 0;

    QTreeWidget* GetListaDaAbaAtual() const;
    // The pending view's item for a queue row, or none.
    QTreeWidgetItem* ItemPendente(const QString& AId) const;
    // The first pending row that no colour list holds: the next to be sent.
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
    class TRecarga;
    QTreeWidget* VistaDe(TVista AVista) const;
    void AtualizarContador(const QString& AFormatoDeUmEnvio);
    void MostrarDica(QTreeWidget* AVista, const QPoint& APosicao);
    void MarcarTodos(Qt::CheckState AEstado);
    // True when a colour list holds the id: the row was processed.
    bool Processada(const QString& AId) const;
    // The box after a delete; ANaoDeletadas: rows the send had taken first.
    static QString TextoDaExclusao(bool AAlgumaDeletada, const QStringList& ANaoDeletadas);

    TComponentes m_c;
    const TTabelasDoCanal m_tabelas;
    std::atomic<bool>& m_enviando;
    TLacoDeEnvio* m_laco = nullptr;
    // The margins of the form as designed.
    int m_margemAbaixoDasAbas = 0;
    int m_margemDireitaDaBarra = 0;
};
