#pragma once
#include <QString>

// A text as the engine compares it with another: the blanks at its end do not
// count.
QString SemBrancosNoFim(const QString& ATexto);
