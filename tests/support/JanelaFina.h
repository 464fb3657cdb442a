#pragma once

// Whether code outside a window reaches its generated widgets (`ui`). A window
// keeps them to itself: others go through what it declares, tests through the
// widgets' object names (FilhosDaJanela.h).
template <typename TJanela>
concept ExpoeSeusWidgets = requires(TJanela& AJanela)
{
    AJanela.ui;
};
