#include "ui/VDX_form_OperationInfo.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/VDX_unit_Helpers.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_MessageBox.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "platform/qt/VDX_unit_Shell.h"
#include "platform/qt/VDX_unit_WindowPlacement.h"
#include "ui/VDX_unit_DialogParts.h"
#include "ui/VDX_unit_LinkLabel.h"

namespace vdx {

namespace {

constexpr int kHelpDelete = 22;
constexpr int kHelpCopy = 27;
constexpr int kHelpMove = 28;

QString Figures(std::uint64_t count, std::uint64_t bytes) {
    return QObject::tr("%1 [%2 bytes]")
        .arg(ToQString(FormatNumber(static_cast<std::int64_t>(count))),
             ToQString(FormatNumber(static_cast<std::int64_t>(bytes))));
}

// a - b, 0 where b is larger: a copy may write more bytes than the search
// counted when a file grew in the meantime.
std::uint64_t Less(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

// The widest a log path is shown before it gives way to "...": most of the
// screen the window opens on.
int PathWidthLimit(const QWidget* owner) {
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() * 3 / 4 : 900;
}

} // namespace

Tform_OperationInfo::Tform_OperationInfo(const TOperationOutcome& outcome,
                                         const TLogWriteResult& logs, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("form_OperationInfo"));
    setModal(true);
    if (owner)
        if (auto* action =
                owner->window()->findChild<QAction*>(QStringLiteral("actResAct_ScanInfo")))
            setWindowIcon(action->icon());

    struct TTexts {
        QString title, toProcess, succeeded, failed, errors;
        int help;
    };
    TTexts t;
    switch (outcome.kind) {
    case TOperationKind::Delete:
        t = {tr("Delete information"),
             tr("Files to delete:"),
             tr("Successfully deleted files:"),
             tr("Failed to delete files:"),
             tr("Delete errors:"),
             kHelpDelete};
        break;
    case TOperationKind::Copy:
        t = {tr("Copying information"),   tr("Files to copy:"),  tr("Successfully copied files:"),
             tr("Failed to copy files:"), tr("Copying errors:"), kHelpCopy};
        break;
    case TOperationKind::Move:
        t = {tr("Moving information"),    tr("Files to move:"), tr("Successfully moved files:"),
             tr("Failed to move files:"), tr("Moving errors:"), kHelpMove};
        break;
    }
    setWindowTitle(t.title);
    m_helpContext = t.help;
    SetHelpContext(this, m_helpContext);

    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(12);
    outer->addLayout(m_grid);

    const TLogSummary& f = outcome.figures;
    AddCaptionRow(m_grid, t.toProcess, "lblCapToProcess", "lblToProcess", this)
        ->setText(Figures(f.filesToProcess, f.bytesToProcess));
    AddCaptionRow(m_grid, t.succeeded, "lblCapSucceeded", "lblSucceeded", this)
        ->setText(Figures(f.filesDone, f.bytesDone));
    AddCaptionRow(m_grid, t.failed, "lblCapFailed", "lblFailed", this)
        ->setText(
            Figures(Less(f.filesToProcess, f.filesDone), Less(f.bytesToProcess, f.bytesDone)));
    AddCaptionRow(m_grid, t.errors, "lblCapErrors", "lblErrors", this)
        ->setText(Figures(f.filesInError, f.bytesInError));

    if (logs.fullWritten || logs.errorWritten) {
        m_logs = new QWidget(this);
        m_logs->setObjectName(QStringLiteral("pnlLogs"));
        auto* logsLayout = new QVBoxLayout(m_logs);
        logsLayout->setContentsMargins(0, 6, 0, 0);
        outer->addWidget(m_logs);
        if (logs.fullWritten)
            AddLogPanel(tr("Full log file was stored into:"), "pnlFullLog", "lblCapFullLog",
                        "lblFullLog", logs.fullPath);
        if (logs.errorWritten)
            AddLogPanel(tr("Error log file was stored into:"), "pnlErrorLog", "lblCapErrorLog",
                        "lblErrorLog", logs.errorPath);
    }

    auto* close = MakeDialogButton(tr("&Close"), "btnClose");
    close->setDefault(true);
    close->setAutoDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* help = MakeDialogButton(tr("&Help"), "btnHelp");
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpContext(m_helpContext); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(help);
    buttons->addStretch(1);
    outer->addSpacing(6);
    outer->addLayout(buttons);
    close->setFocus();
}

void Tform_OperationInfo::AddLogPanel(const QString& caption, const char* panelName,
                                      const char* captionName, const char* linkName,
                                      const std::u16string& path) {
    auto* panel = new QWidget(m_logs);
    panel->setObjectName(QString::fromLatin1(panelName));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel* cap = MakePlainLabel(caption, captionName, panel);
    auto* link = new TLinkLabel(panel);
    link->setObjectName(QString::fromLatin1(linkName));
    link->setAccessibleName(PlainCaption(caption).chopped(1));
    link->setAccessibleDescription(tr("Opens the log file in the text editor"));
    cap->setBuddy(link);
    // The text editor, or the program's own text window where the desktop
    // names none, can always show the log: the path is always a link.
    link->SetLink(true);
    SetFittedPath(link, QStringLiteral("%1"), DisplayFileText(path),
                  PathWidthLimit(parentWidget()));
    connect(link, &TLinkLabel::clicked, this, [this, path] { OpenLog(path); });
    layout->addWidget(cap);
    layout->addWidget(link);
    static_cast<QVBoxLayout*>(m_logs->layout())->addWidget(panel);
}

void Tform_OperationInfo::OpenLog(const std::u16string& path) {
    const TShellResult result = OpenWithNotepad(this, path);
    if (result.Ok())
        return;
    MessageBoxCentered(this, ToU16(ShellErrorText(result.shellCode)) + u"\r\n\r\n" + path,
                       ToU16(windowTitle()), TMsgButtons::Ok, TMsgIcon::Warning);
}

void Tform_OperationInfo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CenterOverOwner(this, parentWidget());
}

void ExecuteOperationInfo(QWidget* owner, const TOperationOutcome& outcome,
                          const TLogWriteResult& logs) {
    Tform_OperationInfo window(outcome, logs, owner);
    window.exec();
}

} // namespace vdx
