#pragma once
#include "dispatch/PainelDeMensagens.h"

#include <QStringList>
#include <atomic>
#include <memory>

namespace Ui { class TfrmTelaPainelDeMensagensWhatsapp; }

// The WhatsApp loop runs while this is set.
extern std::atomic<bool> GEnviandoWhatsapp;

// The WhatsApp message panel: the queue mensagens_zap sorted by status into
// four tabs.
class TfrmTelaPainelDeMensagensWhatsapp : public TPainelDeMensagens {
    Q_OBJECT
public:
    explicit TfrmTelaPainelDeMensagensWhatsapp(QWidget* parent = nullptr);
    ~TfrmTelaPainelDeMensagensWhatsapp() override;

    // Reloads the four views, the colour lists and the counter.
    void updateTelaMensagensWhatsapp();
    // The greeting names for phone 1 and phone 2, or none when the customer
    // is not found.
    QStringList GetNomesDosContatos(const QString& ACodcli) const;
    void FormResize();

    // A message has been processed since the panel was created.
    std::atomic<bool> GEnviouFirstMessage{false};

    std::unique_ptr<Ui::TfrmTelaPainelDeMensagensWhatsapp> ui;

protected:
    QTreeWidgetItem* AdicionarItemNaLista(const TQueryBase& ALinha, int AIndiceTelefone) override;
    QList<const TListaDeCores*> OrdemDasCores(const QTreeWidget* AVista) const override;
    QString TextoDaDica(int AIndiceDaImagem) const override;
    int GetTempoProgressBar() override;
    void resizeEvent(QResizeEvent* AEvento) override;
};

// Null while the panel is not open.
extern TfrmTelaPainelDeMensagensWhatsapp* frmTelaPainelDeMensagensWhatsapp;
