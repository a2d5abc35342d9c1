#pragma once
// How the result grids draw their cells: a group's title row as one bar
// across the visible width (each cell paints its own part of it, so no span
// is needed over a million rows), the mark cell as a check box centred in
// its cell, a long path shortened in its middle when the user asked for it,
// and grid lines under file rows only. Clicks and keys on check boxes are
// the grids' own business, never the delegate's.

#include <QStyledItemDelegate>

namespace vdx {

class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TGridDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    // Paths that do not fit their cell lose folder names in their middle.
    void SetCutPaths(bool on) { m_cutPaths = on; }
    // The column identifier whose texts are paths (-1: none).
    void SetPathColumn(int id) { m_pathColumn = id; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex&) override {
        return false;
    }

private:
    void PaintTitle(QPainter* painter, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const;
    void PaintCheck(QPainter* painter, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const;
    static void PaintGridLines(QPainter* painter, const QStyleOptionViewItem& option);

    bool m_cutPaths = false;
    int m_pathColumn = -1;
};

// The size of the style's check box indicator in widget.
QSize CheckBoxSize(const QWidget* widget);

} // namespace vdx
