#pragma once
// The Options window: the user-facing settings on three pages (general,
// search result report, log files). It edits only its controls; the
// settings change when the user presses Save and both output folders exist
// (or were created on the user's word), after which the caller applies them
// and saves the settings file. Cancel, Escape and closing change nothing.

#include <QDialog>
#include <QLabel>
#include <cstdint>
#include <functional>
#include <string_view>

#include "persistence/VDX_unit_Settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLayout;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace vdx {

// The pages, in the order of the page list.
enum TOptionsPage : int { kOptionsGeneral = 0, kOptionsReport = 1, kOptionsLog = 2 };
inline constexpr int kOptionsPageCount = 3;

// A folder shown read-only in one line: whole folder names give way to
// "..." when it does not fit, and the full folder is then the hint. A
// click, Enter or Space asks for the folder to be shown (onActivate).
class TFolderLabel : public QLabel {
public:
    explicit TFolderLabel(QWidget* parent = nullptr);
    void SetFolder(const QString& folder);
    const QString& Folder() const { return m_folder; }
    std::function<void()> onActivate;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Refit();
    QString m_folder;
};

class Tform_Options : public QDialog {
    Q_OBJECT
public:
    Tform_Options(QWidget* owner, TSettings& settings);
    ~Tform_Options() override;

    // Fills every control from the settings.
    void Prepare();
    // Shows page (kOptionsGeneral ...; any other number shows the first).
    void SelectPage(int page);
    int CurrentPage() const;

    // Save: checks both folders (asking to create a missing one) and, when
    // both exist, writes the controls into the settings and closes with OK.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One output folder: its history combo box, Browse button and the
    // expanded folder below them.
    struct TFolderRow {
        QLabel* caption = nullptr;
        QComboBox* combo = nullptr;
        QPushButton* browse = nullptr;
        QLabel* actualCaption = nullptr;
        TFolderLabel* actual = nullptr;
    };
    // One log's group: the full log's and the error log's are alike.
    struct TLogGroup {
        QCheckBox* use = nullptr;
        QGroupBox* group = nullptr;
        QLabel* nameCaption = nullptr;
        QLabel* namePreview = nullptr;
        QRadioButton* createNew = nullptr;
        QRadioButton* single = nullptr;
        QRadioButton* overwrite = nullptr;
        QRadioButton* append = nullptr;
        QLabel* sizeCaption = nullptr;
        QSpinBox* size = nullptr;
        QLabel* sizeUnit = nullptr;
        bool errorLog = false;
    };
    // One colour of the views: its label, swatch and "Set color" button.
    struct TColorRow {
        QLabel* caption = nullptr;
        QFrame* swatch = nullptr;
        QPushButton* button = nullptr;
        std::int32_t value = 0;
    };

    QWidget* BuildGeneralPage();
    QWidget* BuildReportPage();
    QWidget* BuildLogPage();
    void BuildColorRow(TColorRow& row, const char* suffix, const QString& caption);
    // Build their controls on page (in the order Tab visits them) and
    // return their layout or group. browseTitle, a literal, titles the
    // folder browser.
    QLayout* BuildFolderRow(QWidget* page, TFolderRow& row, const char* kind,
                            const QString& caption, const QString& actualCaption,
                            std::u16string_view browseTitle);
    QGroupBox* BuildLogGroup(QWidget* page, TLogGroup& log, const char* kind,
                             const QString& useCaption, const QString& nameCaption);

    void ShowColor(TColorRow& row);
    void PickColor(TColorRow& row);
    void ShowFont();
    void PickFont();
    void PickFontColor();
    void UpdateEnabling();
    void UpdatePreview(TLogGroup& log);
    void UpdateActualFolder(TFolderRow& row);
    void Browse(TFolderRow& row, std::u16string_view title);
    void ExploreShownFolder(const QString& folder);
    void LoadLogGroup(TLogGroup& log, bool use, bool createNew, bool overwrite,
                      std::int32_t maxSize);
    // True when the folder of row exists, or was created on the user's
    // word; otherwise the window shows page with the focus in the box.
    // subject names the folder in the messages ("The folder for Log files").
    bool CheckFolder(TFolderRow& row, int page, std::u16string_view subject);

    TSettings& m_settings;
    TFontData m_font;

    QListWidget* m_lbxSheets = nullptr;
    QFrame* m_pnlMainCaption = nullptr;
    QLabel* m_imgMainCaption = nullptr;
    QLabel* m_lblMainCaption = nullptr;
    QStackedWidget* m_pages = nullptr;

    QCheckBox* m_chkColor = nullptr;
    QWidget* m_pnlColor = nullptr;
    TColorRow m_colorSN;
    TColorRow m_colorSC;
    QCheckBox* m_chkCutPaths = nullptr;
    QCheckBox* m_chkHiddenFolders = nullptr;
    QCheckBox* m_chkWindowsFolder = nullptr;
    QCheckBox* m_chkProgramFolder = nullptr;
    QCheckBox* m_chkDeleteDirectly = nullptr;
    QLabel* m_lblFontDescription = nullptr;
    QLabel* m_lblFontSample = nullptr;
    QPushButton* m_btnChangeFont = nullptr;
    QPushButton* m_btnFontColor = nullptr;
    TFolderLabel* m_lblIniLocation = nullptr;

    TFolderRow m_report;
    QCheckBox* m_chkReportGroups = nullptr;
    QCheckBox* m_chkReportSummary = nullptr;

    TFolderRow m_log;
    TLogGroup m_logFull;
    TLogGroup m_logError;

    QPushButton* m_btnSave = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnHelp = nullptr;
};

// Shows the Options window over owner on page (kOptionsGeneral ...). True
// after Save, with the settings changed; the caller then applies them and
// saves the settings file. False after Cancel, with nothing changed.
bool ExecuteOptions(QWidget* owner, TSettings& settings, int page);

} // namespace vdx
