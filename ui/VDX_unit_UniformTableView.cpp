#include "ui/VDX_unit_UniformTableView.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace vdx {

namespace {

// Division rounding towards minus infinity, for positions above the view.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

TUniformTableView::TUniformTableView(QWidget* parent) : QTableView(parent) {
    verticalHeader()->hide();
    // QTableView places its corner button in its own geometry update, which
    // this view replaces: left alone it would cover the first columns.
    for (QAbstractButton* corner : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        corner->hide();
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    setWordWrap(false);
}

void TUniformTableView::setModel(QAbstractItemModel* model) {
    for (const QMetaObject::Connection& connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    QTableView::setModel(model);
    DetachVerticalHeader();
    // QTableView learns of new row counts from its vertical header, which
    // here has no rows: the scroll bars follow the model itself.
    if (model) {
        m_modelConnections.push_back(connect(model, &QAbstractItemModel::modelReset, this,
                                             &TUniformTableView::scheduleDelayedItemsLayout));
        m_modelConnections.push_back(connect(model, &QAbstractItemModel::layoutChanged, this,
                                             &TUniformTableView::scheduleDelayedItemsLayout));
        m_modelConnections.push_back(connect(model, &QAbstractItemModel::rowsInserted, this,
                                             &TUniformTableView::scheduleDelayedItemsLayout));
        m_modelConnections.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this,
                                             &TUniformTableView::scheduleDelayedItemsLayout));
    }
}

void TUniformTableView::setSelectionModel(QItemSelectionModel* selectionModel) {
    // Not QTableView's: it would hand the selection to the vertical header,
    // whose model is not the view's.
    horizontalHeader()->setSelectionModel(selectionModel);
    QAbstractItemView::setSelectionModel(selectionModel);
}

void TUniformTableView::DetachVerticalHeader() {
    if (verticalHeader()->model() != &m_noRows)
        verticalHeader()->setModel(&m_noRows);
}

int TUniformTableView::RowHeight() const {
    return std::max(1, verticalHeader()->defaultSectionSize());
}

int TUniformTableView::FirstVisibleRow() const {
    return verticalScrollBar()->value();
}

int TUniformTableView::VisibleRows() const {
    return std::max(1, viewport()->height() / RowHeight());
}

int TUniformTableView::RowAtY(int y) const {
    return FirstVisibleRow() + FloorDiv(y, RowHeight());
}

QModelIndex TUniformTableView::indexAt(const QPoint& point) const {
    if (!model() || point.y() < 0)
        return {};
    const int row = RowAtY(point.y());
    const int column = horizontalHeader()->logicalIndexAt(point.x());
    if (row >= model()->rowCount(rootIndex()) || column < 0)
        return {};
    return model()->index(row, column, rootIndex());
}

QRect TUniformTableView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || isColumnHidden(index.column()))
        return {};
    const QHeaderView* header = horizontalHeader();
    return QRect(header->sectionViewportPosition(index.column()),
                 (index.row() - FirstVisibleRow()) * RowHeight(),
                 header->sectionSize(index.column()), RowHeight());
}

void TUniformTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model())
        return;
    // A reset may still owe the scroll bars their new range.
    executeDelayedItemsLayout();
    const int row = index.row();
    const int first = FirstVisibleRow();
    const int visible = VisibleRows();
    int top = first;
    switch (hint) {
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - visible + 1;
        break;
    case PositionAtCenter:
        top = row - visible / 2;
        break;
    case EnsureVisible:
        if (row < first)
            top = row;
        else if (row >= first + visible)
            top = row - visible + 1;
        break;
    }
    verticalScrollBar()->setValue(top);
    // The column, whole when it fits.
    const QHeaderView* header = horizontalHeader();
    const int x = header->sectionPosition(index.column());
    const int width = header->sectionSize(index.column());
    const int offset = horizontalScrollBar()->value();
    const int room = viewport()->width();
    if (x < offset)
        horizontalScrollBar()->setValue(x);
    else if (x + width > offset + room)
        horizontalScrollBar()->setValue(std::min(x, x + width - room));
}

void TUniformTableView::updateGeometries() {
    QHeaderView* header = horizontalHeader();
    const int headerHeight = header->isHidden()
                                 ? 0
                                 : std::clamp(header->sizeHint().height(), header->minimumHeight(),
                                              header->maximumHeight());
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    const int visible = VisibleRows();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setSingleStep(1);
    vertical->setPageStep(visible);
    vertical->setRange(0, std::max(0, rows - visible));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
    horizontal->setPageStep(area.width());
    horizontal->setRange(0, std::max(0, header->length() - area.width()));
    header->setOffset(horizontal->value());
    // Not QTableView's, which would size the scroll bars by the vertical
    // header's records.
    QAbstractItemView::updateGeometries();
}

