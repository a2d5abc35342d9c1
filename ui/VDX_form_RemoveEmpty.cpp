#include "ui/VDX_form_RemoveEmpty.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/VDX_unit_Helpers.h"
#include "platform/qt/VDX_unit_FolderBrowser.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_MessageBox.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "platform/qt/VDX_unit_WindowPlacement.h"
#include "ui/VDX_form_FilterTree.h"
#include "ui/VDX_form_RemoveEmptyProgress.h"
#include "ui/VDX_unit_DialogParts.h"

namespace vdx {

namespace {

constexpr int kHelpContext = 31;
constexpr int kDropDownLines = 12;
constexpr int kListLines = 6;
constexpr std::u16string_view kAllFiles = u"*.*";

// An entry without its first "*.*".
std::u16string WithoutAllFiles(std::u16string entry) {
    if (const std::size_t at = entry.find(kAllFiles); at != std::u16string::npos)
        entry.erase(at, kAllFiles.size());
    return entry;
}

} // namespace

Tform_RemoveEmpty::Tform_RemoveEmpty(TSettings& settings, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_settings(settings), m_work(settings.removeEmpty) {
    setObjectName(QStringLiteral("form_RemoveEmpty"));
    setWindowTitle(tr("Remove empty folders"));
    SetHelpContext(this, kHelpContext);
    if (owner)
        if (auto* action = owner->window()->findChild<QAction*>(QStringLiteral("actRemoveEmpty")))
            setWindowIcon(action->icon());

    auto check = [this](const QString& caption, const char* name, bool on) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(PlainCaption(caption));
        box->setChecked(on);
        return box;
    };

    // Start folder.
    auto* gbxFolder = new QGroupBox(tr("Start folder"), this);
    gbxFolder->setObjectName(QStringLiteral("gbxMainFolder"));
    m_cmbMainFolder = new QComboBox(this);
    m_cmbMainFolder->setObjectName(QStringLiteral("cmbMainFolder"));
    m_cmbMainFolder->setAccessibleName(tr("Start folder"));
    m_cmbMainFolder->setEditable(true);
    m_cmbMainFolder->lineEdit()->setAccessibleName(tr("Start folder"));
    // Enter must press Start, not add the text to the list.
    m_cmbMainFolder->setInsertPolicy(QComboBox::NoInsert);
    m_cmbMainFolder->setMaxVisibleItems(kDropDownLines);
    m_cmbMainFolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_cmbMainFolder->setMinimumContentsLength(40);
    OpenDropDownOnDoubleClick(m_cmbMainFolder);
    m_btnBrowse = MakeDialogButton(tr("&Browse..."), "btnBrowse");
    m_chkSubfolders = check(tr("Include sub &folders"), "chkSubfolders", m_work.bSubFolders);
    m_chkAllowHidden =
        check(tr("Remove folders with H&IDDEN attribute"), "chkAllowHidden", m_work.bAllowRemoveH);
    m_chkAllowSystem =
        check(tr("Remove folders with S&YSTEM attribute"), "chkAllowSystem", m_work.bAllowRemoveS);
    m_chkRemoveLog =
        check(tr("Store removing results into a &log-file"), "chkRemoveLog", m_work.bStoreLog);
    auto* folderLayout = new QGridLayout(gbxFolder);
    folderLayout->addWidget(m_cmbMainFolder, 0, 0);
    folderLayout->addWidget(m_btnBrowse, 0, 1);
    folderLayout->addWidget(m_chkSubfolders, 1, 0, 1, 2);
    folderLayout->addWidget(m_chkAllowHidden, 2, 0, 1, 2);
    folderLayout->addWidget(m_chkAllowSystem, 3, 0, 1, 2);
    folderLayout->addWidget(m_chkRemoveLog, 4, 0, 1, 2);

    // Include and exclude folders.
    struct TListTexts {
        QString group, accessible, select, clear;
        const char *groupName, *listName, *selectName, *clearName;
    };
    const TListTexts texts[2] = {
        {tr("Include specifications (folders to be considered for deleting)"),
         tr("Include specifications"), tr("Selec&t..."), tr("Clea&r"), "gbxInclude", "memInclude",
         "btnSelectInclude", "btnClearInclude"},
        {tr("Exclude specifications (folders to be ignored while deleting)"),
         tr("Exclude specifications"), tr("S&elect..."), tr("Cle&ar"), "gbxExclude", "memExclude",
         "btnSelectExclude", "btnClearExclude"},
    };
    QGroupBox* groups[2] = {};
    for (int i = 0; i < 2; ++i) {
        const TListTexts& t = texts[i];
        groups[i] = new QGroupBox(t.group, this);
        groups[i]->setObjectName(QString::fromLatin1(t.groupName));
        m_lists[i] = new QListWidget(this);
        m_lists[i]->setObjectName(QString::fromLatin1(t.listName));
        m_lists[i]->setAccessibleName(t.accessible);
        m_lists[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_lists[i]->setUniformItemSizes(true);
        // Room for a handful of entries; more scroll.
        m_lists[i]->setFixedHeight(m_lists[i]->fontMetrics().lineSpacing() * kListLines +
                                   2 * m_lists[i]->frameWidth() + 4);
        m_btnSelect[i] = MakeDialogButton(t.select, t.selectName);
        m_btnClear[i] = MakeDialogButton(t.clear, t.clearName);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(m_btnSelect[i]);
        buttons->addWidget(m_btnClear[i]);
        buttons->addStretch(1);
        auto* layout = new QHBoxLayout(groups[i]);
        layout->addWidget(m_lists[i], 1);
        layout->addLayout(buttons);
        const bool include = i == 0;
        connect(m_btnSelect[i], &QPushButton::clicked, this,
                [this, include] { SelectFolders(include); });
        connect(m_btnClear[i], &QPushButton::clicked, this,
                [this, include] { ClearList(include); });
        ShowList(include);
    }

    // Buttons.
    auto* start = MakeDialogButton(tr("&Start"), "btnStart");
    start->setDefault(true);
    start->setAutoDefault(true);
    auto* cancel = MakeDialogButton(tr("&Cancel"), "btnCancel");
    auto* help = MakeDialogButton(tr("&Help"), "btnHelp");
    connect(start, &QPushButton::clicked, this, &Tform_RemoveEmpty::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
    connect(m_btnBrowse, &QPushButton::clicked, this, &Tform_RemoveEmpty::Browse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(start);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(gbxFolder);
    outer->addWidget(groups[0]);
    outer->addWidget(groups[1]);
    outer->addLayout(buttons);

    FillHistoryCombo(m_cmbMainFolder, m_settings.removeHistory, m_work.MainFolder, true);
    m_cmbMainFolder->setFocus();
}

void Tform_RemoveEmpty::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CenterOverOwner(this, parentWidget());
}

void Tform_RemoveEmpty::ShowList(bool include) {
    const int i = include ? 0 : 1;
    const TStrList& list = include ? m_work.IncludeList : m_work.ExcludeList;
    m_lists[i]->clear();
    for (const TStrItem& item : list)
        m_lists[i]->addItem(DisplayFileText(item.text));
    m_btnClear[i]->setEnabled(!list.empty());
}

bool Tform_RemoveEmpty::CheckStartFolder(std::u16string& folder) {
    const std::u16string typed = TrimText(ToU16(m_cmbMainFolder->currentText()));
    // A path is never cut: a longer expansion names no folder.
    std::u16string expanded;
    const bool fits = ExpandPathEnvVars(typed, expanded) == 0;
    if (!fits)
        expanded = ExpandEnvVars(typed);
    expanded = TrimText(expanded);
    if (expanded.empty()) {
        m_cmbMainFolder->setFocus();
        MessageBoxCentered(
            this, u"Please enter a main folder for scan.\r\nClick <Browse> button to select one.",
            u"Warning: missed field", TMsgButtons::Ok, TMsgIcon::Warning);
        return false;
    }
    // Only an absolute path names the same folder for the remover as here.
    if (!fits || expanded.front() != kPathDelim || !FolderExists(expanded)) {
        m_cmbMainFolder->setFocus();
        MessageBoxCentered(this,
                           u"The folder you typed does not exist:\r\n\r\n" + expanded +
                               u"\r\n\r\nPlease enter a main folder for scan. Click <Browse> "
                               u"button to select one.",
                           u"Invalid folder path", TMsgButtons::Ok, TMsgIcon::Warning);
        return false;
    }
    folder = expanded;
    return true;
}

void Tform_RemoveEmpty::Browse() {
    std::u16string folder = ExpandEnvVars(TrimText(ToU16(m_cmbMainFolder->currentText())));
    if (!BrowseForFolder(this, u"Select main folder", u"", folder))
        return;
    m_cmbMainFolder->setEditText(ToQString(folder));
    m_cmbMainFolder->setFocus();
}

void Tform_RemoveEmpty::SelectFolders(bool include) {
    std::u16string folder;
    if (!CheckStartFolder(folder))
        return;
    const std::u16string base = AddTrailingBackslash(folder);
    // "/" for the root gives "": every entry begins with "/" itself.
    const std::u16string head = RemoveTrailingBackslash(base);
    TStrList& list = include ? m_work.IncludeList : m_work.ExcludeList;
    std::vector<std::u16string> paths;
    for (const TStrItem& item : list)
        paths.push_back(head + WithoutAllFiles(item.text));

    const QString caption = include ? tr("Select folders to be considered for search empty folders")
                                    : tr("Select folders to be ignored while search empty folders");
    std::vector<std::u16string> selected;
    if (!ExecuteFilterTree(this, caption, base, paths, selected))
        return;
    list.clear();
    for (const std::u16string& path : selected) {
        // The part after the start folder, with the "/" that follows it.
        std::u16string entry = path.substr(std::min(head.size(), path.size()));
        if (entry.empty())
            entry = std::u16string(1, kPathDelim); // the start folder itself
        if (FolderExists(path))
            entry = AddTrailingBackslash(entry) + std::u16string(kAllFiles);
        list.push_back(TStrItem{std::move(entry)});
    }
    ShowList(include);
}

void Tform_RemoveEmpty::ClearList(bool include) {
    (include ? m_work.IncludeList : m_work.ExcludeList).clear();
    ShowList(include);
    // The button has just disabled itself; the focus stays in its group.
    m_lists[include ? 0 : 1]->setFocus();
}

void Tform_RemoveEmpty::accept() {
    std::u16string folder;
    if (!CheckStartFolder(folder))
        return;
    const std::u16string typed = TrimText(ToU16(m_cmbMainFolder->currentText()));
    m_work.MainFolder = typed;
    m_work.bSubFolders = m_chkSubfolders->isChecked();
    m_work.bAllowRemoveH = m_chkAllowHidden->isChecked();
    m_work.bAllowRemoveS = m_chkAllowSystem->isChecked();
    m_work.bStoreLog = m_chkRemoveLog->isChecked();
    m_settings.AddToHistory(m_settings.removeHistory, typed);
    m_settings.removeEmpty = m_work;
    QDialog::accept();
}

bool ExecuteRemoveEmpty(QWidget* owner, TSettings& settings, const TWorkerCallerWrap& wrap) {
    {
        Tform_RemoveEmpty window(settings, owner);
        if (window.exec() != QDialog::Accepted)
            return false;
    }
    Tform_RemoveEmpty_Progress progress(settings, owner);
    progress.SetCallerWrap(wrap);
    progress.exec();
    return true;
}

} // namespace vdx
