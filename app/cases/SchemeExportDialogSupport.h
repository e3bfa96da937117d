#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class QMouseEvent;
class QWidget;

namespace scheme_export {

// How the export dialogs ask for a folder: (parent, title, start folder) to
// the chosen folder, empty when cancelled. Tests answer instead of the user.
using FolderChooser = std::function<QString(QWidget* parent, const QString& title, const QString& start)>;

// The system's folder chooser (folders only) unless a chooser is set.
QString ChooseFolder(QWidget* parent, const QString& title, const FolderChooser& chooser);

// "<font style='font-size:13px'>%1</font>" with the text escaped: folders and
// plan names are the user's own text, never markup.
QString FontTooltip(const QString& text);

// Dragging by the title strip: a press, move or release with a local y below
// `band` moves `window` by the cursor's displacement from `last`. The press
// and the move store the cursor; the release applies the last displacement.
void DragPress(QMouseEvent* event, int band, QPoint& last);
void DragMove(QWidget* window, QMouseEvent* event, int band, QPoint& last);
void DragRelease(QWidget* window, QMouseEvent* event, int band, const QPoint& last);

// Paints the window's style-sheet background and cuts it to a rectangle with
// corners of `radius` pixels.
void PaintRounded(QWidget* window, int radius);

}  // namespace scheme_export
