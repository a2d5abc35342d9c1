#include "platform/qt/VDX_unit_Choosers.h"

#include <QColorDialog>
#include <QFontDialog>
#include <utility>

namespace vdx {

namespace {

TColorChooserHook& ColorHook() {
    static TColorChooserHook hook;
    return hook;
}

TFontChooserHook& FontHook() {
    static TFontChooserHook hook;
    return hook;
}

} // namespace

void SetColorChooserHook(TColorChooserHook hook) {
    ColorHook() = std::move(hook);
}

void SetFontChooserHook(TFontChooserHook hook) {
    FontHook() = std::move(hook);
}

bool ChooseColor(QWidget* owner, const QString& title, QColor& color) {
    std::optional<QColor> chosen;
    if (ColorHook()) {
        chosen = ColorHook()(TColorRequest{owner, title, color});
    } else {
        const QColor picked = QColorDialog::getColor(color, owner, title);
        // An invalid colour is how the dialog says Cancel.
        if (picked.isValid())
            chosen = picked;
    }
    if (!chosen || !chosen->isValid())
        return false;
    color = *chosen;
    return true;
}

bool ChooseFont(QWidget* owner, const QString& title, QFont& font) {
    std::optional<QFont> chosen;
    if (FontHook()) {
        chosen = FontHook()(TFontRequest{owner, title, font});
    } else {
        bool ok = false;
        const QFont picked = QFontDialog::getFont(&ok, font, owner, title);
        if (ok)
            chosen = picked;
    }
    if (!chosen)
        return false;
    font = *chosen;
    return true;
}

} // namespace vdx
