#include "ui/VDX_form_LogViewer.h"
#include "ui/VDX_unit_DialogParts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "engine/VDX_unit_Helpers.h"
#include "operations/VDX_unit_RemoveEmpty.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/VDX_unit_FileSystem.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_MessageBox.h"
#include "platform/qt/VDX_unit_QtMessages.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "platform/qt/VDX_unit_Shell.h"
#include "ui/VDX_form_Main.h"

namespace vdx {

namespace {

constexpr int kHelpContext = 51;
constexpr int kFindDropDownLines = 20;
constexpr int kTopMinHeight = 195;
constexpr std::size_t kReadBlock = 64 * 1024;

constexpr int kRolePath = Qt::UserRole;     // QString, the history entry
constexpr int kRoleSize = Qt::UserRole + 1; // qint64 bytes, -1 when it cannot be opened
constexpr int kRolePlaceholder = Qt::UserRole + 2;

enum TPanel { kPanelCaret, kPanelLines, kPanelBytes, kPanelModified, kPanelPath };

const QString& NoLinesText() {
    static const QString text = QStringLiteral(" *** there are no lines ***");
    return text;
}

// Restores the cursor however the work in between ends.
struct TWaitCursorGuard {
    TWaitCursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursorGuard() { QApplication::restoreOverrideCursor(); }
    TWaitCursorGuard(const TWaitCursorGuard&) = delete;
    TWaitCursorGuard& operator=(const TWaitCursorGuard&) = delete;
};

// Opens a log for reading. Only a regular file counts as a log: a FIFO in
// the history would hang the window on open, and a device never ends.
// 0 with fd and st filled, or the errno.
int OpenLog(std::u16string_view path, int& fd, struct stat& st) {
    fd = -1;
    if (const int rc = Fs().Open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK, 0, fd); rc != 0)
        return rc;
    int rc = Fs().FStat(fd, st);
    if (rc == 0 && !S_ISREG(st.st_mode))
        rc = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (rc != 0) {
        (void)Fs().Close(fd);
        fd = -1;
    }
    return rc;
}

// The size of a log in bytes, -1 when it cannot be opened.
qint64 ProbeLogSize(std::u16string_view path) {
    int fd = -1;
    struct stat st {};
    if (OpenLog(path, fd, st) != 0)
        return -1;
    (void)Fs().Close(fd);
    return static_cast<qint64>(st.st_size);
}

QString SizeText(qint64 size) {
    if (size < 0)
        return {};
    return QStringLiteral("(%1 KB)").arg(ToQString(FormatNumber(size / 1024)));
}

QString Grouped(std::int64_t value) {
    return ToQString(FormatNumber(value));
}

// A list entry: a blank, the path fitted into what the size text leaves of
// the width, a blank and the size text; logs that cannot be opened grey
// and without a size. A shortened path is hinted in full.
class TLogListDelegate : public QStyledItemDelegate {
public:
    TLogListDelegate(QListWidget* list, const TSettings& settings)
        : QStyledItemDelegate(list), m_list(list), m_settings(settings) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const TEntryColors colors = BeginEntry(painter, option, m_list, m_settings.globals);
        const bool placeholder = index.data(kRolePlaceholder).toBool();
        const bool readable = !placeholder && index.data(kRoleSize).toLongLong() >= 0;
        if (!readable && !(option.state & QStyle::State_Selected))
            painter->setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          placeholder ? index.data(Qt::DisplayRole).toString()
                                      : Shown(index, option.fontMetrics, option.rect.width()));
        EndEntry(painter, option, colors, m_list);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid() ||
            index.data(kRolePlaceholder).toBool())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString path = index.data(kRolePath).toString();
        const QString size = SizeText(index.data(kRoleSize).toLongLong());
        if (Fitted(path, size, option.fontMetrics, option.rect.width()) != path)
            QToolTip::showText(event->globalPos(), path + QLatin1Char('\n') + size,
                               view->viewport(), option.rect, 4000);
        else
            QToolTip::hideText();
        return true;
    }

