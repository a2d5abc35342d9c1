#pragma once
// The remove-empty window: edits the settings of the empty-folder remover
// (start folder, options, include and exclude folders, the latter two
// picked in the folder tree window) on a working copy, and starts the
// remover. The program's settings change only on Start.

#include <QDialog>
#include <functional>
#include <string>

#include "persistence/VDX_unit_Settings.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace vdx {

class TMainThreadCaller;

class Tform_RemoveEmpty : public QDialog {
    Q_OBJECT
public:
    Tform_RemoveEmpty(TSettings& settings, QWidget* owner);

    // Start: the start folder is checked first; on success the settings'
    // remover settings become the working copy and the start folder enters
    // its history.
    void accept() override;

    // The working copy, for tests.
    const TRemoveEmpty& WorkingCopy() const { return m_work; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The start-folder check of Start and both Select... buttons: warns and
    // puts the focus on the start folder when it is empty or not an
    // existing folder. On success folder is the expanded path.
    bool CheckStartFolder(std::u16string& folder);
    void Browse();
    void SelectFolders(bool include);
    void ClearList(bool include);
    void ShowList(bool include);

    TSettings& m_settings;
    TRemoveEmpty m_work;

    QComboBox* m_cmbMainFolder = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QCheckBox* m_chkSubfolders = nullptr;
    QCheckBox* m_chkAllowHidden = nullptr;
    QCheckBox* m_chkAllowSystem = nullptr;
    QCheckBox* m_chkRemoveLog = nullptr;
    QListWidget* m_lists[2] = {};     // include, exclude
    QPushButton* m_btnSelect[2] = {}; // include, exclude
    QPushButton* m_btnClear[2] = {};  // include, exclude
};

// The main window's Remove empty command: shows the remove-empty window
// over owner and, when it closes with Start, the remover's progress window,
// which runs the remover with settings and writes its log. wrap, when set,
// receives the progress window's caller and returns the one the worker is
// to use (tests hold the worker at a chosen point). True when the remover
// ran.
using TWorkerCallerWrap = std::function<TMainThreadCaller*(TMainThreadCaller*)>;
bool ExecuteRemoveEmpty(QWidget* owner, TSettings& settings, const TWorkerCallerWrap& wrap = {});

} // namespace vdx
