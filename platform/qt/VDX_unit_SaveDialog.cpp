#include "platform/qt/VDX_unit_SaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <utility>

namespace vdx {

namespace {

TSaveDialogHook& Hook() {
    static TSaveDialogHook hook;
    return hook;
}

} // namespace

void SetSaveDialogHook(TSaveDialogHook hook) {
    Hook() = std::move(hook);
}

std::optional<QString> AskSaveFileName(const TSaveDialogRequest& request) {
    if (Hook())
        return Hook()(request);
    QFileDialog dialog(request.owner, request.title);
    dialog.setObjectName(QStringLiteral("dlgSaveReport"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    const QFileInfo proposed(request.proposedPath);
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace vdx
