#pragma once
// The delete confirmation: the last window before a deletion starts. It
// names the files and bytes of the whole list and shows, volume by volume,
// the verdict of the safety analysis (into the trash, or lost for good) as a
// formatted document. Its default button is Cancel.

#include <QDialog>
#include <cstdint>

class QFont;
class QGroupBox;
class QLabel;
class QPushButton;
class QTextDocument;
class QTextEdit;

namespace vdx {

class TSafetyAnalysis;

// Files of the list on no volume of the table (the table was full when they
// were scanned): the analysis judged none of them.
struct TUnjudgedFiles {
    std::int32_t count = 0;
    std::uint64_t bytes = 0;
};

// Fills document with one section per verdict item of the analysis, in its
// order: the bold title followed on the same line by the details, then the
// selection, the verdict (red when it alerts, dark green when the files go
// into the trash) and the advice, each on a line of its own. Unjudged files,
// when there are any, get a last section that says what becomes of them.
// font is the window's font, on which all runs are based.
void BuildVerdictDocument(QTextDocument& document, const QFont& font,
                          const TSafetyAnalysis& analysis, const TUnjudgedFiles& unjudged,
                          bool deleteDirectly);

class Tform_DeleteConfirm : public QDialog {
    Q_OBJECT
public:
    // count and bytes are the whole operation list's.
    Tform_DeleteConfirm(QWidget* owner, const TSafetyAnalysis& analysis, std::int32_t count,
                        std::uint64_t bytes, const TUnjudgedFiles& unjudged, bool deleteDirectly);

private:
    QLabel* m_lblInfo;
    QLabel* m_lblWarning;
    QLabel* m_lblRecommend;
    QGroupBox* m_gbxDrives;
    QTextEdit* m_richEdit;
    QPushButton* m_btnStart;
    QPushButton* m_btnCancel;
    QPushButton* m_btnHelp;
};

// Shows the confirmation over owner; true for "Start delete files".
bool ExecuteDeleteConfirm(QWidget* owner, const TSafetyAnalysis& analysis, std::int32_t count,
                          std::uint64_t bytes, const TUnjudgedFiles& unjudged, bool deleteDirectly);

} // namespace vdx
