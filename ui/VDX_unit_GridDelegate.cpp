#include "ui/VDX_unit_GridDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "platform/qt/VDX_unit_Shell.h"
#include "ui/VDX_unit_ResultsModel.h"

namespace vdx {

QSize CheckBoxSize(const QWidget* widget) {
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
            style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget)};
}

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    if (index.data(kTitleRowRole).toBool()) {
        PaintTitle(painter, option, index);
        return;
    }
    if (index.data(kMarkCellRole).toBool()) {
        PaintCheck(painter, option, index);
        PaintGridLines(painter, option);
        return;
    }
    if (m_cutPaths && m_pathColumn >= 0 && index.data(kColumnIdRole).toInt() == m_pathColumn) {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        opt.text = FitPathToWidth(opt.text, opt.font, opt.rect.width() - 2 * margin);
        opt.textElideMode = Qt::ElideNone;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
    PaintGridLines(painter, option);
}

void TGridDelegate::PaintTitle(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // The bar spans the viewport; this cell paints only its own part of it.
    const int width = view ? view->viewport()->width() : option.rect.width();
    const QRect bar(0, option.rect.top(), std::max(width, option.rect.right() + 1),
                    option.rect.height());
    QStyleOptionButton button;
    button.initFrom(option.widget);
    button.rect = bar;
    const bool selected = option.state & QStyle::State_Selected;
    button.state = QStyle::State_Enabled | (selected ? QStyle::State_Sunken : QStyle::State_Raised);
    button.palette = option.palette;
    painter->save();
    painter->setClipRect(option.rect);
    style->drawControl(QStyle::CE_PushButtonBevel, &button, painter, option.widget);
    const QFont font = index.data(Qt::FontRole).value<QFont>();
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::ButtonText));
    const QRect text = bar.adjusted(6, 0, -4, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(kGroupTextRole).toString());
    if (selected && (option.state & QStyle::State_HasFocus)) {
        QStyleOptionFocusRect focus;
        focus.initFrom(option.widget);
        focus.rect = bar.adjusted(2, 2, -2, -2);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }
    painter->restore();
}

void TGridDelegate::PaintCheck(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The cell's background and selection without its own check box.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    QStyleOptionViewItem check(opt);
    const QSize size = CheckBoxSize(widget);
    check.rect = QRect(QPoint(0, 0), size);
    check.rect.moveCenter(option.rect.center());
    check.state = (option.state & ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange |
                                    QStyle::State_HasFocus)) |
                  QStyle::State_Enabled;
    switch (index.data(Qt::CheckStateRole).value<Qt::CheckState>()) {
    case Qt::Checked:
        check.state |= QStyle::State_On;
        break;
    case Qt::PartiallyChecked:
        check.state |= QStyle::State_NoChange;
        break;
    default:
        check.state |= QStyle::State_Off;
        break;
    }
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
}

void TGridDelegate::PaintGridLines(QPainter* painter, const QStyleOptionViewItem& option) {
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QColor color = QColor::fromRgba(
        static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, widget)));
    painter->save();
    painter->setPen(color);
    const QRect& r = option.rect;
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}

} // namespace vdx
