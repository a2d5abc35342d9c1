#pragma once
// The grids of the operation windows: a table model over the operation list
// (or the alert-file list) that reads the store per cell and holds no rows,
// and the view that shows it, sorts it by header clicks through the engine,
// toggles the check marks by click and Space, shows the hints, opens the
// current file through the shell helpers and fits its columns. The Delete
// and Copy/Move windows show the operation list with its check column; the
// alert files window shows the alert-file list with its group column.

#include <QAbstractTableModel>
#include <cstdint>
#include <string>
#include <vector>

#include "operations/VDX_unit_OperationList.h"
#include "ui/VDX_unit_UniformTableView.h"

class QAction;
class QMenu;

namespace vdx {

class TColumnList;
class TSettings;

// The model of one grid. Rows are list positions; the row count is the
// list's count when the model was last reset, so a list changed behind the
// model's back can never make it read past the end.
class TOperationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The operation list, with its check column.
    TOperationModel(const TScanData& store, TOperationList& list, QObject* parent = nullptr);
    // The alert-file list, with its group column.
    TOperationModel(const TScanData& store, TAlertList& alerts, QObject* parent = nullptr);

    bool Checkable() const { return m_list != nullptr; }
    const TScanData& Store() const { return m_store; }
    TViewKind View() const;
    std::int32_t Count() const;

    // The shown column identifiers, in order (a reset).
    void SetColumns(const std::vector<std::int32_t>& ids);
    std::int32_t ColumnId(int column) const;
    int ColumnOf(std::int32_t id) const;

    // The row's file index, -1 for a row outside the list.
    std::int32_t FileOf(int row) const;
    // The first row of file, -1 when the list does not hold it.
    int RowOfFile(std::int32_t file) const;
    // The folder path with its separator, then the name; empty without a file.
    std::u16string FullPath(int row) const;
    // "folder\n'name'\nsize bytes date" for the grid's hint.
    QString HintText(int row) const;

    // Re-reads the list after rows came or went (a reset).
    void Reload();
    // Sorts the list through the engine (a reset).
    void Sort(TOperationSortKey key, bool ascending);
    // Checks: the row's toggle, and a repaint of every check after the list
    // changed many at once.
    void ToggleCheck(int row);
    void ChecksChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const TScanData& m_store;
    TOperationList* m_list = nullptr;
    TAlertList* m_alerts = nullptr;
    std::vector<std::int32_t> m_columns;
    int m_rows = 0;
};

// One column for FitColumnWidths: its identifier and the width its caption
// and content need.
struct TColumnNeed {
    std::int32_t id = 0;
    int width = 0;
};

// The widths "Adjust columns" gives, in the order of needs: every column
// gets what it needs, Name, Ext and Path share what the client width leaves
// in the proportion 8 : 1 : 20 (equally when it is less than they need), and
// pixels left over go to Path, else Name, else Ext, else the first column.
std::vector<int> FitColumnWidths(const std::vector<TColumnNeed>& needs, int clientWidth);

// The view of one grid over a TOperationModel and its column layout; its
// rows are drawn by the results grids' delegate.
class TOperationGrid : public TUniformTableView {
    Q_OBJECT
public:
    // settings and layout must outlive the grid; the grid owns nothing of
    // the model.
    TOperationGrid(TSettings& settings, TColumnList& layout, TOperationModel* model,
                   QWidget* parent = nullptr);

    TOperationModel* Model() const { return m_model; }
    TColumnList& Layout() { return m_layout; }

    // The alert grid fits its columns on every resize, not only while
    // autosizing is on.
    void SetAdjustOnEveryResize(bool on) { m_adjustAlways = on; }

    // The layout's shown columns and widths, and the sort indicator.
    void ApplyLayout();
    // The present widths back into the layout.
    void StoreWidths();
    // Fits the columns to the grid's width ("Adjust columns").
    void AdjustColumns();
    // Sorts by the layout's sort column and direction, keeping the current
    // file current.
    void SortByLayout();
    // A click on a header section: sorts by its column, or reverses the
    // direction when it is the sort column already. Columns that do not sort
    // are left alone.
    void HeaderClicked(int section);
    bool Sortable(std::int32_t id) const;

    // The current row, -1 when there is none.
    int CurrentRow() const;
    void SelectRow(int row);

    // The actions of the grids' menus, in menu order: Explore file folder,
    // Open file and File properties (their keys work while the grid has the
    // focus); Sort Ascending and Sort Descending; Columns..., Autosize
    // columns and Adjust columns.
    QList<QAction*> FileActions() const { return {m_actExplore, m_actOpen, m_actProperties}; }
    QList<QAction*> SortActions() const { return {m_actSortAsc, m_actSortDesc}; }
    QList<QAction*> ColumnActions() const { return {m_actColumns, m_actAutosize, m_actAdjust}; }
    QAction* OpenAction() const { return m_actOpen; }
    QAction* ColumnsAction() const { return m_actColumns; }
    void SetContextMenu(QMenu* menu) { m_menu = menu; }
    // Enables the file actions by the row count, checks the sort and
    // autosize actions by the layout.
    void UpdateActions();
    // Opens the current file (also double click and Enter).
    void OpenCurrent();

signals:
    // The user toggled a check (click, Space).
    void ChecksToggled();
    // The rows were sorted.
    void Sorted();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyRowHeight();
    bool IsCheckCell(const QModelIndex& index) const;
    void ToggleRow(int row);
    void SetDirection(bool ascending);
    void ShowColumnsDialog();
    // Runs one of the shell helpers on the current file and reports its
    // failure under caption.
    void ShellCommand(int which);

    TSettings& m_settings;
    TColumnList& m_layout;
    TOperationModel* m_model;
    QMenu* m_menu = nullptr;
    bool m_adjustAlways = false;
    std::int64_t m_widestSize = -1; // the view's largest file size, once read

    QAction* m_actExplore;
    QAction* m_actOpen;
    QAction* m_actProperties;
    QAction* m_actSortAsc;
    QAction* m_actSortDesc;
    QAction* m_actColumns;
    QAction* m_actAutosize;
    QAction* m_actAdjust;
};

// A context menu of the given groups of actions, a separator between
// groups.
QMenu* MakeGroupedMenu(QWidget* parent, const QList<QList<QAction*>>& groups);

} // namespace vdx
