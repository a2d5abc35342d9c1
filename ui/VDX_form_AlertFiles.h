#pragma once
// The alert files window: the files of the groups that a deletion would
// take whole, group by group, in a grid like the operation grid but with
// the group number in place of the check column. Opened from the safety
// alert; it only shows, sorts and opens files.

#include <QDialog>

class QGroupBox;
class QPushButton;

namespace vdx {

class TAlertList;
class TOperationGrid;
class TOperationModel;
class TScanData;
class TSettings;

class Tform_AlertFiles : public QDialog {
    Q_OBJECT
public:
    // settings, store and alerts outlive the window.
    Tform_AlertFiles(QWidget* owner, TSettings& settings, const TScanData& store,
                     TAlertList& alerts);

    TOperationGrid* Grid() const { return m_grid; }
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TSettings& m_settings;
    bool m_placed = false;
    TOperationModel* m_model;
    TOperationGrid* m_grid;
    QGroupBox* m_gbxFiles;
    QPushButton* m_btnClose;
    QPushButton* m_btnHelp;
};

// Shows the window modally over owner.
void ExecuteAlertFiles(QWidget* owner, TSettings& settings, const TScanData& store,
                       TAlertList& alerts);

} // namespace vdx
