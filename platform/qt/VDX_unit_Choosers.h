#pragma once
// The colour and font choosers of the Options window: Qt's own dialogs
// (QColorDialog, QFontDialog). QFontDialog has no colour, so a font's colour
// is chosen with the colour chooser. Tests answer both through hooks instead
// of showing them.

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vdx {

// Shows the colour dialog (every colour may be chosen) starting at color.
// True when the user chose one, which is then in color; false leaves color
// as it was.
bool ChooseColor(QWidget* owner, const QString& title, QColor& color);

// Shows the font dialog starting at font; true when the user chose one,
// which is then in font.
bool ChooseFont(QWidget* owner, const QString& title, QFont& font);

// What one showing of a chooser is asked.
struct TColorRequest {
    QWidget* owner = nullptr;
    QString title;
    QColor initial;
};
struct TFontRequest {
    QWidget* owner = nullptr;
    QString title;
    QFont initial;
};

// Answer the choosers instead of showing them: the choice, or nullopt for
// Cancel. An empty hook restores the real dialog.
using TColorChooserHook = std::function<std::optional<QColor>(const TColorRequest&)>;
using TFontChooserHook = std::function<std::optional<QFont>(const TFontRequest&)>;
void SetColorChooserHook(TColorChooserHook hook);
void SetFontChooserHook(TFontChooserHook hook);

} // namespace vdx