void TUniformTableView::scrollContentsBy(int dx, int /*dy*/) {
    if (dx != 0)
        horizontalHeader()->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

int TUniformTableView::verticalOffset() const {
    return FirstVisibleRow() * RowHeight();
}

bool TUniformTableView::isIndexHidden(const QModelIndex& index) const {
    return isColumnHidden(index.column());
}

void TUniformTableView::paintEvent(QPaintEvent* event) {
    QAbstractItemModel* m = model();
    if (!m)
        return;
    const int rows = m->rowCount(rootIndex());
    const QHeaderView* header = horizontalHeader();
    if (rows == 0 || header->count() == 0)
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int height = RowHeight();
    const int first = FirstVisibleRow();
    const int top = std::max(first, RowAtY(area.top()));
    const int bottom = std::min(rows - 1, RowAtY(area.bottom()));
    int firstVisual = header->visualIndexAt(area.left());
    int lastVisual = header->visualIndexAt(area.right());
    if (firstVisual < 0)
        firstVisual = 0;
    if (lastVisual < 0)
        lastVisual = header->count() - 1;

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State baseState = option.state;
    const QItemSelectionModel* selection = selectionModel();
    const QModelIndex current = currentIndex();
    const bool focus = hasFocus() && current.isValid();
    const bool rowsSelect = selectionBehavior() == SelectRows;
    for (int row = top; row <= bottom; ++row) {
        const int y = (row - first) * height;
        const bool rowSelected =
            rowsSelect && selection && selection->isRowSelected(row, rootIndex());
        for (int visual = firstVisual; visual <= lastVisual; ++visual) {
            const int column = header->logicalIndex(visual);
            if (header->isSectionHidden(column))
                continue;
            const QModelIndex index = m->index(row, column, rootIndex());
            option.rect = QRect(header->sectionViewportPosition(column), y,
                                header->sectionSize(column), height);
            option.state = baseState;
            if (rowSelected || (!rowsSelect && selection && selection->isSelected(index)))
                option.state |= QStyle::State_Selected;
            if (focus && index == current)
                option.state |= QStyle::State_HasFocus;
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
}

QModelIndex TUniformTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QAbstractItemModel* m = model();
    const QHeaderView* header = horizontalHeader();
    if (!m || header->count() == 0)
        return {};
    const int rows = m->rowCount(rootIndex());
    if (rows == 0)
        return {};
    QModelIndex current = currentIndex();
    if (!current.isValid())
        return m->index(0, header->logicalIndex(0), rootIndex());
    int row = current.row();
    int visual = header->visualIndex(current.column());
    const auto step = [&](int direction) {
        // The next shown column that way, or stay.
        for (int v = visual + direction; v >= 0 && v < header->count(); v += direction)
            if (!header->isSectionHidden(header->logicalIndex(v))) {
                visual = v;
                return;
            }
    };
    const bool byRows = selectionBehavior() == SelectRows;
    switch (action) {
    case MoveUp:
        --row;
        break;
    case MoveDown:
        ++row;
        break;
    case MovePageUp:
        row -= VisibleRows();
        break;
    case MovePageDown:
        row += VisibleRows();
        break;
    case MoveHome:
        // A grid of whole rows goes to its first row; a grid of cells to the
        // first column (its first row with Ctrl).
        if (byRows || (modifiers & Qt::ControlModifier))
            row = 0;
        else
            visual = 0;
        break;
    case MoveEnd:
        if (byRows || (modifiers & Qt::ControlModifier))
            row = rows - 1;
        else
            visual = header->count() - 1;
        break;
    case MoveLeft:
    case MovePrevious:
        step(-1);
        break;
    case MoveRight:
    case MoveNext:
        step(1);
        break;
    }
    row = std::clamp(row, 0, rows - 1);
    visual = std::clamp(visual, 0, header->count() - 1);
    return m->index(row, header->logicalIndex(visual), rootIndex());
}

void TUniformTableView::setSelection(const QRect& rect,
                                     QItemSelectionModel::SelectionFlags command) {
    QAbstractItemModel* m = model();
    if (!m || !selectionModel())
        return;
    const int rows = m->rowCount(rootIndex());
    const int columns = m->columnCount(rootIndex());
    if (rows == 0 || columns == 0)
        return;
    const QRect r = rect.normalized();
    const int top = std::clamp(RowAtY(r.top()), 0, rows - 1);
    const int bottom = std::clamp(RowAtY(r.bottom()), 0, rows - 1);
    int left = 0;
    int right = columns - 1;
    if (selectionBehavior() != SelectRows) {
        const QHeaderView* header = horizontalHeader();
        left = header->logicalIndexAt(r.left());
        right = header->logicalIndexAt(r.right());
        if (left < 0)
            left = 0;
        if (right < 0)
            right = columns - 1;
        if (left > right)
            std::swap(left, right);
    }
    selectionModel()->select(
        QItemSelection(m->index(top, left, rootIndex()), m->index(bottom, right, rootIndex())),
        command);
}

QRegion TUniformTableView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int first = FirstVisibleRow();
    const int last = first + VisibleRows();
    const int height = RowHeight();
    for (const QItemSelectionRange& range : selection) {
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top > bottom)
            continue;
        region +=
            QRect(0, (top - first) * height, viewport()->width(), (bottom - top + 1) * height);
    }
    return region;
}

} // namespace vdx
