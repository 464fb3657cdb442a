#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TfrmTelaConexao;

// A fresh embedded database made from tests/fixtures, in a folder of its own
// that also serves as the executable's folder, and a connection container
// (the form variable frmTelaConexao) pointed at it.
class TBancoDeTeste {
public:
    TBancoDeTeste();
    ~TBancoDeTeste();

    QString Caminho() const { return m_caminho; }
    QString Pasta() const { return m_pasta.path(); }
    TfrmTelaConexao& Conexao() { return *m_conexao; }

    // Shortcuts for test set-up and checks.
    void Executar(const QString& ASql);
    QString Valor(const QString& ASql);
    // Makes every read of the WhatsApp account (numero_zap) fail with the
    // driver's error carrying AMotivo.
    void ContaIlegivel(const QString& AMotivo);

private:
    QTemporaryDir m_pasta;
    QString m_caminho;
    std::unique_ptr<TfrmTelaConexao> m_conexao;
};

// The typeable line the sample data keep for installment AParcela of
// document ANumero, from the database the test has open: it is computed when
// the fixture database is made, its due date being relative to that day.
QString LinhaDigitavelDaAmostra(const QString& ANumero, int AParcela = 1);

// The fixture database the tests copy: the one ctest made for the run
// (MOLVARIN_MODELO_DO_BANCO), or one made once per test program.
QString ModeloDoBancoDeTeste();
