/*
 * Gives the compiled-in version, all zeros when none was defined, and opens web addresses.
 */
#include "platform/Sistema.h"

#include <QDesktopServices>
#include <QUrl>

QString VersaoDoPrograma()
{
#ifdef MOLVARIN_VERSAO
    return QStringLiteral(MOLVARIN_VERSAO);
#else
    return QStringLiteral("0.0.0.0");
#endif
}

void AbrirPaginaWeb(const QString& AEndereco)
{
    QDesktopServices::openUrl(QUrl(AEndereco));
}
