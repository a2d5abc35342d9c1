#include "ui/VDX_form_ProgressCopy.h"

#include <QLabel>
#include <QProgressBar>
#include <cmath>

#include "engine/VDX_unit_Helpers.h"
#include "engine/VDX_unit_Messages.h"
#include "operations/VDX_unit_OperationRun.h"
#include "platform/VDX_unit_Time.h"
#include "platform/qt/VDX_unit_QtText.h"

namespace vdx {

Tform_ProgressCopy::Tform_ProgressCopy(TOperationRun& run, TSettings& settings, bool move,
                                       QWidget* owner)
    : TOperationProgressWindow(run, settings, owner, "form_ProgressCopy", kMsgCopyProgress,
                               kMsgCopyWorkerEnded),
      m_move(move) {
    setWindowTitle(move ? tr("Progress move") : tr("Progress copy"));
    UseOwnerActionIcon(move ? "actResAct_MoveTo" : "actResAct_CopyTo");
    const QString figures = QStringLiteral("999,999,999 [999,999,999,999 Kb]");
    m_lblOperation = AddRow(tr("Current operation:"), "lblCapOperation", "lblOperation");
    m_lblToProcess = AddRow(move ? tr("Files to move:") : tr("Files to copy:"), "lblCapToProcess",
                            "lblToProcess", figures);
    m_lblProcessed = AddRow(tr("Processed files:"), "lblCapProcessed", "lblProcessed", figures);
    m_lblErrors =
        AddRow(move ? tr("Move errors:") : tr("Copy errors:"), "lblCapErrors", "lblErrors");
    m_lblPercent = AddBarRow(move ? tr("Move files progress:") : tr("Copy files progress:"),
                             "lblCapProgress", "lblProgress", "pbProgress", m_pbProgress);
    m_lblElapsed = AddRow(tr("Time elapsed:"), "lblCapElapsed", "lblElapsed");
    m_lblRemained = AddRow(tr("Time remained:"), "lblCapRemained", "lblRemained",
                           QStringLiteral("59 minutes 59 seconds (999,999 Kb/sec)"));
    FinishLayout();
    m_lblOperation->setText(
        ToQString(StageText(move ? TProgressKind::Move : TProgressKind::Copy, kPhaseCopying)));
    m_lblProcessed->setText(CountAndKilobytes(0, 0));
    m_lblErrors->setText(QStringLiteral("0"));
    m_lblPercent->setText(ToQString(PercentText(0)));
}

void Tform_ProgressCopy::ShowRunFigures() {
    m_lblToProcess->setText(CountAndKilobytes(FilesToProcess(), KilobytesToProcess()));
    SetBarProgress(m_pbProgress, 0,
                   KilobytesToProcess() == 0 ? FilesToProcess() : KilobytesToProcess());
}

void Tform_ProgressCopy::ShowProgress() {
    const TCopySafeProgress& p = m_run.CopyProgress();
    const std::uint64_t kilobytes = KilobytesToProcess();
    // Files smaller than a kilobyte altogether would stand at 0 % to the
    // end: such a run is measured by its count instead.
    const bool byCount = kilobytes == 0;
    const std::uint32_t percent =
        byCount ? CountPercent(p.processed, FilesToProcess()) : SizePercent(p.kilobytes, kilobytes);
    m_lblOperation->setText(
        ToQString(StageText(m_move ? TProgressKind::Move : TProgressKind::Copy, p.phase)));
    m_lblProcessed->setText(CountAndKilobytes(p.processed, p.kilobytes));
    m_lblErrors->setText(ToQString(FormatNumber(p.failed)));
    m_lblPercent->setText(ToQString(PercentText(percent)));
    if (byCount)
        SetBarProgress(m_pbProgress, p.processed, FilesToProcess());
    else
        SetBarProgress(m_pbProgress, p.kilobytes, kilobytes);
    ShowElapsed(p.start);
    if (RemainingDue()) {
        const auto estimate =
            CopyRemaining(p.start, NowDateTime(), p.pausedTotal, p.kilobytes, kilobytes);
        if (estimate)
            m_lblRemained->setText(
                tr("%1 (%2 Kb/sec)")
                    .arg(ToQString(RemainingText(estimate->remainingMs)),
                         ToQString(FormatNumber(std::llround(estimate->kilobytesPerMs * 1000)))));
        else
            m_lblRemained->setText(ToQString(RemainingText(std::nullopt)));
    }
    UpdateOwnerTitle(percent);
}

void Tform_ProgressCopy::PauseWorker() {
    m_run.PauseCopy();
}

void Tform_ProgressCopy::ResumeWorker() {
    m_run.ResumeCopy();
}

void Tform_ProgressCopy::CancelWorker() {
    m_run.CancelCopy();
}

void Tform_ProgressCopy::RunEnded() {
    m_run.CopyFinished();
}

std::u16string_view Tform_ProgressCopy::AbortQuestion() const {
    return m_move ? u"Do you really want to abort files moving?"
                  : u"Do you really want to abort files copying?";
}

std::u16string_view Tform_ProgressCopy::AbortCaption() const {
    return m_move ? u"Confirm abort files moving" : u"Confirm abort files copying";
}

std::u16string Tform_ProgressCopy::OwnerTitle(std::uint32_t percent) const {
    return u"Copying " + PercentText(percent);
}

} // namespace vdx
