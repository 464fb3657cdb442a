#pragma once
#include "collection/TitulosDoPeriodo.h"

#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmTelaCobrancaParcialAVencer;
}
class QAction;
class QLineEdit;
class QMenu;
class QTreeWidgetItem;
class TBalaoDeDica;

// The collection screen: a due-date period, the open titles in it (one row
// per document number, with a check box) and "Fazer Cobrança", which queues
// one WhatsApp and one e-mail message per title of the ticked documents.
class TfrmTelaCobrancaParcialAVencer : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTelaCobrancaParcialAVencer(QWidget* AParent = nullptr);
    ~TfrmTelaCobrancaParcialAVencer() override;

    // True when the text is a date in the short date format.
    static bool DataValida(const QString& AData);
    // Both texts are dates and the start is not after the end.
    static bool PeriodoValido(const QString& AInicio, const QString& AFim);

    // Appends an unticked row for one title, its cells showing control
    // characters as blanks. Rows come only from here: the row keeps the
    // record it was listed with.
    void AdicionarLinha(const QueryDadosCliente& ADados);
    // What a row was listed with, whatever its cells show now.
    static QString CodCliListado(const QTreeWidgetItem* AItem);
    static QString DocumentoListado(const QTreeWidgetItem* AItem);
    // The document numbers the list was filled with.
    QSet<QString> DocumentosNaLista() const;

    // The period as the two date edits hold it.
    QString InicioDoPeriodo() const;
    QString FimDoPeriodo() const;
    // Puts the cursor in the period's start, where the operator begins.
    void FocarInicioDoPeriodo();

    // Event handlers.
    void Vencimento1KeyUp(int AKey);
    void Vencimento1Enter();
    void Vencimento2KeyUp(int AKey);
    void FindClientsKeyDown(int AKey);
    void BotaoAdicionarClientesClick();
    void BotaoAddAllClientsClick();
    void BotaoDeletarClientesClick();
    void BotaoFazerCobrancaClick();
    void CobrarClientesEnter();
    void CobrarClientesKeyDown(int AKey);
    void MarcarTodos1Click();
    void DesmarcarTodos1Click();
    void ExcluirTodos1Click();
    void ExcluirMarcados1Click();
    void FormKeyDown(int AKey);

    // Brings the home screen to the front; set by the main window.
    std::function<void()> MostrarInicio;

    QMenu* Options = nullptr;
    QAction* MarcarTodos1 = nullptr;
    QAction* DesmarcarTodos1 = nullptr;
    QAction* ExcluirTodos1 = nullptr;
    QAction* ExcluirMarcados1 = nullptr;
    TBalaoDeDica* PopupDataInvalida = nullptr;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    std::unique_ptr<Ui::TfrmTelaCobrancaParcialAVencer> ui;

    // Fills an empty date edit with today's date; true when it was empty.
    static bool PreencherSeVazia(QLineEdit* AEdit);
    static void PintarFonte(QLineEdit* AEdit, const QColor& ACor);
    static void ReescreverData(QLineEdit* AEdit);
    // Red text and the balloon when the edit does not hold a date; true when it does.
    bool JulgarData(QLineEdit* AEdit);
    // The end edit's judgement: empty counts as today and passes.
    bool JulgarVencimento2();
    // The period checks before a search; true when the search may open.
    bool PeriodoProntoParaBusca();
    // A cell of the list has its editor open.
    bool EditandoCelula() const;
    void AjustarColunas();
};

// The one instance, created by the main window.
extern TfrmTelaCobrancaParcialAVencer* frmTelaCobrancaParcialAVencer;
