#include "ui/VDX_form_RemoveEmptyProgress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/VDX_unit_Messages.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_MessageBox.h"
#include "platform/qt/VDX_unit_QtMessages.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "platform/qt/VDX_unit_Shell.h"
#include "ui/VDX_unit_DialogParts.h"
#include "ui/VDX_unit_LinkLabel.h"

namespace vdx {

namespace {

constexpr int kHelpContext = 31;
// The remover posts no snapshot messages (its counts arrive through
// synchronous calls); no event has this type.
constexpr std::uint32_t kNoProgressMessage = QEvent::None;

TRemoveOptions OptionsOf(const TRemoveEmpty& settings) {
    TRemoveOptions options;
    options.mainFolder = settings.MainFolder;
    options.subFolders = settings.bSubFolders;
    options.allowHidden = settings.bAllowRemoveH;
    options.allowSystem = settings.bAllowRemoveS;
    options.storeLog = settings.bStoreLog;
    options.includeList = settings.IncludeList;
    options.excludeList = settings.ExcludeList;
    return options;
}

} // namespace

Tform_RemoveEmpty_Progress::Tform_RemoveEmpty_Progress(TSettings& settings, QWidget* owner)
    : TProgressWindow(owner, "form_RemoveEmpty_Progress", kNoProgressMessage, kMsgRemoveEnded),
      m_settings(settings),
      m_inputs(MakeRemoveInputs(OptionsOf(settings.removeEmpty), settings.LogFolder)) {
    // A title and nothing else: the window goes only once the remover has
    // ended, through its button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(tr("Removing empty folders"));
    SetHelpContext(this, kHelpContext);
    m_lineWidth = std::max(480, fontMetrics().averageCharWidth() * 72);

    auto* body = static_cast<QVBoxLayout*>(layout());
    m_lblMainFolder = MakePlainLabel(QString(), "lblMainFolder", this);
    m_lblMainFolder->setAccessibleName(tr("Folder"));
    auto* underline = new QFrame(this);
    underline->setObjectName(QStringLiteral("bvlUnderline"));
    underline->setFrameShape(QFrame::HLine);
    underline->setFrameShadow(QFrame::Sunken);
    underline->setFixedWidth(m_lineWidth);
    m_lblStats = MakePlainLabel(QString(), "lblStats", this);
    m_lblStats->setAccessibleName(tr("Statistics"));
    m_lblInfLog = MakePlainLabel(QString(), "lblInf_Log", this);
    m_lblInfLog->installEventFilter(this);
    m_lblNotepad = new TLinkLabel(this);
    m_lblNotepad->setObjectName(QStringLiteral("lblNotepad"));
    m_lblNotepad->setText(tr("Open log with notepad"));
    m_lblNotepad->setAccessibleName(m_lblNotepad->text());
    m_lblNotepad->hide();
    m_lblLog = new TLinkLabel(this);
    m_lblLog->setObjectName(QStringLiteral("lblLog"));
    m_lblLog->setAccessibleName(tr("Log file"));
    connect(m_lblNotepad, &TLinkLabel::clicked, this, &Tform_RemoveEmpty_Progress::OpenLog);
    connect(m_lblLog, &TLinkLabel::clicked, this, &Tform_RemoveEmpty_Progress::OpenLog);

    auto* logLine = new QHBoxLayout;
    logLine->addWidget(m_lblInfLog);
    logLine->addStretch(1);
    logLine->addWidget(m_lblNotepad);
    body->addWidget(m_lblMainFolder);
    body->addWidget(underline);
    body->addWidget(m_lblStats);
    body->addSpacing(6);
    body->addLayout(logLine);
    body->addWidget(m_lblLog);
    FinishLayout(tr("Abort"));

    SetFittedPath(m_lblMainFolder, tr("Scanning the folder: %1"),
                  DisplayFileText(m_inputs.mainFolder), m_lineWidth);
    m_lblStats->setText(tr("Scanning folders..."));
    if (m_inputs.storeLog) {
        m_lblInfLog->setText(tr("Log file is stored in:"));
        SetFittedPath(m_lblLog, QStringLiteral("%1"), DisplayFileText(m_inputs.logPath),
                      m_lineWidth);
    } else {
        m_lblInfLog->setText(tr("Log file is not stored"));
        m_lblLog->hide();
    }
}

Tform_RemoveEmpty_Progress::~Tform_RemoveEmpty_Progress() = default;

void Tform_RemoveEmpty_Progress::showEvent(QShowEvent* e) {
    TProgressWindow::showEvent(e);
    if (m_started)
        return;
    m_started = true;
    TMainThreadCaller* caller = m_wrap ? m_wrap(Caller()) : Caller();
    if (!m_remover.Start(m_inputs, Target(), caller, this, &m_settings.logFileHistory.items)) {
        // Nothing runs: end as an aborted run would, so that the window can
        // be closed and says that nothing was removed.
        m_lblStats->setText(tr("The remover could not be started."));
        QCoreApplication::postEvent(this, new TEngineEvent(kMsgRemoveEnded, 1, 0));
    }
}

void Tform_RemoveEmpty_Progress::ShowMainFolder(std::u16string_view mainFolder) {
    SetFittedPath(m_lblMainFolder, tr("Scanning the folder: %1"), DisplayFileText(mainFolder),
                  m_lineWidth);
}

void Tform_RemoveEmpty_Progress::ShowStatistics(const TRemoveStatistics& stats) {
    m_lblStats->setText(ToQString(RemoveStatisticsText(stats)));
}

void Tform_RemoveEmpty_Progress::WorkerEnded() {
    const bool ran = m_remover.Running();
    m_remover.Finished();
    const bool aborted = !ran || m_remover.Aborted();
    QPushButton* button = CancelButton();
    button->setText(tr("Close"));
    button->setAccessibleName(tr("Close"));
    SetFittedPath(m_lblMainFolder,
                  aborted ? tr("Removing is terminated in the folder: %1")
                          : tr("Removing is completed in the folder: %1"),
                  DisplayFileText(m_inputs.mainFolder), m_lineWidth);
    if (!m_inputs.storeLog)
        return;
    if (!ran || !m_remover.LogWritten()) {
        // Saying "stored" of a log that is not there would send the user
        // looking for it.
        m_lblInfLog->setText(tr("Log file could not be stored in:"));
        return;
    }
    m_logReady = true;
    m_lblLog->SetLink(true);
    // The text editor, or the program's own text window where the desktop
    // names none, can always show the log.
    m_lblNotepad->SetLink(true);
    m_lblNotepad->show();
}

bool Tform_RemoveEmpty_Progress::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_lblInfLog && m_logReady && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        OpenLog();
        return true;
    }
    return TProgressWindow::eventFilter(watched, e);
}

void Tform_RemoveEmpty_Progress::OpenLog() {
    if (!m_logReady)
        return;
    const TShellResult result = OpenWithNotepad(this, m_inputs.logPath);
    if (result.Ok())
        return;
    MessageBoxCentered(this,
                       ToU16(ShellErrorText(result.shellCode)) + u"\r\n\r\n" + m_inputs.logPath,
                       ToU16(windowTitle()), TMsgButtons::Ok, TMsgIcon::Warning, 0, CancelButton());
}

std::u16string_view Tform_RemoveEmpty_Progress::AbortQuestion() const {
    return u"Do you want to abort removing empty folders?";
}

std::u16string_view Tform_RemoveEmpty_Progress::AbortCaption() const {
    return u"Confirm abort removing";
}

} // namespace vdx
