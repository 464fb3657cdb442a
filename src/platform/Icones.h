#pragma once
#include <QIcon>
#include <QImage>

// The program's pictures, drawn here so that no image file has to ship.
namespace Icones {
QIcon Cobranca();          // collection
QIcon PainelDeMensagens(); // message panel
QIcon BancoDesvinculado(); // database not linked
QIcon BancoVinculado();    // database linked
QIcon Inicio();            // home
QIcon Whatsapp();
QIcon Email();
QIcon SelecionarArquivo();
// The green round check mark of a linked WhatsApp account.
QImage Conectado();
// The home screen's branding picture, 1600 x 900.
QImage Marca();
} // namespace Icones
