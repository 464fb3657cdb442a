#pragma once
#include <QString>

// AES-256-CBC over the text's UTF-8 bytes. The key is derived from the pass
// phrase, once while the same pass phrase comes; a random IV is stored in
// front of the cipher text, and the whole is carried as one line of Base64.
// An empty text stays empty.
QString CifrarTexto(const QString& ATexto, const QString& AFraseSenha);
// Fails with TErro when the text is not cipher text of this pass phrase.
QString DecifrarTexto(const QString& ATextoCifrado, const QString& AFraseSenha);
