#include "ui/VDX_unit_SmartAreaGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

#include "platform/qt/VDX_unit_QtText.h"
#include "platform/qt/VDX_unit_Shell.h"

namespace vdx {

namespace {

// Draws a row as the stock delegate does, with the path fitted to the cell
// by whole folder names when asked, and hints the full path of a row whose
// path did not fit. Check boxes change only through the grid's own clicks
// and keys, never through the stock delegate, so that one click is one
// toggle of the area list.
class TSmartAreaDelegate : public QStyledItemDelegate {
public:
    TSmartAreaDelegate(bool cutPaths, QObject* parent)
        : QStyledItemDelegate(parent), m_cutPaths(cutPaths) {}

    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex&) override {
        return false;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString path = index.data(Qt::DisplayRole).toString();
        QStyleOptionViewItem full = option;
        QStyledItemDelegate::initStyleOption(&full, index);
        if (full.fontMetrics.horizontalAdvance(path) > TextWidth(full))
            QToolTip::showText(event->globalPos(), path, view->viewport(), option.rect, 4000);
        else
            QToolTip::hideText();
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_cutPaths)
            option->text = FitPathToWidth(option->text, option->font, TextWidth(*option));
    }

private:
    // The width the style draws the text in: its text rectangle less the
    // focus frame's margin and a pixel on each side.
    static int TextWidth(const QStyleOptionViewItem& option) {
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
        return std::max(0, text.width() - 2 * margin);
    }

    bool m_cutPaths;
};

} // namespace

// ---- Model ----

TSmartAreaModel::TSmartAreaModel(TSmartAreas& areas, TSmartArea area, QObject* parent)
    : QAbstractTableModel(parent), m_areas(areas), m_area(area) {}

int TSmartAreaModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    const std::uint32_t count = m_area == kAreaKeep ? m_areas.KeepCount() : m_areas.CleanCount();
    return static_cast<int>(std::min<std::uint32_t>(count, INT32_MAX));
}

int TSmartAreaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant TSmartAreaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !ValidRow(index.row()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return DisplayFileText(StoredPath(index.row()));
    case Qt::CheckStateRole:
        return m_areas.IsChecked(ListRow(index.row())) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

Qt::ItemFlags TSmartAreaModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

bool TSmartAreaModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || !ValidRow(index.row()))
        return false;
    const bool wanted = value.toInt() != Qt::Unchecked;
    if (wanted == m_areas.IsChecked(ListRow(index.row())))
        return true;
    return Toggle(index.row());
}

bool TSmartAreaModel::Toggle(int row) {
    if (!ValidRow(row) || !m_areas.ToggleCheck(ListRow(row)))
        return false;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
    emit ChecksToggled();
    return true;
}

bool TSmartAreaModel::ToggleTree(int row) {
    if (!ValidRow(row) || !m_areas.ToggleCheckTree(ListRow(row)))
        return false;
    // The sub-folders follow the row; where they end is the area list's
    // business, so the rest of the area is repainted.
    emit dataChanged(index(row, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    emit ChecksToggled();
    return true;
}

void TSmartAreaModel::ChecksChanged() {
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

// ---- Grid ----

TSmartAreaGrid::TSmartAreaGrid(TSmartAreaModel* model, bool cutPaths, QWidget* parent)
    : QTableView(parent), m_model(model) {
    setModel(model);
    setItemDelegate(new TSmartAreaDelegate(cutPaths, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setTabKeyNavigation(false);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    // Fixed row heights, set before any rows arrive: the grid never measures
    // its rows.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    rows->setDefaultSectionSize(std::max(fontMetrics().height(), indicator) + 6);
}

bool TSmartAreaGrid::OnCheckBox(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return false;
    const QRect cell = visualRect(index);
    return pos.x() - cell.left() < verticalHeader()->defaultSectionSize() + 2;
}

bool TSmartAreaGrid::ClickCheckBox(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (!OnCheckBox(pos))
        return false;
    const int row = indexAt(pos).row();
    if (event->button() == Qt::LeftButton)
        return m_model->Toggle(row);
    if (event->button() == Qt::RightButton)
        return m_model->ToggleTree(row);
    return false;
}

void TSmartAreaGrid::mousePressEvent(QMouseEvent* event) {
    // The row becomes current first, so Space goes on where the mouse was.
    QTableView::mousePressEvent(event);
    ClickCheckBox(event);
}

void TSmartAreaGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a double click is a click of its own.
    if (!ClickCheckBox(event))
        QTableView::mouseDoubleClickEvent(event);
}

void TSmartAreaGrid::keyPressEvent(QKeyEvent* event) {
    // Space is the left click on the check box; Shift+Space the right click,
    // so that the keyboard can check a whole sub-tree too.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Space &&
        (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        const QModelIndex current = currentIndex();
        if (current.isValid()) {
            if (modifiers == Qt::ShiftModifier)
                m_model->ToggleTree(current.row());
            else
                m_model->Toggle(current.row());
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace vdx
