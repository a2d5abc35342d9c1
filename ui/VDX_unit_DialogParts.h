#pragma once
// Small pieces the dialogs share: the accessible form of a caption, a plain
// dialog button, the settings' colours and fonts in the desktop's terms,
// splitter positions kept as shares in thousandths, the combo boxes that
// offer a history, and paths fitted into a label.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <cstdint>
#include <string>

class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;
class QPushButton;
class QSplitter;

namespace vdx {

class THistory;
struct TFontData;

// A caption as a screen reader should say it: without its mnemonic "&"
// and with blanks collapsed.
QString PlainCaption(QString caption);

// A label named name that shows text as plain text, never as markup.
QLabel* MakePlainLabel(const QString& text, const char* name, QWidget* parent);

// A row of a figures grid: the caption in column 0 and an empty value label
// in column 1, which takes the caption (without "&" and its colon) as its
// accessible name. Returns the value label.
QLabel* AddCaptionRow(QGridLayout* grid, const QString& caption, const char* captionName,
                      const char* valueName, QWidget* parent);

// A push button named name, its accessible name the plain caption; not a
// default button unless the caller makes it one.
QPushButton* MakeDialogButton(const QString& caption, const char* name);

// A colour of the settings: a system colour as the palette's colour (the
// selection pair of a focused list, the inactive pair of an unfocused one),
// anything else as 0x00BBGGRR.
QColor SettingsColor(std::int32_t value, const QPalette& palette);

// A font of the settings: its name, size and style bits over fallback (an
// empty name or a size of 0 keeps fallback's). The colour is not a font's.
QFont SettingsFont(const TFontData& data, const QFont& fallback);

// Sizes the two panes of splitter so that the first takes thousandths of
// its length (a damaged value is held to 0..1000; the panes' minimum sizes
// still win). Nothing while the splitter has no length yet.
void ApplySplitterShare(QSplitter* splitter, int thousandths);
// The first pane's share of the splitter's length in thousandths; -1 while
// the splitter has no length.
int SplitterShare(const QSplitter* splitter);

// Fills an editable combo box with a history and shows text in it: the
// entry equal to text (exactly, or ignoring letter case when exactCompare is
// false) becomes the current item. The drop-down is made wide enough for the
// widest entry. Emits no signals.
void FillHistoryCombo(QComboBox* combo, const THistory& history, const std::u16string& text,
                      bool exactCompare);

// A double click into the combo box's text opens its drop-down.
void OpenDropDownOnDoubleClick(QComboBox* combo);

// Shows format with its "%1" filled by path, the path shortened (whole
// folder names giving way to "...") so that the whole line fits width
// pixels in the label's font; the full line becomes the hint when the path
// had to be shortened. path is shown as text, never as markup.
void SetFittedPath(QLabel* label, const QString& format, const QString& path, int width);

} // namespace vdx
