#pragma once
// The two area grids of the smart marking window: one row per folder of an
// area, a check box and the folder's path. The model reads the area list per
// cell and holds no rows; the grid turns clicks on the check box and Space
// into the area list's own operations, so that a right click (or
// Shift+Space) can check a whole sub-tree as the stock check box cannot.

#include <QAbstractTableModel>
#include <QTableView>
#include <cstdint>

#include "engine/VDX_unit_SmartMark.h"

namespace vdx {

class TSmartAreaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // areas outlives the model; area is the part of the list it shows.
    TSmartAreaModel(TSmartAreas& areas, TSmartArea area, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The check state only (what an accessibility client's toggle sets).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    TSmartArea Area() const { return m_area; }
    // The area list's row of grid row row.
    std::int64_t ListRow(int row) const { return m_areas.AreaStart(m_area) + std::int64_t{row}; }
    // The stored path of a grid row, as the area list has it.
    std::u16string_view StoredPath(int row) const { return m_areas.FolderPath(ListRow(row)); }

    // Flip the row's check box, or the row's and those of its sub-folders
    // after it; false for a row outside the area.
    bool Toggle(int row);
    bool ToggleTree(int row);

    // Around a change of the list's rows (folders moving between areas).
    void BeginRebuild() { beginResetModel(); }
    void EndRebuild() { endResetModel(); }
    // Repaints every check box after the area's checks changed at once.
    void ChecksChanged();

signals:
    // A check box of this area changed through the grid.
    void ChecksToggled();

private:
    bool ValidRow(int row) const { return row >= 0 && row < rowCount(); }

    TSmartAreas& m_areas;
    TSmartArea m_area;
};

class TSmartAreaGrid : public QTableView {
    Q_OBJECT
public:
    // cutPaths shortens a path that does not fit by whole folder names
    // ("Cut paths in result views"); otherwise its end is elided.
    TSmartAreaGrid(TSmartAreaModel* model, bool cutPaths, QWidget* parent = nullptr);

    TSmartAreaModel* AreaModel() const { return m_model; }
    // Whether a point of the viewport lies on the check box of a row: within
    // the row's first row height + 2 pixels.
    bool OnCheckBox(const QPoint& pos) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool ClickCheckBox(QMouseEvent* event);

    TSmartAreaModel* m_model;
};

} // namespace vdx