private:
    static QString Fitted(const QString& path, const QString& size, const QFontMetrics& metrics,
                          int width) {
        const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
        const int room = width - blank - metrics.horizontalAdvance(size) - 2 * blank;
        return FitPathToWidth(
            path, [&metrics](const QString& text) { return metrics.horizontalAdvance(text); },
            std::max(room, 0));
    }
    static QString Shown(const QModelIndex& index, const QFontMetrics& metrics, int width) {
        const QString size = SizeText(index.data(kRoleSize).toLongLong());
        return QLatin1Char(' ') + Fitted(index.data(kRolePath).toString(), size, metrics, width) +
               QLatin1Char(' ') + size;
    }

    QListWidget* m_list;
    const TSettings& m_settings;
};

} // namespace

QString LogKindWord(std::u16string_view path) {
    const std::size_t slash = path.rfind(kPathDelim);
    const std::u16string_view name =
        slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    const auto has = [name](std::u16string_view part) {
        return name.find(part) != std::u16string_view::npos;
    };
    if (has(u"_full.log") || has(u"_full ("))
        return QStringLiteral("Full ");
    if (has(u"_error.log") || has(u"_error ("))
        return QStringLiteral("Error ");
    if (has(kRemovedFoldersLogName))
        return QStringLiteral("Remove empty ");
    return {};
}

