#pragma once
// The deletion progress window: shown modally while the marked files are
// deleted, closes by itself when the deletion worker has ended, after it
// has written the run's logs.

#include "ui/VDX_unit_OperationProgress.h"

class QLabel;
class QProgressBar;

namespace vdx {

class Tform_ProgressDelete : public TOperationProgressWindow {
    Q_OBJECT
public:
    // Create it right before run.StartDelete(Target(), Caller(), ...), then
    // exec() it. When the worker has ended it writes the logs (LogResult)
    // with the log settings of settings, which also receives the log paths in
    // its log history, and calls run.DeleteFinished().
    Tform_ProgressDelete(TOperationRun& run, TSettings& settings, QWidget* owner);

protected:
    void ShowRunFigures() override;
    void ShowProgress() override;
    void PauseWorker() override;
    void ResumeWorker() override;
    void CancelWorker() override;
    void RunEnded() override;
    std::u16string_view AbortQuestion() const override;
    std::u16string_view AbortCaption() const override;
    std::u16string OwnerTitle(std::uint32_t percent) const override;

private:
    QLabel* m_lblToDelete = nullptr;
    QLabel* m_lblOperation = nullptr;
    QLabel* m_lblDeleted = nullptr;
    QLabel* m_lblPercent = nullptr;
    QProgressBar* m_pbProgress = nullptr;
};

} // namespace vdx
