#pragma once
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfrmTelaCredenciasDoBancoDeDados;
}
struct DadosArqIni;

// The operator's choice of database: connection type, server, port, path,
// user and password, kept encrypted in "CONFIG.ini".
class TfrmTelaCredenciasDoBancoDeDados : public QDialog {
    Q_OBJECT
public:
    // aoSalvar runs once the file has been written, with the new database
    // path, so that the main window can show its database button as linked.
    explicit TfrmTelaCredenciasDoBancoDeDados(std::function<void(const QString&)> AAoSalvar,
                                              QWidget* AParent = nullptr);
    ~TfrmTelaCredenciasDoBancoDeDados() override;

    // The six values as the dialog shows them.
    DadosArqIni Dados() const;

    void FormShow();
    void TipoDeConexaoChange();
    void BotaoSelecionarBancoDeDadosClick();
    void BotaoSalvarClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    std::unique_ptr<Ui::TfrmTelaCredenciasDoBancoDeDados> ui;
    std::function<void(const QString&)> m_aoSalvar;
};

extern TfrmTelaCredenciasDoBancoDeDados* frmTelaCredenciasDoBancoDeDados;
