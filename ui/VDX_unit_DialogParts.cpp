#include "ui/VDX_unit_DialogParts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <cmath>

#include "engine/VDX_unit_Helpers.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "platform/qt/VDX_unit_Shell.h"
#include "platform/qt/VDX_unit_WindowPlacement.h"

namespace vdx {

namespace {

// Opens the drop-down of the combo box whose line edit it watches.
class TDropDownOnDoubleClick : public QObject {
public:
    explicit TDropDownOnDoubleClick(QComboBox* combo) : QObject(combo), m_combo(combo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonDblClick) {
            m_combo->showPopup();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QComboBox* m_combo;
};

} // namespace

QString PlainCaption(QString caption) {
    return caption.remove(QLatin1Char('&')).simplified();
}

QLabel* MakePlainLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* AddCaptionRow(QGridLayout* grid, const QString& caption, const char* captionName,
                      const char* valueName, QWidget* parent) {
    const int row = grid->rowCount();
    QLabel* value = MakePlainLabel(QString(), valueName, parent);
    QString accessible = PlainCaption(caption);
    if (accessible.endsWith(QLatin1Char(':')))
        accessible.chop(1);
    value->setAccessibleName(accessible);
    grid->addWidget(MakePlainLabel(caption, captionName, parent), row, 0,
                    Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    return value;
}

namespace {

// Presses its button when Enter or Return is pressed while it has the focus.
class TEnterPressesFocused : public QObject {
public:
    explicit TEnterPressesFocused(QPushButton* button) : QObject(button), m_button(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_button && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                m_button->isEnabled()) {
                m_button->animateClick();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton* m_button;
};

} // namespace

QPushButton* MakeDialogButton(const QString& caption, const char* name) {
    auto* button = new QPushButton(caption);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(PlainCaption(caption));
    // Not auto-default: the dialog's default button stays the one Enter
    // presses from its fields. Enter on a focused button presses that button
    // (a focused Cancel cancels), as Space does.
    button->setAutoDefault(false);
    button->installEventFilter(new TEnterPressesFocused(button));
    return button;
}

QComboBox* MakeHistoryCombo(const char* name, const QString& accessibleName, int visibleLines) {
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->setAccessibleName(accessibleName);
    combo->setEditable(true);
    // The edit inside is a node of its own to an accessibility client.
    combo->lineEdit()->setAccessibleName(accessibleName);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(visibleLines);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

void FillHistoryCombo(QComboBox* combo, const THistory& history, std::u16string_view text,
                      bool exactCompare) {
    const QSignalBlocker block(combo);
    combo->clear();
    const std::u16string key = exactCompare ? std::u16string(text) : UpperCaseText(text);
    int match = -1;
    const QFontMetrics metrics(combo->view()->font());
    int widest = 0;
    for (std::size_t i = 0; i < history.Count(); ++i) {
        const QString entry = ToQString(history.Text(i));
        combo->addItem(entry);
        widest = std::max(widest, metrics.horizontalAdvance(entry));
        if (match < 0 && (exactCompare ? history.Text(i) : UpperCaseText(history.Text(i))) == key)
            match = static_cast<int>(i);
    }
    int width = widest + 6;
    if (combo->count() > combo->maxVisibleItems())
        width += combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    combo->view()->setMinimumWidth(width);
    combo->setCurrentIndex(match);
    combo->setEditText(ToQString(text));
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

namespace {

int SplitterLength(const QSplitter* splitter) {
    return splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
}

TPlacementRecord& RecordOf(TSettings& settings, TPlacementWindow which) {
    return settings.placements[static_cast<std::size_t>(which)];
}

const QWidget* MainWindowOf(const QWidget* window) {
    const QWidget* owner = window->parentWidget();
    return owner ? owner->window() : nullptr;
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

void RestoreDialogPlacement(QWidget* window, TSettings& settings, TPlacementWindow which) {
    RestoreWindowPlacement(window, RecordOf(settings, which), which, MainWindowOf(window));
}

void StoreDialogPlacement(const QWidget* window, TSettings& settings, TPlacementWindow which) {
    CollectWindowPlacement(window, RecordOf(settings, which), MainWindowOf(window));
}

QFont FontOfData(const TFontData& data) {
    QFont font = QApplication::font();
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

TFontData FontDataOf(const QFont& font, std::int32_t color) {
    TFontData data;
    data.name = ToU16(font.family());
    // A font given in pixels has no point size; its points at the screen's
    // resolution stand in.
    data.size = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    data.color = color;
    data.style = (font.bold() ? kFontBold : 0) | (font.italic() ? kFontItalic : 0) |
                 (font.underline() ? kFontUnderline : 0) | (font.strikeOut() ? kFontStrikeOut : 0);
    return data;
}

TEntryColors BeginEntry(QPainter* painter, const QStyleOptionViewItem& option, const QWidget* view,
                        const TStartupGlobals& globals) {
    const QPalette& palette = option.palette;
    TEntryColors colors{palette.color(QPalette::Base), palette.color(QPalette::Text)};
    if (option.state & QStyle::State_Selected) {
        if (view->hasFocus())
            colors = {SettingsColor(globals.selectionBack, palette),
                      SettingsColor(globals.selectionText, palette)};
        else
            colors = {SettingsColor(globals.inactiveSelectionBack, palette),
                      SettingsColor(globals.inactiveSelectionText, palette)};
    }
    painter->save();
    painter->fillRect(option.rect, colors.back);
    painter->setPen(colors.text);
    painter->setFont(option.font);
    return colors;
}

void EndEntry(QPainter* painter, const QStyleOptionViewItem& option, const TEntryColors& colors,
              const QWidget* view, bool focusFrame) {
    if (focusFrame && view->hasFocus() && (option.state & QStyle::State_Selected) &&
        (option.state & QStyle::State_HasFocus)) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = colors.back;
        view->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
    }
    painter->restore();
}

QString GroupedNumber(std::uint64_t value) {
    return ToQString(FormatNumber(static_cast<std::int64_t>(value)));
}

QIcon OwnerActionIcon(const QWidget* owner, const char* name) {
    if (!owner)
        return {};
    const auto* action = owner->window()->findChild<QAction*>(QString::fromLatin1(name));
    return action ? action->icon() : QIcon();
}

QLabel* MakeWarningPicture(const QWidget* window) {
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("imgWarning"));
    const QStyle* style = window->style();
    const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, window);
    picture->setPixmap(
        style->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, window).pixmap(size, size));
    return picture;
}

void OpenDropDownOnDoubleClick(QComboBox* combo) {
    if (QLineEdit* edit = combo->lineEdit())
        edit->installEventFilter(new TDropDownOnDoubleClick(combo));
}

void SetFittedPath(QLabel* label, const QString& format, const QString& path, int width) {
    const QFontMetrics metrics(label->font());
    const QString empty = format.arg(QString());
    const int room = std::max(width - metrics.horizontalAdvance(empty), 0);
    const QString fitted = FitPathToWidth(path, label->font(), room);
    label->setTextFormat(Qt::PlainText);
    label->setText(format.arg(fitted));
    label->setToolTip(fitted == path ? QString() : format.arg(path));
}

} // namespace vdx
