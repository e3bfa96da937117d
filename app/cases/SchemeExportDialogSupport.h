#pragma once

#include <QDialog>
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

// The style of the dialogs' cancel, confirm, minimise and close buttons, after
// each dialog's own style.
extern const char kDialogButtonsStyle[];

// Dragging by the title strip: a press, move or release with a local y below
// `band` moves `window` by the cursor's displacement from `last`. The press
// and the move store the cursor; the release applies the last displacement.
void DragPress(QMouseEvent* event, int band, QPoint& last);
void DragMove(QWidget* window, QMouseEvent* event, int band, QPoint& last);
void DragRelease(QWidget* window, QMouseEvent* event, int band, const QPoint& last);

// A frameless dialog that the user drags by its top 40 pixels.
class TitleDragDialog : public QDialog {
 public:
  using QDialog::QDialog;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  static constexpr int kTitleBand = 40;
  QPoint m_lastCursor;
};

}  // namespace scheme_export
