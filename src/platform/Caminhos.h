#pragma once
#include <QString>

// Files the system reads or writes beside its executable are named relative
// to this folder. Tests point it at a folder of their own.
QString PastaDoExecutavel();
void DefinirPastaDoExecutavel(const QString& APasta);
QString CaminhoNaPastaDoExecutavel(const QString& ANome);
