#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Small pieces the settings dialog and its pages and dialogs share.
namespace settings_ui {

// English unless the language is -1 (unset) or 0.
bool IsEnglish();
QString ByLanguage(const char* english, const char* chinese);
// English only for the language 1 (the account dialogs' error boxes).
bool IsEnglishStrict();
// The look of the account dialogs' fields and save buttons.
extern const char kFormStyle[];
// A label or a flat, pointing-hand push button with an object name for the
// pages' style sheets.
QLabel* NamedLabel(const char* name, QWidget* parent);
QPushButton* FlatButton(const char* name, QWidget* parent);
// The two columns of a settings page: the avatar column of 160 px on the
// left, the page's rows on the right; both columns without margins, the
// right one with 16 px between its rows.
struct PageColumns {
  QFrame* left;
  QVBoxLayout* leftColumn;
  QFrame* right;
  QVBoxLayout* rightColumn;
};
PageColumns TwoColumnPage(QWidget* page);
// The thin grey line between two groups of a page's rows.
QFrame* DividerLine(QWidget* parent);
// Moves a parentless dialog to the middle of the primary screen.
void CentreOnScreen(QWidget* window);
// The 420 x 220 box with a bold title, the text and only the confirm button;
// returns its result.
int ShowBox(const QString& title, const QString& text);
// The avatar in a round label of the given diameter: the default picture for
// an empty address, a failed download or bytes that are not a picture.
void ShowAvatar(QLabel* label, const QString& url, const QString& objectName, int diameter);

}  // namespace settings_ui
