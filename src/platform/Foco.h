#pragma once

class QFocusEvent;

// Whether a control took the focus because the operator moved into it (Tab,
// Backtab, a click, a shortcut, the program's own move), rather than because
// its window came to the front again or a pop-up menu closed over it: only
// the first is entering it.
bool EntradaDoOperador(const QFocusEvent& AEvento);
