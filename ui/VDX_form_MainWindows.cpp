// The main window's hand-over to the windows it opens modally.

#include <QTreeView>

#include "engine/VDX_unit_SearchRun.h"
#include "operations/VDX_unit_OperationRun.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/VDX_unit_Time.h"
#include "platform/qt/VDX_unit_MessageBox.h"
#include "ui/VDX_form_AddPath.h"
#include "ui/VDX_form_CopyTo.h"
#include "ui/VDX_form_Delete.h"
#include "ui/VDX_form_Main.h"
#include "ui/VDX_form_OperationInfo.h"
#include "ui/VDX_form_ProgressContent.h"
#include "ui/VDX_form_ProgressCopy.h"
#include "ui/VDX_form_ProgressDelete.h"
#include "ui/VDX_form_ProgressScan.h"
#include "ui/VDX_form_ScanInfo.h"

namespace vdx {

bool Tform_Main::ExecutePathDialog(TSearchData& path, bool adding) {
    return ExecuteAddPath(this, m_settings, m_settings.currentSet, path, adding);
}

void Tform_Main::RunSearch() {
    Tform_ProgressScan progress(m_run, this);
    TMainThreadCaller* caller = m_callerWrap ? m_callerWrap(progress.Caller()) : progress.Caller();
    if (!m_run.StartSearch(m_settings.currentSet, progress.Target(), caller,
                           m_settings.bHiddenFolders, m_settings.bProgramFolder,
                           m_settings.bWindowsFolder))
        return; // a search or a comparison already runs
    progress.exec();
    if (progress.Aborted() || m_run.Store().Status().m_searchAborted) {
        m_run.ClearResults();
        RebuildResults();
        UpdateActions();
        return;
    }
    RebuildResults();
    UpdateActions();
    ShowScanInfo();
    UpdateActions();
}

void Tform_Main::ContentCompare() {
    if (!Action(QStringLiteral("actResAct_ContentCompare"))->isEnabled())
        return;
    Tform_ProgressContent progress(m_run, this);
    TMainThreadCaller* caller = m_callerWrap ? m_callerWrap(progress.Caller()) : progress.Caller();
    if (!m_run.StartContentCompare(progress.Target(), caller))
        return;
    progress.exec();
    // An aborted comparison has already dropped what it built.
    RebuildResults();
    UpdateActions();
    ShowScanInfo();
}

void Tform_Main::DeleteFiles() {
    UpdateActions();
    if (!Action(QStringLiteral("actResAct_Delete"))->isEnabled())
        return;
    const TViewKind view = ViewOfTab(m_currentView);
    // The window, the safety alert and the confirmation; on the final yes
    // the run knows which volumes' files may go for good.
    if (!ExecuteDelete(this, m_settings, *m_ops, view))
        return;
    Tform_ProgressDelete progress(*m_ops, m_settings, this);
    RunOperation(progress, [&](TMainThreadCaller* caller) {
        return m_ops->StartDelete(progress.Target(), caller, view, m_settings.LogFull_bUse,
                                  m_settings.LogError_bUse, TNoTrashAction::kDeletePermanently);
    });
}

void Tform_Main::CopyMoveFiles(bool move) {
    UpdateActions();
    if (!Action(QString::fromLatin1(move ? "actResAct_MoveTo" : "actResAct_CopyTo"))->isEnabled())
        return;
    const TViewKind view = ViewOfTab(m_currentView);
    TCopyChoice choice;
    if (!ExecuteCopyMove(this, m_settings, *m_ops, view, move, choice))
        return;
    Tform_ProgressCopy progress(*m_ops, m_settings, move, this);
    RunOperation(progress, [&](TMainThreadCaller* caller) {
        return m_ops->StartCopyMove(progress.Target(), caller, view, m_settings.LogFull_bUse,
                                    m_settings.LogError_bUse, choice.destination, choice.rule,
                                    choice.move, choice.allowWholeGroups);
    });
}

void Tform_Main::RunOperation(TOperationProgressWindow& progress,
                              const std::function<bool(TMainThreadCaller*)>& start) {
    TMainThreadCaller* caller = m_callerWrap ? m_callerWrap(progress.Caller()) : progress.Caller();
    if (!start(caller)) {
        RefusedOperation();
        return;
    }
    progress.exec();
    RebuildResults();
    UpdateActions();
    ExecuteOperationInfo(this, m_ops->Outcome(), progress.LogResult());
}

void Tform_Main::RefusedOperation() {
    // The windows are modal, so nothing can have changed the results since
    // the list was made; should it happen all the same, nothing is touched
    // and the user hears why.
    MessageBoxCentered(this,
                       u"The operation did not start: the list of files no longer matches the "
                       u"search results. Please search again.",
                       u"Operation refused", TMsgButtons::Ok, TMsgIcon::Warning);
    RebuildResults();
    UpdateActions();
}

int Tform_Main::ExecuteScanInfoWindow() {
    return ExecuteScanInfo(this, m_run, m_searchStartDays);
}

} // namespace vdx
