#include "ui/VDX_unit_DialogParts.h"

#include <QPushButton>
#include <QSplitter>
#include <algorithm>
#include <cmath>

#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_QtText.h"

namespace vdx {

QString PlainCaption(QString caption) {
    return caption.remove(QLatin1Char('&')).simplified();
}

QPushButton* MakeDialogButton(const QString& caption, const char* name) {
    auto* button = new QPushButton(caption);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(PlainCaption(caption));
    button->setAutoDefault(false);
    return button;
}

QColor SettingsColor(std::int32_t value, const QPalette& palette) {
    if ((static_cast<std::uint32_t>(value) & 0xFF000000u) == 0)
        return QColor(value & 255, value >> 8 & 255, value >> 16 & 255);
    switch (value & 0xFFFF) {
    case kColorHighlight:
    case kColorActiveCaption:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case kColorHighlightText:
    case kColorCaptionText:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case kColorInactiveCaption:
        return palette.color(QPalette::Inactive, QPalette::Highlight);
    case kColorInactiveCaptionText:
        return palette.color(QPalette::Inactive, QPalette::HighlightedText);
    default:
        return palette.color(QPalette::Active, QPalette::Text);
    }
}

QFont SettingsFont(const TFontData& data, const QFont& fallback) {
    QFont font = fallback;
    if (!data.name.empty())
        font.setFamily(ToQString(data.name));
    if (data.size > 0)
        font.setPointSize(data.size);
    font.setBold((data.style & kFontBold) != 0);
    font.setItalic((data.style & kFontItalic) != 0);
    font.setUnderline((data.style & kFontUnderline) != 0);
    font.setStrikeOut((data.style & kFontStrikeOut) != 0);
    return font;
}

namespace {

int SplitterLength(const QSplitter* splitter) {
    return splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
}

} // namespace

void ApplySplitterShare(QSplitter* splitter, int thousandths) {
    const int total = SplitterLength(splitter);
    if (total <= 0 || splitter->count() != 2)
        return;
    const int share = std::clamp(thousandths, 0, 1000);
    const int first = static_cast<int>(std::lround(total * static_cast<double>(share) / 1000.0));
    const int second = std::max(0, total - first - splitter->handleWidth());
    splitter->setSizes({first, second});
}

int SplitterShare(const QSplitter* splitter) {
    const int total = SplitterLength(splitter);
    if (total <= 0 || splitter->count() != 2)
        return -1;
    return static_cast<int>(std::lround(1000.0 * splitter->sizes().value(0) / total));
}

} // namespace vdx
