#pragma once
// The operation summary window: after a deletion, copy or move, the run's
// figures (the same as the summary block of its logs) and the paths of the
// logs it wrote, each a link that opens the log in the text editor.

#include <QDialog>
#include <string>

#include "operations/VDX_unit_OperationLogs.h"
#include "operations/VDX_unit_OperationRun.h"

class QGridLayout;
class QLabel;

namespace vdx {

class TLinkLabel;

class Tform_OperationInfo : public QDialog {
    Q_OBJECT
public:
    // outcome is the run's (TOperationRun::Outcome once its finished
    // operation has run); logs is what its progress window wrote.
    Tform_OperationInfo(const TOperationOutcome& outcome, const TLogWriteResult& logs,
                        QWidget* owner);

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The caption and link of one log, in a panel of its own.
    void AddLogPanel(const QString& caption, const char* panelName, const char* captionName,
                     const char* linkName, const std::u16string& path);
    void OpenLog(const std::u16string& path);

    int m_helpContext = 0;
    QGridLayout* m_grid = nullptr;
    QWidget* m_logs = nullptr;
};

// Shows the summary modally over owner; returns when it is closed.
void ExecuteOperationInfo(QWidget* owner, const TOperationOutcome& outcome,
                          const TLogWriteResult& logs);

} // namespace vdx
