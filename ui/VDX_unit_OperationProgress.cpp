#include "ui/VDX_unit_OperationProgress.h"

#include "engine/VDX_unit_Helpers.h"
#include "operations/VDX_unit_OperationRun.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_QtText.h"

namespace vdx {

TLogSettings FullLogSettings(const TSettings& settings) {
    return TLogSettings{settings.LogFull_bUse, settings.LogFull_bCreateNew,
                        settings.LogFull_bOverwrite, settings.LogFull_MaxSize};
}

TLogSettings ErrorLogSettings(const TSettings& settings) {
    return TLogSettings{settings.LogError_bUse, settings.LogError_bCreateNew,
                        settings.LogError_bOverwrite, settings.LogError_MaxSize};
}

TOperationProgressWindow::TOperationProgressWindow(TOperationRun& run, TSettings& settings,
                                                   QWidget* owner, const char* objectName,
                                                   std::uint32_t progressCode,
                                                   std::uint32_t endedCode)
    : TProgressWindow(owner, objectName, progressCode, endedCode), m_run(run),
      m_settings(settings) {}

std::uint64_t TOperationProgressWindow::FilesToProcess() const {
    return m_run.Store().Operation().m_filesToProcess;
}

std::uint64_t TOperationProgressWindow::BytesToProcess() const {
    return m_run.Store().Operation().m_bytesToProcess;
}

QString TOperationProgressWindow::CountAndKilobytes(std::uint64_t count, std::uint64_t kilobytes) {
    return tr("%1 [%2 Kb]")
        .arg(ToQString(FormatNumber(static_cast<std::int64_t>(count))),
             ToQString(FormatNumber(static_cast<std::int64_t>(kilobytes))));
}

void TOperationProgressWindow::showEvent(QShowEvent* e) {
    if (!m_opened) {
        m_opened = true;
        ShowRunFigures();
    }
    TProgressWindow::showEvent(e);
}

void TOperationProgressWindow::WorkerEnded() {
    // The worker has ended, so nothing appends to the line lists any more.
    m_logs = m_run.WriteLogs(m_settings.LogFolder, FullLogSettings(m_settings),
                             ErrorLogSettings(m_settings), &m_settings.logFileHistory.items);
    RunEnded();
}

} // namespace vdx
