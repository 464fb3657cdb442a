/*
 * Home screen widget: it shows the branding picture, and a right click, which arrives as a custom
 * context menu request, opens a one-item menu that shows the program version.
 */
#include "app/TelaInicial.h"
#include "ui_TelaInicial.h"

#include "platform/Dialogos.h"
#include "platform/Icones.h"
#include "platform/Sistema.h"

#include <QMenu>
#include <QPixmap>

TfrmTelaInicial* frmTelaInicial = nullptr;

TfrmTelaInicial::TfrmTelaInicial(QWidget* AParent) : QWidget(AParent), ui(std::make_unique<Ui::TfrmTelaInicial>())
{
    ui->setupUi(this);
    ui->Image1->setPixmap(QPixmap::fromImage(Icones::Marca()));
    connect(this, &QWidget::customContextMenuRequested, this, &TfrmTelaInicial::MostrarMenu);
}

TfrmTelaInicial::~TfrmTelaInicial()
{
    // Cleared only when it names this instance, so destroying another instance leaves it alone.
    if (frmTelaInicial == this)
        frmTelaInicial = nullptr;
}

void TfrmTelaInicial::MostrarMenu(const QPoint& APosicao)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Versão"), this, [] { Dialogos().Mensagem(VersaoDoPrograma()); });
    menu.exec(mapToGlobal(APosicao));
}
