/*
 * Passes folder URLs to a replaceable function kept in one static object, or to QDesktopServices
 * while that is empty.
 */
#include "platform/FolderOpener.h"

#include <QDesktopServices>

namespace {
FolderOpener& Opener() {
  static FolderOpener opener;
  return opener;
}
}  // namespace

void SetFolderOpener(FolderOpener opener) { Opener() = std::move(opener); }

bool OpenFolderUrl(const QUrl& url) { return Opener() ? Opener()(url) : QDesktopServices::openUrl(url); }
