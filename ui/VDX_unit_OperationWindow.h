#pragma once
// What the Delete window and the Copy/Move window share: the operation grid
// over the operation list, the list controls (exclude the checked rows,
// check or uncheck all), the pattern checks with their history, the checked
// figures, the command button with its action, Cancel and Help, the context
// menu, the enabling rules, and the placement and column widths kept when
// the window closes. Each window builds its own layout from these parts and
// adds its own controls and command.

#include <QDialog>
#include <cstdint>
#include <string>

#include "persistence/VDX_unit_Columns.h"
#include "persistence/VDX_unit_Placement.h"

class QAction;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;

namespace vdx {

class TOperationGrid;
class TOperationList;
class TOperationModel;
class TOperationRun;
class TSettings;

class TOperationWindow : public QDialog {
    Q_OBJECT
public:
    ~TOperationWindow() override;

    TOperationGrid* Grid() const { return m_grid; }

    void done(int result) override;

protected:
    // owner is the main window (may be null); settings and run outlive the
    // window. commandName names the command's action ("actDeleteFiles").
    TOperationWindow(QWidget* owner, TSettings& settings, TOperationRun& run, TColumnLayout layout,
                     TPlacementWindow placement, const char* commandName);

    // Sorts the list by the layout, applies the columns, fills the pattern
    // box from the history and refreshes; after the subclass built its
    // layout.
    void Prepare();
    // Labels, group box caption and enabling after a change of the checks
    // or of the list.
    void Refresh();
    // The list group box's caption (" Files to delete: ...").
    virtual QString ListCaption() const = 0;
    // The subclass's own labels and enabling.
    virtual void RefreshOwn() = 0;
    // The command: the button, its menu item, Enter on the button.
    virtual void Command() = 0;

    // With checked rows, asks whether they should be acted on as well
    // (verb "delete", "copy", "move"); true to go on.
    bool ConfirmCheckedRows(const QString& verb);
    // "1,234 [5,678 bytes] of 2,000 [9,999 bytes]".
    QString CheckedFiguresText() const;
    // The command button, Cancel and Help, centred in a row.
    QHBoxLayout* MakeButtonRow() const;
    // The command button's caption without its mnemonic.
    QString CommandCaption() const;

    void showEvent(QShowEvent* event) override;

    TSettings& m_settings;
    TOperationRun& m_run;
    TOperationList& m_list;
    TColumnList& m_layout;
    TPlacementWindow m_placement;
    bool m_placed = false;

    TOperationModel* m_model = nullptr;
    TOperationGrid* m_grid = nullptr;
    QGroupBox* m_gbxFileList = nullptr;
    QGroupBox* m_gbxControls = nullptr;
    QGroupBox* m_gbxPattern = nullptr;
    QPushButton* m_btnExclude = nullptr;
    QPushButton* m_btnCheckAll = nullptr;
    QLabel* m_lblPattern = nullptr;
    QComboBox* m_cmbPattern = nullptr;
    QPushButton* m_btnCheckPath = nullptr;
    QPushButton* m_btnCheckName = nullptr;
    QLabel* m_lblCheckedCaption = nullptr;
    QLabel* m_lblChecked = nullptr;
    QLabel* m_lblTip = nullptr;
    QAction* m_actExclude = nullptr;
    QAction* m_actCheckAll = nullptr;
    QAction* m_actCommand = nullptr;
    QPushButton* m_btnCommand = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnHelp = nullptr;
    QMenu* m_menu = nullptr;

private:
    void ExcludeChecked();
    void CheckAll();
    void CheckByPattern(bool byPath);
    void FillPatternBox(const QString& text);
    void UpdatePatternButtons();
};

// A button that presses action and follows its enabled state.
void BindButtonToAction(QPushButton* button, QAction* action);

} // namespace vdx
