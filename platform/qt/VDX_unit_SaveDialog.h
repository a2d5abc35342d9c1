#pragma once
// The save dialog of the commands that write a file the user names (the
// report): Qt's file dialog in save mode, asking before it overwrites and
// never resolving symbolic links. Tests answer it through a hook.

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vdx {

struct TSaveDialogRequest {
    QWidget* owner = nullptr;
    QString title;
    QString filter;        // "Comma separated values (*.csv *.CSV)"
    QString defaultSuffix; // added to a name typed without one
    QString proposedPath;  // the folder it opens in and the name it proposes
};

// The path the user chose, or nullopt when the dialog was cancelled.
std::optional<QString> AskSaveFileName(const TSaveDialogRequest& request);

// Answers the dialog instead of showing it; an empty hook restores the real
// dialog.
using TSaveDialogHook = std::function<std::optional<QString>(const TSaveDialogRequest&)>;
void SetSaveDialogHook(TSaveDialogHook hook);

} // namespace vdx
