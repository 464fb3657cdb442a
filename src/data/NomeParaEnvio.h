#pragma once
#include <QString>

// A name as it goes to the customer (the greeting, the boleto's payer): each
// run of control characters or line separators, which an ERP field may hold,
// becomes one blank, and invisible format characters go.
QString NomeParaEnvio(const QString& ANome);

// The same name as a file name that every system takes as it is: the
// characters Windows refuses in file names become "_", a device name such as
// "CON" takes a "_" after it, the name is kept short, and it neither starts
// nor ends with a blank or a dot. An empty result gives "boleto".
QString NomeDeArquivoParaEnvio(const QString& ANome);
