#pragma once
#include <QString>

// An INI file read and written one key at a time: "[Section]" then exact
// "key=value" lines, values kept verbatim. Section and key names ignore case.
// A missing file reads as empty; the first write creates it.
class TArquivoIni {
public:
    explicit TArquivoIni(QString caminho) : m_caminho(std::move(caminho)) {}

    QString ReadString(const QString& secao, const QString& chave, const QString& padrao) const;
    // Fails with TErro when the file cannot be written.
    void WriteString(const QString& secao, const QString& chave, const QString& valor) const;

private:
    QString m_caminho;
};
