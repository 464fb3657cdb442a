/*
 * Tells the operator's own focus moves apart from window reactivation or a closing pop-up.
 */
#include "platform/Foco.h"

#include <QFocusEvent>

bool EntradaDoOperador(const QFocusEvent& AEvento)
{
    return AEvento.reason() != Qt::ActiveWindowFocusReason && AEvento.reason() != Qt::PopupFocusReason;
}
