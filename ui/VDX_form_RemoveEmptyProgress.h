#pragma once
// The remover's progress window: starts the empty-folder remover when it is
// shown, shows the folder and the running counts, offers to abort, and
// stays open once the remover has ended to show how it ended and where its
// log is (a link that opens the log in the text editor).

#include <functional>
#include <string>

#include "operations/VDX_unit_RemoveEmpty.h"
#include "ui/VDX_unit_ProgressWindow.h"

class QLabel;

namespace vdx {

class TLinkLabel;
class TSettings;

class Tform_RemoveEmpty_Progress : public TProgressWindow, public TRemoveProgressView {
    Q_OBJECT
public:
    // Runs the remover with the remover settings and the log folder of
    // settings; the removed-folders log enters its log history.
    Tform_RemoveEmpty_Progress(TSettings& settings, QWidget* owner);
    ~Tform_RemoveEmpty_Progress() override;

    // Receives the window's own caller and returns the one the worker is to
    // use (tests hold the worker with it); set before the window is shown.
    void SetCallerWrap(std::function<TMainThreadCaller*(TMainThreadCaller*)> wrap) {
        m_wrap = std::move(wrap);
    }

    // The remover, for its outcome once the window has closed.
    const TRunRemoveThread& Remover() const { return m_remover; }
    // The removed-folders log's path ("" when no log folder is known).
    const std::u16string& LogPath() const { return m_inputs.logPath; }

    // TRemoveProgressView: called by the worker on the user-interface thread.
    void ShowMainFolder(std::u16string_view mainFolder) override;
    void ShowStatistics(const TRemoveStatistics& stats) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void ShowProgress() override {}
    void PauseWorker() override { m_remover.Pause(); }
    void ResumeWorker() override { m_remover.Resume(); }
    void CancelWorker() override { m_remover.Terminate(); }
    void WorkerEnded() override;
    std::u16string_view AbortQuestion() const override;
    std::u16string_view AbortCaption() const override;
    bool CloseWhenEnded() const override { return false; }

private:
    void OpenLog();

    TSettings& m_settings;
    TRemoveInputs m_inputs;
    std::function<TMainThreadCaller*(TMainThreadCaller*)> m_wrap;
    bool m_started = false;
    bool m_logReady = false; // the run has ended and its log was written
    int m_lineWidth = 0;     // what the folder line and the log path must fit
    QLabel* m_lblMainFolder = nullptr;
    QLabel* m_lblStats = nullptr;
    QLabel* m_lblInfLog = nullptr;
    TLinkLabel* m_lblNotepad = nullptr;
    TLinkLabel* m_lblLog = nullptr;
    // Last, so that it joins a worker that still runs before the labels the
    // worker reports into go away.
    TRunRemoveThread m_remover;
};

} // namespace vdx
