#include "platform/Sistema.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The system's named mutex: the first copy creates it owned, a later one gets a
// handle to the same object, which lives while any process keeps a handle and
// goes with the last one, however that process ends.

struct TMutexNomeado::TImpl {
    HANDLE mutex = nullptr;
};

TMutexNomeado::TMutexNomeado(const QString& ANome) : d(std::make_unique<TImpl>())
{
    d->mutex = ::CreateMutexW(nullptr, TRUE, qUtf16Printable(ANome));
}

TMutexNomeado::~TMutexNomeado()
{
    if (d->mutex)
        ::CloseHandle(d->mutex);
}

bool TMutexNomeado::EmUso(const QString& ANome)
{
    const HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, qUtf16Printable(ANome));
    if (!mutex)
        return false;
    ::CloseHandle(mutex);
    return true;
}
