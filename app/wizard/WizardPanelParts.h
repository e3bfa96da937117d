#pragma once

#include <QString>

class PlainTextEdit;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// What the preparation-step side panels share: the dark frame, section
// titles, separating lines and fixed-height descriptions.

// The English text when the language setting is neither unset nor Chinese,
// else the Chinese one; read when the text is set.
QString PanelText(const char* english, const char* chinese);
// The height of a box whose text length differs between the languages.
int PanelHeight(int english, int chinese);

// The rounded dark frame of a side panel, 220 px wide; `corners` picks the
// rounded corners' style ("border-radius:10px;" or the left-hand pair).
QFrame* PanelFrame(const QString& objectName, const QString& corners, QWidget* parent);
// A vertical layout with its object name, spacing and equal margins.
QVBoxLayout* PanelLayout(QWidget* owner, const QString& objectName, int spacing, int margins);
// A label styled by its own object name: pixel size and colour.
QLabel* PanelLabel(const QString& objectName, int pixelSize, const QString& color, QWidget* parent);
// The numbering panels' body: `panel` 220 x 60, filled by a frame with all
// corners rounded, whose column (12 px apart, 20 px margins) starts with the
// white 15 px title.
struct TitledPanel {
  QFrame* frame;
  QVBoxLayout* layout;
  QLabel* title;
};
TitledPanel RoundedTitledPanel(QWidget* panel);
// A 1 px sunken horizontal line between sections.
QFrame* PanelLine(const QString& objectName, QWidget* parent);
// A non-interactive description of fixed height: the given one, or the
// text's own height at the panel's text width when that is more (fonts
// differ between machines, and a cut line is lost to the user).
PlainTextEdit* PanelDescription(const QString& text, int height, QWidget* parent);
void SetPanelDescription(PlainTextEdit* box, const QString& text, int height);
// The panel at its content's size, measured with its style sheets' fonts.
void FitPanel(QWidget* panel);
// A push button's text size, 13 px or less, so that its text fits the
// panel's width.
void FitPanelButtonText(QPushButton* button);
// A plain raised frame holding one section.
QFrame* PanelSection(const QString& objectName, QWidget* parent);
// A label at least 180 x 180 px that paints the resource picture as its
// background.
QLabel* PanelPicture(const QString& objectName, const QString& resource, QWidget* parent);

// Colours of the panel family.
inline constexpr const char* kPanelWhite = "#FFFFFF";
inline constexpr const char* kPanelLabelGrey = "rgba(255, 255, 255, 222)";
inline constexpr const char* kPanelHintGrey = "rgba(255, 255, 255, 130)";
inline constexpr const char* kPanelLeftCorners = "border-top-left-radius:10px;border-bottom-left-radius:10px;";
