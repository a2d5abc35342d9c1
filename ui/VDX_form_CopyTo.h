#pragma once
// The Copy/Move window: the operation list of the files marked in one view,
// where the user checks, excludes and sorts the files, names the destination
// folder (typed, from its history or browsed) and the rule for files that
// exist there, and confirms the copy or move.

#include <string>

#include "engine/VDX_unit_ScanData.h"
#include "operations/VDX_unit_CopyMove.h"
#include "ui/VDX_unit_OperationWindow.h"

class QComboBox;

namespace vdx {

// The longest path, in bytes, that one call of the kernel takes (PATH_MAX
// without its terminating zero): a destination file path beyond it cannot
// be created.
inline constexpr int kMaxDestinationPath = 4095;

// What the user confirmed in the Copy/Move window: the arguments of
// TOperationRun::StartCopyMove.
struct TCopyChoice {
    // The destination folder, environment references expanded, with a
    // trailing "/".
    std::u16string destination;
    TCollisionRule rule = TCollisionRule::Skip;
    bool move = false;
    // The window has no safety alert for moves: a move never takes the last
    // file of a group that stays unchanged (the engine refuses and logs it).
    bool allowWholeGroups = false;
};

class Tform_CopyTo : public TOperationWindow {
    Q_OBJECT
public:
    // The operation list of run must have been built.
    Tform_CopyTo(QWidget* owner, TSettings& settings, TOperationRun& run, bool move);

    // Valid once the window closed with OK.
    const TCopyChoice& Choice() const { return m_choice; }

protected:
    QString ListCaption() const override;
    void RefreshOwn() override;
    void Command() override;

private:
    void Browse();

    bool m_move;
    QString m_verb;    // "copy", "move"
    QString m_verbIng; // "copying", "moving"
    TCopyChoice m_choice;
    QComboBox* m_cmbMainFolder = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QComboBox* m_cmbDecision = nullptr;
};

// The main window's Copy (move false) or Move command up to the user's
// final yes: builds the operation list from the marks of view and shows the
// window. True when the user confirmed; out then holds what to pass to
// StartCopyMove. False changes nothing but the list.
bool ExecuteCopyMove(QWidget* owner, TSettings& settings, TOperationRun& run, TViewKind view,
                     bool move, TCopyChoice& out);

} // namespace vdx
