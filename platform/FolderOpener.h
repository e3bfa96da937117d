#pragma once

#include <QUrl>

#include <functional>

// Opens a folder in the system file browser (QDesktopServices by default).
// Tests record the URL instead; an empty function restores the default.
using FolderOpener = std::function<bool(const QUrl& url)>;
void SetFolderOpener(FolderOpener opener);
bool OpenFolderUrl(const QUrl& url);
