#pragma once
// A table view for grids of millions of rows of one height. QTableView keeps
// a record per row in its vertical header (and rebuilds them on every model
// reset); this view keeps none: row positions are computed from the row
// height, the vertical scroll bar counts rows, and the view paints, hits and
// scrolls by that arithmetic. Columns still come from the horizontal header,
// so moving, sizing and clicking them work as in any table. The vertical
// header is never shown; its default section size is the row height.

#include <QAbstractTableModel>
#include <QTableView>
#include <vector>

namespace vdx {

class TUniformTableView : public QTableView {
    Q_OBJECT
public:
    explicit TUniformTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

    // The height of every row (the vertical header's default section size).
    int RowHeight() const;
    // The row shown at the top of the viewport.
    int FirstVisibleRow() const;
    // How many rows the viewport shows whole (at least one).
    int VisibleRows() const;

    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;

private:
    // The row at viewport height y (rows above the viewport for y < 0).
    int RowAtY(int y) const;
    // Gives the vertical header a model without rows, so that it keeps no
    // record per row of the real one.
    void DetachVerticalHeader();

    class TNoRows : public QAbstractTableModel {
    public:
        using QAbstractTableModel::QAbstractTableModel;
        int rowCount(const QModelIndex& = QModelIndex()) const override { return 0; }
        int columnCount(const QModelIndex& = QModelIndex()) const override { return 0; }
        QVariant data(const QModelIndex&, int) const override { return {}; }
    };
    TNoRows m_noRows;
    std::vector<QMetaObject::Connection> m_modelConnections;
};

} // namespace vdx
