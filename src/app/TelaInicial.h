#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmTelaInicial;
}

// The home screen: the branding picture; a right click offers the version.
class TfrmTelaInicial : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTelaInicial(QWidget* AParent = nullptr);
    ~TfrmTelaInicial() override;

private:
    std::unique_ptr<Ui::TfrmTelaInicial> ui;

    void MostrarMenu(const QPoint& APosicao);
};

extern TfrmTelaInicial* frmTelaInicial;
