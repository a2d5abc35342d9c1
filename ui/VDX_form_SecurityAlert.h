#pragma once
// The safety alert: shown before a deletion that would take every file of
// at least one duplicate group, so that no copy of those files would
// remain. It says how many groups would go, lets the user see their files
// (the alert files window) and goes on only with "Delete anyway".

#include <QDialog>

class QLabel;
class QPushButton;

namespace vdx {

class TOperationRun;
class TSettings;

class Tform_SecurityAlert : public QDialog {
    Q_OBJECT
public:
    // The alert-file list of run must have been built.
    Tform_SecurityAlert(QWidget* owner, TSettings& settings, TOperationRun& run);

private:
    void ShowFiles();

    TSettings& m_settings;
    TOperationRun& m_run;
    QLabel* m_lblInfo;
    QLabel* m_lblWarning;
    QLabel* m_lblRecommend;
    QPushButton* m_btnShowFiles;
    QPushButton* m_btnDeleteAnyway;
    QPushButton* m_btnCancel;
};

// Shows the alert over owner; true for "Delete anyway".
bool ExecuteSecurityAlert(QWidget* owner, TSettings& settings, TOperationRun& run);

} // namespace vdx
