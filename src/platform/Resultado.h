#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The rows of one SELECT, held as values: every column as text (NULL as an
// empty text), looked up by name without regard to case. It stays valid
// whatever other statements run afterwards.
class TResultado {
public:
    TResultado() = default;
    TResultado(QStringList AColunas, QList<QStringList> ALinhas);

    bool Eof() const { return m_atual >= m_linhas.size(); }
    bool IsEmpty() const { return m_linhas.isEmpty(); }
    int RecordCount() const { return int(m_linhas.size()); }
    void First() { m_atual = 0; }
    void Next()
    {
        if (!Eof())
            ++m_atual;
    }

    // Text of a column of the current row; empty at the end. A column that
    // the result does not have is an error.
    QString FieldByName(const QString& ANome) const;
    bool TemCampo(const QString& ANome) const { return Indice(ANome) >= 0; }
    // Position of a column in each row; a column the result does not have
    // is an error.
    int Coluna(const QString& ANome) const;

    const QStringList& Colunas() const { return m_colunas; }
    const QList<QStringList>& Linhas() const { return m_linhas; }

private:
    int Indice(const QString& ANome) const;

    QStringList m_colunas;
    QList<QStringList> m_linhas;
    qsizetype m_atual = 0;
};
