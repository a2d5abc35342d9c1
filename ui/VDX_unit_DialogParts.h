#pragma once
// Small pieces the dialogs share: the accessible form of a caption, a plain
// dialog button, the settings' colour values in the desktop's palette, and
// splitter positions kept as shares in thousandths.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <cstdint>

class QPushButton;
class QSplitter;

namespace vdx {

struct TFontData;

// A caption as a screen reader should say it: without its mnemonic "&"
// and with blanks collapsed.
QString PlainCaption(QString caption);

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

} // namespace vdx
