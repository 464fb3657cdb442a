#pragma once
#include <QString>

// An INI file read and written one key at a time: "[Section]" then exact
// "key=value" lines, values kept verbatim. Section and key names ignore case.
// A missing file reads as empty; the first write creates it.
class TArquivoIni {
public:
    explicit TArquivoIni(QString ACaminho) : m_caminho(std::move(ACaminho)) {}

    QString ReadString(const QString& ASecao, const QString& AChave, const QString& APadrao) const;
    // Fails with TErro when the file cannot be written.
    void WriteString(const QString& ASecao, const QString& AChave, const QString& AValor) const;

private:
    QString m_caminho;
};
