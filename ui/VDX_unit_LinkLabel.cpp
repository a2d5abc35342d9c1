#include "ui/VDX_unit_LinkLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace vdx {

TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    SetLink(false);
}

void TLinkLabel::SetLink(bool on) {
    m_link = on;
    if (on) {
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        // The palette's link colour, so that a dark theme keeps it readable.
        QPalette p = palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Link));
        setPalette(p);
    } else {
        // An empty font and palette resolve nothing: the label takes its
        // window's again.
        setFont(QFont());
        setPalette(QPalette());
    }
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

void TLinkLabel::mousePressEvent(QMouseEvent* e) {
    m_pressed = m_link && e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* e) {
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->pos());
    m_pressed = false;
    QLabel::mouseReleaseEvent(e);
    if (click)
        emit clicked();
}

void TLinkLabel::keyPressEvent(QKeyEvent* e) {
    if (m_link &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(e);
}

void TLinkLabel::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    if (!m_link || !hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    const int textWidth = fontMetrics().horizontalAdvance(text());
    QRect r = contentsRect();
    if (alignment() & Qt::AlignRight)
        r.setLeft(std::max(r.left(), r.right() - textWidth - 2));
    else
        r.setWidth(std::min(r.width(), textWidth + 2));
    option.rect = r;
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

} // namespace vdx
