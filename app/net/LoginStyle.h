#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

// Texts and looks the sign-in pages share.
namespace LoginStyle {

// A borderless button showing ":/images/<stem>_normal.svg", "_hover" and
// "_press" by state.
QString ImageButton(const QString& stem);

// English unless the language setting is unset or Chinese.
bool IsEnglish();
QString Text(const char* english, const char* chinese);

// The pages' notice: "warning" / "警告", bold, one button, 420 x 220, modal.
void ShowWarning(const QString& content);

// The reset pages' white card ("frame", corners 12),
// centred on the page, which gets the reset pages' looks; returns the
// card's column.
QVBoxLayout* MakeCard(QWidget* page, int maxWidth = 16777215);
// Looks of the reset pages, by object name.
QString ResetPageStyle();

}  // namespace LoginStyle
