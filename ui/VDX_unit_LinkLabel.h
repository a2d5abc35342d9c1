#pragma once
// A label that can act as a link: the paths of log files that a click opens
// in the text editor. Its text is always plain (a path holding "<" stays a
// path); while it is a link it is drawn underlined in the palette's link
// colour with a hand cursor, is reached with Tab and pressed with Enter or
// Space as well as with the mouse.

#include <QLabel>

namespace vdx {

class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(QWidget* parent = nullptr);

    // Turns the link look and behaviour on or off; off, it is an ordinary
    // label that ignores clicks.
    void SetLink(bool on);
    bool IsLink() const { return m_link; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool m_link = false;
    bool m_pressed = false;
};

} // namespace vdx
