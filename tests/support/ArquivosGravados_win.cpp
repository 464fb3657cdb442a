/*
 * Keeps one overlapped ReadDirectoryChangesW request always pending: the constructor issues the
 * first, and each Nomes call reads every completed batch and issues the next. Names of files added
 * or renamed into the folder gather across calls. The destructor cancels the pending request and
 * waits for it before closing the handles, since the system writes into eventos and pedido until
 * then.
 */
#include "support/ArquivosGravados.h"

#include <QDir>
#include <stdexcept>
#include <windows.h>

struct TArquivosGravados::TImpl {
    HANDLE pasta = INVALID_HANDLE_VALUE;
    OVERLAPPED pedido{};
    // What the system tells of each file, between two looks.
    alignas(DWORD) char eventos[16384];
    QStringList nomes;

    // Asks for what comes next; the system keeps count from the first ask
    // until the folder's handle is closed.
    bool Pedir()
    {
        // The event was created manual-reset, so it is cleared by hand before each new request.
        ResetEvent(pedido.hEvent);
        // FALSE watches the folder itself, not its subfolders; FILE_NOTIFY_CHANGE_FILE_NAME
        // reports files created, deleted and renamed.
        return ReadDirectoryChangesW(pasta, eventos, sizeof eventos, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, nullptr,
                                     &pedido, nullptr);
    }

    ~TImpl()
    {
        if (pasta != INVALID_HANDLE_VALUE) {
            DWORD lidos = 0;
            // Cancel, then wait (TRUE) for the request to end, so nothing is written into eventos
            // or pedido after they are freed.
            CancelIoEx(pasta, &pedido);
            GetOverlappedResult(pasta, &pedido, &lidos, TRUE);
            CloseHandle(pasta);
        }
        if (pedido.hEvent)
            CloseHandle(pedido.hEvent);
    }
};

TArquivosGravados::TArquivosGravados(const QString& APasta) : d(std::make_unique<TImpl>())
{
    d->pedido.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder, and FILE_FLAG_OVERLAPPED lets the
    // request run in the background. The share flags let others keep writing, renaming and
    // deleting there.
    d->pasta = CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(APasta).utf16()), FILE_LIST_DIRECTORY,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (!d->pedido.hEvent || d->pasta == INVALID_HANDLE_VALUE || !d->Pedir())
        throw std::runtime_error("the folder cannot be watched: " + APasta.toStdString());
}

TArquivosGravados::~TArquivosGravados() = default;

QStringList TArquivosGravados::Nomes()
{
    DWORD lidos = 0;
    // FALSE does not wait: the call fails while the request is still pending, which ends the loop.
    while (GetOverlappedResult(d->pasta, &d->pedido, &lidos, FALSE)) {
        // A request that completes with zero bytes means the buffer overflowed and changes were
        // lost.
        if (lidos == 0)
            throw std::runtime_error("the system lost count of the files made in the folder");
        for (const char* p = d->eventos;;) {
            const auto* evento = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(p);
            if (evento->Action == FILE_ACTION_ADDED || evento->Action == FILE_ACTION_RENAMED_NEW_NAME)
                d->nomes << QString::fromWCharArray(evento->FileName, int(evento->FileNameLength / sizeof(WCHAR)));
            // A NextEntryOffset of zero marks the last record of the batch.
            if (evento->NextEntryOffset == 0)
                break;
            p += evento->NextEntryOffset;
        }
        if (!d->Pedir())
            throw std::runtime_error("the folder can no longer be watched");
    }
    return d->nomes;
}
