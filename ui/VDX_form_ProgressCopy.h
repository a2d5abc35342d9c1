#pragma once
// The copy and move progress window: shown modally while the marked files
// are copied or moved, closes by itself when the copy worker has ended,
// after it has written the run's logs. One window serves both kinds; it is
// told which before it opens.

#include "ui/VDX_unit_OperationProgress.h"

class QLabel;
class QProgressBar;

namespace vdx {

class Tform_ProgressCopy : public TOperationProgressWindow {
    Q_OBJECT
public:
    // Create it right before run.StartCopyMove(Target(), Caller(), ...) with
    // the same move flag, then exec() it. When the worker has ended it
    // writes the logs (LogResult) with the log settings of settings, which
    // also receives the log paths in its log history, and calls
    // run.CopyFinished().
    Tform_ProgressCopy(TOperationRun& run, TSettings& settings, bool move, QWidget* owner);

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
    std::uint64_t KilobytesToProcess() const { return BytesToProcess() / 1024; }

    bool m_move;
    QLabel* m_lblOperation = nullptr;
    QLabel* m_lblToProcess = nullptr;
    QLabel* m_lblProcessed = nullptr;
    QLabel* m_lblErrors = nullptr;
    QLabel* m_lblPercent = nullptr;
    QLabel* m_lblRemained = nullptr;
    QProgressBar* m_pbProgress = nullptr;
};

} // namespace vdx
