#pragma once
// The Delete window: the operation list of the files marked in one view,
// where the user checks, excludes and sorts the files to delete, chooses
// between the trash and direct deletion, and confirms. Confirming leads
// through the safety alert (when every file of some group would go) and the
// delete confirmation with the verdict on each volume; only a yes there
// closes the window with OK, with the operation run set up for exactly what
// the user saw.

#include "engine/VDX_unit_ScanData.h"
#include "operations/VDX_unit_SafetyAnalysis.h"
#include "ui/VDX_unit_OperationWindow.h"

class QCheckBox;

namespace vdx {

class Tform_Delete : public TOperationWindow {
    Q_OBJECT
public:
    // The operation list of run must have been built. query replaces the
    // system's trash query of the safety analysis (tests); empty asks the
    // system.
    Tform_Delete(QWidget* owner, TSettings& settings, TOperationRun& run, TTrashQuery query = {});

protected:
    QString ListCaption() const override;
    void RefreshOwn() override;
    void Command() override;

private:
    TTrashQuery m_query;
    QPushButton* m_btnOpenFile = nullptr;
    QPushButton* m_btnColumns = nullptr;
    QLabel* m_lblView = nullptr;
    QLabel* m_lblFilesToDelete = nullptr;
    QCheckBox* m_chkDeleteDirectly = nullptr;
};

// The main window's Delete command up to the user's final yes: builds the
// operation list from the marks of view, shows the Delete window, the
// safety alert when whole groups would go, and the confirmation. True when
// the user confirmed; run is then set up for StartDelete (delete directly,
// the volumes whose files may go for good, whether whole groups may go),
// and the caller passes TNoTrashAction::kDeletePermanently, which the
// permanent volumes limit to the volumes the confirmation named. False
// (cancelled at any step) leaves run with all three cleared. query as for
// Tform_Delete.
bool ExecuteDelete(QWidget* owner, TSettings& settings, TOperationRun& run, TViewKind view,
                   TTrashQuery query = {});

} // namespace vdx