qsizetype FindAsciiNoCase(const QString& text, const QString& needle, qsizetype from) {
    const auto fold = [](char16_t c) -> char16_t {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    };
    const qsizetype n = needle.size();
    if (n == 0 || from < 0 || from + n > text.size())
        return -1;
    const char16_t* hay = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* pin = reinterpret_cast<const char16_t*>(needle.utf16());
    const char16_t first = fold(pin[0]);
    for (qsizetype i = from; i + n <= text.size(); ++i) {
        if (fold(hay[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < n && fold(hay[i + k]) == fold(pin[k]))
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

Tform_LogViewer::Tform_LogViewer(QWidget* owner, TSettings& settings)
    : QDialog(owner), m_settings(settings) {
    setObjectName(QStringLiteral("form_LogViewer"));
    setWindowTitle(tr("Log Viewer"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    SetHelpContext(this, kHelpContext);
    if (owner)
        if (const auto* action =
                owner->window()->findChild<QAction*>(QStringLiteral("actLogViewer")))
            setWindowIcon(action->icon());

    // The list of logs and, beside it, the controls.
    auto* pnlTop = new QWidget;
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setMinimumHeight(kTopMinHeight);
    m_gbxLogList = new QGroupBox(pnlTop);
    m_gbxLogList->setObjectName(QStringLiteral("gbxLogList"));
    m_lbxLogList = new QListWidget(m_gbxLogList);
    m_lbxLogList->setObjectName(QStringLiteral("lbxLogList"));
    m_lbxLogList->setAccessibleName(tr("Log files"));
    m_lbxLogList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lbxLogList->setUniformItemSizes(true);
    m_lbxLogList->setItemDelegate(new TLogListDelegate(m_lbxLogList, m_settings));
    m_lbxLogList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listLayout = new QVBoxLayout(m_gbxLogList);
    listLayout->addWidget(m_lbxLogList);

    auto* gbxControls = new QGroupBox(tr("Controls"), pnlTop);
    gbxControls->setObjectName(QStringLiteral("gbxControls"));
    m_lblFindText = new QLabel(tr("Find te&xt:"), gbxControls);
    m_lblFindText->setObjectName(QStringLiteral("lblFindText"));
    m_cmbFind = MakeHistoryCombo("cmbFind", tr("Find text"), kFindDropDownLines);
    m_cmbFind->setParent(gbxControls);
    m_cmbFind->setMinimumContentsLength(16);
    m_cmbFind->lineEdit()->installEventFilter(this);
    m_lblFindText->setBuddy(m_cmbFind);
    m_btnFind = MakeDialogButton(tr("&Find text"), "btnFind");
    m_btnRemove = MakeDialogButton(tr("&Remove logfile"), "btnRemove");
    m_btnRemoveDead = MakeDialogButton(tr("Remove all &dead logs"), "btnRemoveDead");
    m_btnOptions = MakeDialogButton(tr("Change &Log setting"), "btnOptions");
    m_btnClose = MakeDialogButton(tr("&Close window"), "btnClose");
    m_btnClose->setDefault(true);
    m_btnClose->setAutoDefault(true);
    auto* controls = new QVBoxLayout(gbxControls);
    controls->addWidget(m_lblFindText);
    controls->addWidget(m_cmbFind);
    controls->addWidget(m_btnFind);
    controls->addSpacing(8);
    controls->addWidget(m_btnRemove);
    controls->addWidget(m_btnRemoveDead);
    controls->addSpacing(8);
    controls->addWidget(m_btnOptions);
    controls->addStretch(1);
    controls->addWidget(m_btnClose);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_gbxLogList, 1);
    top->addWidget(gbxControls);

    // The text of the selected log.
    m_gbxText = new QGroupBox;
    m_gbxText->setObjectName(QStringLiteral("gbxText"));
    m_memo = new QPlainTextEdit(m_gbxText);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setAccessibleName(tr("Log text"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setUndoRedoEnabled(false);
    // Keyboard users move the caret through the text to read and copy it.
    m_memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_chkUTF8 = new QCheckBox(tr("&UTF8"), m_gbxText);
    m_chkUTF8->setObjectName(QStringLiteral("chkUTF8"));
    m_chkUTF8->setAccessibleName(tr("UTF8"));
    auto* textTop = new QHBoxLayout;
    textTop->addStretch(1);
    textTop->addWidget(m_chkUTF8);
    auto* textLayout = new QVBoxLayout(m_gbxText);
    textLayout->addLayout(textTop);
    textLayout->addWidget(m_memo, 1);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("splLogViewer"));
    splitter->addWidget(pnlTop);
    splitter->addWidget(m_gbxText);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    auto* status = new QStatusBar;
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    const char* panelNames[5] = {"pnlCaret", "pnlLines", "pnlBytes", "pnlModified", "pnlPath"};
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel;
        m_panels[i]->setObjectName(QString::fromLatin1(panelNames[i]));
        m_panels[i]->setTextFormat(Qt::PlainText);
        status->addPermanentWidget(m_panels[i], i == kPanelPath ? 1 : 0);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(status);
    setMinimumSize(300, 400);

    connect(m_lbxLogList, &QListWidget::itemSelectionChanged, this,
            [this] { LoadSelected(false); });
    connect(m_chkUTF8, &QCheckBox::clicked, this, [this] { LoadSelected(true); });
    connect(m_memo, &QPlainTextEdit::cursorPositionChanged, this, &Tform_LogViewer::UpdateCaret);
    connect(m_btnFind, &QPushButton::clicked, this, &Tform_LogViewer::Find);
    connect(m_btnRemove, &QPushButton::clicked, this, &Tform_LogViewer::RemoveLog);
    connect(m_btnRemoveDead, &QPushButton::clicked, this, &Tform_LogViewer::RemoveDeadLogs);
    connect(m_btnOptions, &QPushButton::clicked, this, &Tform_LogViewer::AskLogOptions);
    connect(m_btnClose, &QPushButton::clicked, this, &Tform_LogViewer::accept);
}

Tform_LogViewer::~Tform_LogViewer() = default;

void Tform_LogViewer::Prepare() {
    const THistory& finds = m_settings.logSearchHistory;
    FillHistoryCombo(m_cmbFind, finds, finds.Count() > 0 ? finds.Text(0) : std::u16string(), false);
    m_chkUTF8->setChecked(m_settings.bUTF8);
    RestoreDialogPlacement(this, m_settings, TPlacementWindow::LogViewer);
    FillList();
    RefreshControls();
    m_lbxLogList->setFocus();
}

void Tform_LogViewer::FillList() {
    const QSignalBlocker block(m_lbxLogList);
    m_lbxLogList->clear();
    m_loadedIndex = -1;
    m_readOk = false;
    const THistory& logs = m_settings.logFileHistory;
    if (logs.Count() == 0) {
        auto* item =
            new QListWidgetItem(QStringLiteral(" *** there are no stored logs ***"), m_lbxLogList);
        item->setData(kRolePlaceholder, true);
        item->setFlags(Qt::NoItemFlags);
        return;
    }
    for (std::size_t i = 0; i < logs.Count(); ++i) {
        // Shown on one line whatever bytes the name holds.
        const QString path = DisplayFileText(logs.Text(i));
        const qint64 size = ProbeLogSize(logs.Text(i));
        auto* item = new QListWidgetItem(
            size >= 0 ? path + QLatin1Char(' ') + SizeText(size) : path, m_lbxLogList);
        item->setData(kRolePath, path);
        item->setData(kRoleSize, size);
    }
    m_lbxLogList->setCurrentRow(-1, QItemSelectionModel::Clear);
}

int Tform_LogViewer::SelectedIndex() const {
    if (m_settings.logFileHistory.Count() == 0)
        return -1;
    const QList<QListWidgetItem*> selected = m_lbxLogList->selectedItems();
    return selected.isEmpty() ? -1 : m_lbxLogList->row(selected.front());
}

void Tform_LogViewer::SelectIndex(int index) {
    if (index < 0 || index >= m_lbxLogList->count())
        return;
    m_lbxLogList->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void Tform_LogViewer::LoadSelected(bool reload) {
    const int index = SelectedIndex();
    if (index < 0) {
        m_loadedIndex = -1;
        m_readOk = false;
        RefreshControls();
        return;
    }
    if (index == m_loadedIndex && !reload)
        return;
    const TWaitCursorGuard wait;
    m_loadedIndex = index;
    m_readOk = false;
    m_cutShort = false;
    m_modified.clear();
    m_shownText.clear();
    const std::u16string& path = m_settings.logFileHistory.Text(static_cast<std::size_t>(index));
    m_errorText = QStringLiteral(" *** error reading file '%1' ***").arg(DisplayFileText(path));

    int fd = -1;
    struct stat st {};
    if (OpenLog(path, fd, st) == 0) {
        m_fileSize = static_cast<std::int64_t>(st.st_size);
        const std::u16string modified = FormatFileTime(FileTimeFromTimespec(st.st_mtim));
        if (modified != u"??")
            m_modified = ToQString(modified);
        const std::int64_t wanted = std::min(m_fileSize, kShownBytesLimit);
        QByteArray bytes;
        bytes.resize(static_cast<qsizetype>(wanted));
        std::size_t have = 0;
        int rc = 0;
        while (have < static_cast<std::size_t>(wanted)) {
            std::size_t done = 0;
            rc = Fs().Read(fd, bytes.data() + have,
                           std::min(kReadBlock, static_cast<std::size_t>(wanted) - have), done);
            if (rc != 0 || done == 0)
                break;
            have += done;
        }
        (void)Fs().Close(fd);
        if (rc == 0) {
            // A log that shrank meanwhile shows what is there.
            bytes.truncate(static_cast<qsizetype>(have));
            if (m_fileSize > kShownBytesLimit) {
                m_cutShort = true;
                const qsizetype lastBreak = bytes.lastIndexOf('\n');
                if (lastBreak >= 0)
                    bytes.truncate(lastBreak + 1);
            }
            m_shownBytes = bytes.size();
            QString text =
                m_chkUTF8->isChecked() ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
            bytes = QByteArray();
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            m_memo->setPlainText(text);
            m_shownText = m_memo->document()->toPlainText();
            m_readOk = true;
        }
    }
    if (!m_readOk)
        m_gbxText->setTitle(tr("Logfile: is empty"));
    RefreshControls();
}

void Tform_LogViewer::RefreshControls() {
    const THistory& logs = m_settings.logFileHistory;
    const bool haveLogs = logs.Count() > 0;
    m_lbxLogList->setEnabled(haveLogs);
    m_gbxLogList->setTitle(haveLogs ? tr("Logfile list contains %1 log files").arg(logs.Count())
                                    : tr("Logfile list doesn't have log files"));

    const int selected = SelectedIndex();
    const bool textOn = selected >= 0 && selected == m_loadedIndex && m_readOk;
    m_memo->setEnabled(textOn);
    if (!textOn) {
        m_shownText.clear();
        m_memo->setPlainText(selected >= 0 && selected == m_loadedIndex ? m_errorText
                                                                        : NoLinesText());
    }
    if (selected < 0) {
        m_gbxText->setTitle(tr("No log file is selected"));
    } else if (textOn) {
        const std::u16string& path = logs.Text(static_cast<std::size_t>(selected));
        const std::size_t slash = path.rfind(kPathDelim);
        const QString name =
            DisplayFileText(slash == std::u16string::npos ? path : path.substr(slash + 1));
        m_gbxText->setTitle(LogKindWord(path) + tr("log file: %1").arg(name));
    }

    for (int i = 0; i < kPanelPath; ++i)
        m_panels[i]->setVisible(textOn);
    if (textOn) {
        const QFontMetrics metrics(m_panels[0]->font());
        const int lines = m_memo->blockCount();
        const auto fit = [&metrics](QLabel* panel, const QString& widest) {
            panel->setMinimumWidth(metrics.horizontalAdvance(widest + QLatin1Char('W')));
        };
        fit(m_panels[kPanelCaret], QStringLiteral("%1: %2").arg(lines).arg(lines));
        m_panels[kPanelLines]->setText(tr("%1 lines").arg(Grouped(lines)));
        m_panels[kPanelBytes]->setText(
            m_cutShort
                ? tr("%1 bytes, the first %2 shown").arg(Grouped(m_fileSize), Grouped(m_shownBytes))
                : tr("%1 bytes").arg(Grouped(m_fileSize)));
        m_panels[kPanelModified]->setText(m_modified.isEmpty() ? tr("modified unknow")
                                                               : tr("modified %1").arg(m_modified));
        for (int i = kPanelLines; i < kPanelPath; ++i)
            fit(m_panels[i], m_panels[i]->text());
        m_panels[kPanelPath]->setText(
            DisplayFileText(logs.Text(static_cast<std::size_t>(selected))));
        UpdateCaret();
    } else {
        m_panels[kPanelPath]->clear();
    }

    m_lblFindText->setEnabled(textOn);
    m_cmbFind->setEnabled(textOn);
    m_btnFind->setEnabled(textOn);
    m_btnRemoveDead->setEnabled(haveLogs);
    m_btnRemove->setEnabled(selected >= 0);
}

void Tform_LogViewer::UpdateCaret() {
    if (!m_memo->isEnabled())
        return;
    const QTextCursor cursor = m_memo->textCursor();
    m_panels[kPanelCaret]->setText(
        QStringLiteral("%1: %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
}

bool Tform_LogViewer::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the find box finds; it would otherwise press "Close window".
    if (watched == m_cmbFind->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_btnFind->isEnabled())
                Find();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tform_LogViewer::Find() {
    if (!m_btnFind->isEnabled())
        return;
    const QString typed = m_cmbFind->currentText();
    if (typed.isEmpty())
        return;
    const std::u16string trimmed = TrimText(ToU16(typed));
    if (!trimmed.empty()) {
        m_settings.AddToHistory(m_settings.logSearchHistory, trimmed);
        FillHistoryCombo(m_cmbFind, m_settings.logSearchHistory, ToU16(typed), false);
    }
    const QTextCursor cursor = m_memo->textCursor();
    const qsizetype start = cursor.hasSelection() ? cursor.selectionEnd() : cursor.position();
    if (FindFrom(typed, start))
        return;
    if (start == 0) {
        MessageBoxCentered(this, ToU16(tr("The text '%1' is not found.").arg(typed)),
                           u"Search result", TMsgButtons::Ok, TMsgIcon::Information);
        return;
    }
    if (MessageBoxCentered(
            this, ToU16(tr("The text '%1' was not found. Search from beginning again?").arg(typed)),
            u"Confirm start search", TMsgButtons::YesNoCancel, TMsgIcon::Question) != kIdYes)
        return;
    if (!FindFrom(typed, 0))
        MessageBoxCentered(this, ToU16(tr("The text '%1' is not found.").arg(typed)),
                           u"Search result", TMsgButtons::Ok, TMsgIcon::Information);
}

bool Tform_LogViewer::FindFrom(const QString& needle, qsizetype from) {
    const qsizetype found = FindAsciiNoCase(m_shownText, needle, from);
    if (found < 0)
        return false;
    QTextCursor cursor(m_memo->document());
    cursor.setPosition(static_cast<int>(found));
    cursor.setPosition(static_cast<int>(found + needle.size()), QTextCursor::KeepAnchor);
    m_memo->setTextCursor(cursor);
    m_memo->setFocus();
    UpdateCaret();
    return true;
}

void Tform_LogViewer::RemoveLog() {
    const int index = SelectedIndex();
    if (index < 0)
        return;
    TStrList& logs = m_settings.logFileHistory.items;
    const std::u16string path = logs[static_cast<std::size_t>(index)].text;
    // The name on one line: a line break in it must not make the question
    // name another file.
    std::u16string question = u"Do you really want to delete from a disk the logfile?\r\n\r\n";
    question += ToU16(DisplayFileText(path));
    if (MessageBoxCentered(this, question, u"Confirm delete logfile", TMsgButtons::YesNo,
                           TMsgIcon::Question) != kIdYes)
        return;
    // Unlink removes a file or a link, never a folder; a log that is gone
    // or cannot be deleted only loses its entry.
    if (PathExists(path))
        (void)Fs().Unlink(NativePath(path).c_str());
    logs.erase(logs.begin() + index);
    FillList();
    if (logs.empty())
        RefreshControls();
    else
        SelectIndex(std::min(index, static_cast<int>(logs.size()) - 1)); // loads it
}

void Tform_LogViewer::RemoveDeadLogs() {
    TStrList& logs = m_settings.logFileHistory.items;
    // Only a log that is surely gone is dropped: one behind a folder that
    // cannot be read may still be there.
    std::erase_if(logs, [](const TStrItem& item) {
        struct stat st {};
        const int rc = Fs().Stat(NativePath(item.text).c_str(), st);
        return rc == ENOENT || rc == ENOTDIR;
    });
    FillList();
    RefreshControls();
}

void Tform_LogViewer::AskLogOptions() {
    if (QWidget* owner = parentWidget())
        QCoreApplication::postEvent(owner->window(), new TEngineEvent(kMsgOptionsLogPage, 0, 0));
    accept();
}

void Tform_LogViewer::done(int result) {
    m_settings.bUTF8 = m_chkUTF8->isChecked();
    StoreDialogPlacement(this, m_settings, TPlacementWindow::LogViewer);
    // Large logs are released at once rather than with the window.
    m_memo->clear();
    m_shownText.clear();
    m_loadedIndex = -1;
    QDialog::done(result);
}

void ExecuteLogViewer(QWidget* owner, TSettings& settings) {
    Tform_LogViewer viewer(owner, settings);
    viewer.Prepare();
    viewer.exec();
}

} // namespace vdx
