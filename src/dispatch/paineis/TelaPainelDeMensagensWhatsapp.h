#pragma once
#include "dispatch/envio/LacoDeEnvioWhatsapp.h"
#include "dispatch/paineis/PainelDeMensagens.h"

#include <QStringList>
#include <atomic>
#include <memory>

namespace Ui {
class TfrmTelaPainelDeMensagensWhatsapp;
}

// The WhatsApp loop runs while this is set.
extern std::atomic<bool> GEnviandoWhatsapp;

// The WhatsApp message panel: the queue mensagens_zap sorted by status into
// four tabs, and the start and stop of its send loop (TLacoDeEnvioWhatsapp).
class TfrmTelaPainelDeMensagensWhatsapp : public TPainelDeMensagens {
    Q_OBJECT
public:
    explicit TfrmTelaPainelDeMensagensWhatsapp(QWidget* AParent = nullptr);
    ~TfrmTelaPainelDeMensagensWhatsapp() override;

    // Reloads the four views, the colour lists and the counter.
    void updateTelaMensagensWhatsapp();
    // The statement a whole reload reads the queue with.
    static QString ConsultaDaFila();
    // The greeting names for phone 1 and phone 2, or none when the customer
    // is not found.
    QStringList GetNomesDosContatos(const QString& ACodcli) const;
    void FormResize();

    // "Iniciar o Envio": starts the send task, unless a send was started.
    void IniciarContadores();

    // A message has been processed since the panel was created.
    std::atomic<bool> GEnviouFirstMessage{false};

protected:
    QStringList AdicionarItemNaLista(const TQueryBase& ALinha, int AIndiceTelefone, bool AColorida) override;
    QList<const TListaDeCores*> OrdemDasCores(const QTreeWidget* AVista) const override;
    QString TextoDaDica(int AIndiceDaImagem) const override;
    int GetTempoProgressBar() override;
    void IniciarEnvioDoPainel() override { IniciarContadores(); }
    // The first pending row that none of the red, green, blue and orange
    // lists holds.
    QString ProximoDaFila() const override;
    // The layout, the bar, the reload.
    void PrepararEnvio() override;
    // One box per phone's greeting name.
    QStringList NomesDaPrevia(const QString& ACodcli, const QString& ANomcli) const override;
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    static const TConsultaDaFila& Consulta();

    std::unique_ptr<Ui::TfrmTelaPainelDeMensagensWhatsapp> ui;
    TLacoDeEnvioWhatsapp m_laco;
};

// Null while the panel is not open.
extern TfrmTelaPainelDeMensagensWhatsapp* frmTelaPainelDeMensagensWhatsapp;
