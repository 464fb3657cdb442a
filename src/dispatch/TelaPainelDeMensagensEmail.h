#pragma once
#include "dispatch/PainelDeMensagens.h"

#include <atomic>
#include <memory>

namespace Ui { class TfrmTelaPainelDeMensagensEmail; }

// The e-mail loop runs while this is set.
extern std::atomic<bool> GEnviandoEmail;

// The e-mail message panel: the queue mensagens_email sorted by status into
// four tabs.
class TfrmTelaPainelDeMensagensEmail : public TPainelDeMensagens {
    Q_OBJECT
public:
    explicit TfrmTelaPainelDeMensagensEmail(QWidget* parent = nullptr);
    ~TfrmTelaPainelDeMensagensEmail() override;

    // Reloads the four views, the colour lists and the counter. A seconds
    // field that is not a whole number stops it at the first pending row.
    void UpdateTelaMensagensEmail();
    void FormResize();

    std::unique_ptr<Ui::TfrmTelaPainelDeMensagensEmail> ui;

protected:
    QTreeWidgetItem* AdicionarItemNaLista(const TQueryBase& ALinha, int AIndiceTelefone) override;
    QList<const TListaDeCores*> OrdemDasCores(const QTreeWidget* AVista) const override;
    QString TextoDaDica(int AIndiceDaImagem) const override;
    // Pending e-mails times the seconds per e-mail.
    int GetTempoProgressBar() override;
    void resizeEvent(QResizeEvent* AEvento) override;
};

// Null while the panel is not open.
extern TfrmTelaPainelDeMensagensEmail* frmTelaPainelDeMensagensEmail;
