#pragma once
// The smart marking window: the user sorts the folders of one view into To
// Clean and To Keep and chooses the rules for groups lying wholly in To
// Clean; OK then replaces the view's marks. The window is a view over the
// area list of the engine; it changes no mark itself. Whatever it is closed
// with, its choices, layout and placement go back into the settings.

#include <QDialog>
#include <vector>

#include "engine/VDX_unit_SmartMark.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSplitter;

namespace vdx {

class TSettings;
class THistory;
class TSmartAreaGrid;
class TSmartAreaModel;

class Tform_SmartMark : public QDialog {
    Q_OBJECT
public:
    // areas holds the view's folders (BuildAreas done) and outlives the
    // window; the controls start from settings.
    Tform_SmartMark(QWidget* owner, TSettings& settings, TSmartAreas& areas, TViewKind view);
    ~Tform_SmartMark() override;

    // The rule types of lbxOrder, top first.
    std::vector<int> ListedRules() const;

    // Enter and the OK button reach here; a disabled Set marks refuses.
    void accept() override;
    // Every close: the settings take the window's choices first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TAreaPanel;

    void BuildControls();
    QWidget* BuildAreaPanel(TAreaPanel& panel, TSmartArea area);
    QWidget* BuildRulesPanel();
    void LoadSettings();
    void StoreSettings();
    void FillPatternCombo(QComboBox* combo, const THistory& history);
    void UpdateControls();
    void CheckPattern(TSmartArea area);
    void ClearChecks(TSmartArea area);
    void SendChecked(TSmartArea toArea);
    void MoveRule(int delta);
    void ChangeView();
    void ApplyRatio();
    void RatioMoved();

    TSettings& m_settings;
    TSmartAreas& m_areas;
    TViewKind m_view;
    int m_ratio = 500;
    bool m_vertical = true;
    bool m_applyingRatio = false;

    struct TAreaPanel {
        QLabel* caption = nullptr;
        TSmartAreaModel* model = nullptr;
        TSmartAreaGrid* grid = nullptr;
        QComboBox* pattern = nullptr;
        QPushButton* checkPattern = nullptr;
        QPushButton* clearChecks = nullptr;
        QPushButton* send = nullptr;
    };
    TAreaPanel m_clean;
    TAreaPanel m_keep;

    QSplitter* m_splAreas = nullptr;
    QCheckBox* m_chkRules = nullptr;
    QCheckBox* m_chkKeepInstance = nullptr;
    QLabel* m_lblOrder = nullptr;
    QListWidget* m_lbxOrder = nullptr;
    QPushButton* m_btnUp = nullptr;
    QPushButton* m_btnDown = nullptr;
    QWidget* m_grpRules[kSmartRuleCount] = {};
    // Per rule type: the radio that keeps the smaller (newer) one, and the other.
    QRadioButton* m_rbtSmall[kSmartRuleCount] = {};
    QRadioButton* m_rbtLarge[kSmartRuleCount] = {};
    QLabel* m_lblTip = nullptr;
    QPushButton* m_btnHelp = nullptr;
    QPushButton* m_btnChangeView = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

// The smart marking choices of the settings, for SmartMark.
TSmartMarkSettings SmartMarkSettingsOf(const TSettings& settings);

// Smart marking of view over owner: lists the view's folders, shows the
// window modally and, on OK, writes the areas into the store and replaces
// the view's marks. Returns true when the marks were replaced (the caller
// then repaints its marks, navigator, status bar and actions); false after
// Cancel, which changes no mark, or when the folders could not be listed
// (said in a message box). The settings keep the window's choices either way.
bool ExecuteSmartMark(QWidget* owner, TSettings& settings, TScanData& store, TViewKind view);

} // namespace vdx
