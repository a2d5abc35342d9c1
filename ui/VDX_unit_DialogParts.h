#pragma once
// Small pieces the dialogs share: the accessible form of a caption, a plain
// dialog button, the combo boxes that offer a history, the settings'
// colours and fonts in the desktop's terms, splitter positions kept as
// shares in thousandths, paths fitted into a label, grouped numbers, the
// owner's command icon and the warning picture.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "persistence/VDX_unit_Placement.h"

class QComboBox;
class QGridLayout;
class QIcon;
class QLabel;
class QPainter;
class QPushButton;
class QSplitter;
class QStyleOptionViewItem;
class QWidget;

namespace vdx {

class THistory;
class TSettings;
struct TFontData;
struct TStartupGlobals;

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

// An editable combo box named name whose drop-down shows up to visibleLines
// entries. Enter presses the dialog's default button instead of adding the
// text to the list.
QComboBox* MakeHistoryCombo(const char* name, const QString& accessibleName, int visibleLines);

// Fills combo with history, newest first, its drop-down as wide as the
// widest entry; text becomes the edit text, and the first entry equal to it
// (exactly, or without letter case for masks and find texts) is selected.
// Emits no signals.
void FillHistoryCombo(QComboBox* combo, const THistory& history, std::u16string_view text,
                      bool exactCompare);

// A colour of the settings: a system colour as the palette's colour (the
// selection pair of a focused list, the inactive pair of an unfocused one),
// anything else as 0x00BBGGRR.
QColor SettingsColor(std::int32_t value, const QPalette& palette);

// Sizes the two panes of splitter so that the first takes thousandths of
// its length (a damaged value is held to 0..1000; the panes' minimum sizes
// still win). Nothing while the splitter has no length yet.
void ApplySplitterShare(QSplitter* splitter, int thousandths);
// The first pane's share of the splitter's length in thousandths; -1 while
// the splitter has no length.
int SplitterShare(const QSplitter* splitter);

// The placement of one of the windows that keep a record: restored before
// the window is shown, stored when it closes. The window's owner belongs to
// the main window, whose monitor the rules follow.
void RestoreDialogPlacement(QWidget* window, TSettings& settings, TPlacementWindow which);
void StoreDialogPlacement(const QWidget* window, TSettings& settings, TPlacementWindow which);

// A font of the settings as a QFont: the application's font where it names
// no family or size; only the four style bits count. Its colour is no part
// of a QFont and stays with the caller.
QFont FontOfData(const TFontData& data);
// The settings' form of font, with color as its colour.
TFontData FontDataOf(const QFont& font, std::int32_t color);

// The colours of an entry of a list (or a row of a grid) the window draws
// itself: the settings' selection colours for the selected entry of a
// focused view, the inactive selection colours for that of an unfocused one,
// the view's own colours for the others.
struct TEntryColors {
    QColor back;
    QColor text;
};

// Starts drawing an entry: saves the painter, fills the entry's background
// in its colours and sets the pen and the font for its text.
TEntryColors BeginEntry(QPainter* painter, const QStyleOptionViewItem& option, const QWidget* view,
                        const TStartupGlobals& globals);
// Ends it: the focus frame on the current entry of a focused view (where
// the view draws one), and the painter restored.
void EndEntry(QPainter* painter, const QStyleOptionViewItem& option, const TEntryColors& colors,
              const QWidget* view, bool focusFrame = true);

// "1,234,567": a count or byte total with the thousands separators.
QString GroupedNumber(std::uint64_t value);

// The icon of the action named name in owner's window (the main window's
// command a dialog stands for); none without an owner or such an action.
QIcon OwnerActionIcon(const QWidget* owner, const char* name);

// A label holding the style's warning picture at message-box size.
QLabel* MakeWarningPicture(const QWidget* window);

// A double click into the combo box's text opens its drop-down.
void OpenDropDownOnDoubleClick(QComboBox* combo);

// Shows format with its "%1" filled by path, the path shortened (whole
// folder names giving way to "...") so that the whole line fits width
// pixels in the label's font; the full line becomes the hint when the path
// had to be shortened. path is shown as text, never as markup.
void SetFittedPath(QLabel* label, const QString& format, const QString& path, int width);

} // namespace vdx
