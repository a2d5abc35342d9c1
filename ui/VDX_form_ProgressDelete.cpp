#include "ui/VDX_form_ProgressDelete.h"

#include <QLabel>
#include <QProgressBar>

#include "engine/VDX_unit_Messages.h"
#include "operations/VDX_unit_OperationRun.h"
#include "platform/qt/VDX_unit_QtText.h"

namespace vdx {

Tform_ProgressDelete::Tform_ProgressDelete(TOperationRun& run, TSettings& settings, QWidget* owner)
    : TOperationProgressWindow(run, settings, owner, "form_ProgressDelete", kMsgDeleteProgress,
                               kMsgDeleteWorkerEnded) {
    setWindowTitle(tr("Progress delete"));
    UseOwnerActionIcon("actResAct_Delete");
    const QString figures = QStringLiteral("999,999,999 [999,999,999,999 Kb]");
    m_lblToDelete = AddRow(tr("Files to delete:"), "lblCapToDelete", "lblToDelete", figures);
    m_lblOperation = AddRow(tr("Current operation:"), "lblCapOperation", "lblOperation");
    m_lblDeleted = AddRow(tr("Deleted files:"), "lblCapDeleted", "lblDeleted", figures);
    m_lblPercent = AddBarRow(tr("Delete files progress:"), "lblCapProgress", "lblProgress",
                             "pbProgress", m_pbProgress);
    m_lblElapsed = AddRow(tr("Time elapsed:"), "lblCapElapsed", "lblElapsed",
                          QStringLiteral("59 minutes 59 seconds"));
    FinishLayout();
    m_lblOperation->setText(ToQString(StageText(TProgressKind::Delete, kPhaseDeleting)));
    m_lblDeleted->setText(CountAndKilobytes(0, 0));
    m_lblPercent->setText(ToQString(PercentText(0)));
}

void Tform_ProgressDelete::ShowRunFigures() {
    m_lblToDelete->setText(CountAndKilobytes(FilesToProcess(), BytesToProcess() / 1024));
    SetBarProgress(m_pbProgress, 0, FilesToProcess());
}

void Tform_ProgressDelete::ShowProgress() {
    const TDeleteSafeProgress& p = m_run.DeleteProgress();
    const std::uint64_t files = FilesToProcess();
    const std::uint32_t percent = CountPercent(p.processed, files);
    m_lblOperation->setText(ToQString(StageText(TProgressKind::Delete, p.phase)));
    m_lblDeleted->setText(CountAndKilobytes(p.processed, p.kilobytes));
    m_lblPercent->setText(ToQString(PercentText(percent)));
    SetBarProgress(m_pbProgress, p.processed, files);
    ShowElapsed(p.start);
    UpdateOwnerTitle(percent);
}

void Tform_ProgressDelete::PauseWorker() {
    m_run.PauseDelete();
}

void Tform_ProgressDelete::ResumeWorker() {
    m_run.ResumeDelete();
}

void Tform_ProgressDelete::CancelWorker() {
    m_run.CancelDelete();
}

void Tform_ProgressDelete::RunEnded() {
    m_run.DeleteFinished();
}

std::u16string_view Tform_ProgressDelete::AbortQuestion() const {
    return u"Do you really want to abort files deleting?";
}

std::u16string_view Tform_ProgressDelete::AbortCaption() const {
    return u"Confirm abort files deleting";
}

std::u16string Tform_ProgressDelete::OwnerTitle(std::uint32_t percent) const {
    return u"Delete " + PercentText(percent);
}

} // namespace vdx
