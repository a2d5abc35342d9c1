#pragma once
// The results area of the main window: the results grid and the group
// navigator over the current view, and everything the two do together:
// rebuilding them from the store, sorting by a header click, the coupling
// (a file row moves the navigator to its group, a group moves the grid to
// its title row), marks by mouse and key, hints, the results columns and
// their adjusting, and the status texts. The main window owns the widgets
// and the commands; this object owns the models and the behaviour.

#include <QObject>
#include <QPoint>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/VDX_unit_Indexes.h"
#include "engine/VDX_unit_ScanData.h"
#include "engine/VDX_unit_Views.h"
#include "ui/VDX_unit_ResultsModel.h"

class QAbstractItemModel;
class QTableView;

namespace vdx {

class TColumnList;
class TGridDelegate;
class TSettings;

// The widths of the results columns after "Adjust result columns", for the
// shown identifiers ids: startWidths are the caption-based widths, content
// the widths the fixed columns need for their widest value (ignored for the
// three flexible columns Name, Ext and Path), available the grid's client
// width less one pixel per column line. The flexible columns share what the
// fixed ones leave: equally when it is less than their start widths, else
// their surplus in the proportions Name 8, Ext 1, Path 20, any remainder of
// the division going to Path (or Name, Ext, the first column).
std::vector<int> SpreadResultColumns(std::span<const int> ids, std::span<const int> startWidths,
                                     std::span<const int> content, int available);

class TResultsArea : public QObject {
    Q_OBJECT
public:
    // store and settings outlive the area; the widgets are the window's.
    TResultsArea(TScanData& store, TSettings& settings, QTableView* grid, QTableView* navigator,
                 QObject* parent = nullptr);
    ~TResultsArea() override;

    TResultsModel* GridModel() const { return m_gridModel; }
    TNavigatorModel* NavigatorModel() const { return m_navModel; }
    TViewKind View() const { return m_view; }

    // Rebuilds both grids for the view of tab (0..5): sorts the view by the
    // layout's and the navigator's remembered orders, resets the models,
    // adjusts the columns when autosize is on and selects the first row.
    void Rebuild(int tab);
    // The store is about to lose its rows or is owned by a worker: the grids
    // drop every row and read nothing until the next Rebuild.
    void Close();
    // The store's notice that a view's order or marks changed.
    void ViewChanged(TViewKind view, TViewChange change);
    // Fonts, colours or the path setting changed: row heights, colours and
    // column widths follow.
    void ApplyLook();

    // The current results row and what it shows.
    int CurrentRow() const;
    TFileIndex CurrentFile() const;
    bool FileRowCurrent() const { return CurrentFile() != TFileIndex::kNone; }
    // Makes row the current (and selected) results row, as a click would.
    void SelectRow(int row) { SelectGridRow(row, false); }
    // The navigator's current group, -1 when none.
    std::int64_t CurrentNavPos() const;

    // Commands.
    void ToggleCurrentMark();
    void MarkCurrentGroup();
    void MarkAll();
    // Sorts by the column identifier (a header click: the same column again
    // reverses, another starts ascending; a menu gives the direction).
    void SortGridByHeader(int columnId);
    void SortGrid(int columnId, bool ascending);
    void SortNavigatorByHeader(int column);
    void AdjustColumns();
    void SetAutosize(bool on);
    // The layout's columns changed (the Columns dialog): the grid takes them.
    void ApplyColumns();
    // The grid's present widths go into the layout.
    void CollectWidths();
    // The column identifier of the header cell last right-clicked.
    int HeaderMenuColumn() const { return m_headerMenuColumn; }
    static bool Sortable(int columnId);

    // Status bar panel texts (0..2) of the current view; empty while closed.
    QString StatusText(int panel) const;

signals:
    // The current row, the marks or the results changed: the window
    // recomputes its actions and status bar.
    void StateChanged();
    // A double click on a file row's cell other than its mark.
    void OpenRequested();
    void GridMenuRequested(const QPoint& globalPos);
    void HeaderMenuRequested(const QPoint& globalPos);
    void NavigatorMenuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpView(QTableView* view, QAbstractItemModel* model, TGridDelegate* delegate);
    void SetUpGrid();
    void SetUpNavigator();
    void SortViewAsRemembered();
    void SortNavigatorAsRemembered();
    void ApplyRowHeights();
    void ApplyGridColumns();
    void AdjustNavigatorColumns();
    void UpdateSortIndicators();
    void UpdateEmptyNotes();
    // The view's widest values (for column widths), kept per revision.
    TWidestValues Widest();
    void OnGridCurrentChanged(int row);
    void OnNavigatorCurrentChanged(int row);
    void SelectGridRow(int row, bool toTop);
    void SelectNavigatorRow(std::int64_t pos);
    void OnColumnsMoved();
    bool GridMouse(QEvent* event);
    bool NavigatorMouse(QEvent* event);
    bool ShowHint(QTableView* view, QEvent* event);

    TScanData& m_store;
    TSettings& m_settings;
    TColumnList& m_layout;
    QTableView* m_grid;
    QTableView* m_navigator;
    QWidget* m_gridViewport = nullptr;
    QWidget* m_navViewport = nullptr;
    TGridLook m_look;
    TResultsModel* m_gridModel;
    TNavigatorModel* m_navModel;
    TGridDelegate* m_gridDelegate;
    TGridDelegate* m_navDelegate;
    TViewKind m_view = kViewSameName;
    int m_headerMenuColumn = -1;
    // Set while one grid moves the other, so the other's handler does not
    // move it back.
    bool m_gridMovesNavigator = false;
    bool m_navigatorMovesGrid = false;
    bool m_rebuilding = false;
    bool m_movePending = false;
    // The order each view was last sorted into, and the store revision it
    // was sorted at: a view whose order is already right is not sorted again
    // (switching views stays quick on a million rows).
    struct TSortedAs {
        std::uint64_t revision = ~std::uint64_t{0};
        int key = -1;
        bool ascending = true;
    };
    std::array<TSortedAs, kViewCount> m_gridSorted{};
    std::array<TSortedAs, kViewCount> m_navSorted{};
    struct TCachedWidest {
        std::uint64_t revision = ~std::uint64_t{0};
        TWidestValues values;
    };
    std::array<TCachedWidest, kViewCount> m_widest{};
};

} // namespace vdx
