#pragma once
// What the deletion and the copy/move progress windows add to the shared
// progress window: the operations controller and the settings, the files to
// process as the run recorded them at its start, and the write-out of the
// run's logs once its worker has ended.

#include <QString>
#include <cstdint>

#include "operations/VDX_unit_OperationLogs.h"
#include "ui/VDX_unit_ProgressWindow.h"

namespace vdx {

class TOperationRun;
class TSettings;

// The two log settings records of the settings, as the logs take them.
TLogSettings FullLogSettings(const TSettings& settings);
TLogSettings ErrorLogSettings(const TSettings& settings);

class TOperationProgressWindow : public TProgressWindow {
    Q_OBJECT
public:
    // Where the run's logs went, for the summary window; valid once the
    // window has closed (both flags clear when nothing was written).
    const TLogWriteResult& LogResult() const { return m_logs; }

protected:
    TOperationProgressWindow(TOperationRun& run, TSettings& settings, QWidget* owner,
                             const char* objectName, std::uint32_t progressCode,
                             std::uint32_t endedCode);

    // The run's files and bytes to process, as its start recorded them.
    std::uint64_t FilesToProcess() const;
    std::uint64_t BytesToProcess() const;

    // "%s [%s Kb]" with thousands separators.
    static QString CountAndKilobytes(std::uint64_t count, std::uint64_t kilobytes);

    // Writes the logs into the log folder (their paths into the log history)
    // and then lets the controller end the run through RunEnded.
    void WorkerEnded() final;
    virtual void RunEnded() = 0;

    // The first showing, when the start has recorded the run's figures,
    // calls ShowRunFigures; a later one (the program restored from the task
    // bar) leaves the figures as the last snapshot drew them.
    void showEvent(QShowEvent* e) override;
    virtual void ShowRunFigures() = 0;

    TOperationRun& m_run;
    TSettings& m_settings;

private:
    TLogWriteResult m_logs;
    bool m_opened = false;
};

} // namespace vdx
