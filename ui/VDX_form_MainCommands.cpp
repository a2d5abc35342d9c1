// The main window's commands: the search set, searching and comparing, the
// store, the dialogs it opens.

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QTreeView>
#include <QUrl>
#include <cerrno>
#include <memory>
#include <sys/stat.h>

#include "engine/VDX_unit_CsvReport.h"
#include "engine/VDX_unit_Helpers.h"
#include "engine/VDX_unit_ViewTexts.h"
#include "platform/VDX_unit_SystemError.h"
#include "platform/VDX_unit_Text.h"
#include "platform/qt/VDX_unit_SaveDialog.h"
#include "platform/qt/VDX_unit_Shell.h"
#include "ui/VDX_unit_ResultsArea.h"

#include "engine/VDX_unit_SearchRun.h"
#include "engine/VDX_unit_SetCheck.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/VDX_unit_Time.h"
#include "platform/qt/VDX_unit_MessageBox.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "ui/VDX_form_About.h"
#include "ui/VDX_form_Columns.h"
#include "ui/VDX_form_Main.h"
#include "ui/VDX_form_Options.h"
#include "ui/VDX_form_SmartMark.h"
#include "ui/VDX_form_ToolCustom.h"
#include "ui/VDX_unit_SearchSetModel.h"
#include "ui/VDX_unit_SetsStore.h"

namespace vdx {

void Tform_Main::AddPath() {
    auto path = std::make_unique<TSearchData>();
    if (!ExecutePathDialog(*path, true))
        return;
    SaveRowStates();
    m_setModel->SetGuard(false);
    TSearchSet& set = m_settings.currentSet;
    for (std::size_t i = 0; i < set.Count(); ++i) {
        set.Path(i)->selected = false;
        set.Path(i)->focused = false;
    }
    path->selected = true;
    path->focused = true;
    set.AddOwned(std::move(path));
    const TColumnList& layout = m_settings.Columns(TColumnLayout::SearchSet);
    set.Paths().SortByColumn(layout.sortColumn, layout.ascending);
    m_setModel->SetGuard(true);
    RestoreRowStates();
    UpdateActions();
}

void Tform_Main::EditPath() {
    const QModelIndexList rows = m_lsvCurrentSet->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return;
    TSearchData* path = m_settings.currentSet.Path(static_cast<std::size_t>(rows.front().row()));
    if (!path || !ExecutePathDialog(*path, false))
        return;
    SortSetList();
    SaveSettings(m_settings);
    m_lsvCurrentSet->viewport()->update();
}

void Tform_Main::DeletePath() {
    const QModelIndexList rows = m_lsvCurrentSet->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    TSearchSet& set = m_settings.currentSet;
    QString question;
    if (rows.size() == 1) {
        const TSearchData* path = set.Path(static_cast<std::size_t>(rows.front().row()));
        question = tr("Do you really want to remove from search the selected path '%1'?")
                       .arg(ToQString(path ? path->SearchPath : std::u16string()));
    } else {
        question = tr("You have %1 selected paths. Do you really want to remove them from search?")
                       .arg(rows.size());
    }
    if (MessageBoxCentered(this, ToU16(question), u"Confirm path deleting", TMsgButtons::YesNo,
                           TMsgIcon::Question) != kIdYes)
        return;
    SaveRowStates();
    for (std::size_t i = 0; i < set.Count(); ++i)
        set.Path(i)->removeMark = set.Path(i)->selected;
    m_setModel->SetGuard(false);
    set.RemoveMarked();
    m_setModel->SetGuard(true);
    RestoreRowStates();
    UpdateActions();
}

void Tform_Main::SelectAllPaths() {
    QItemSelectionModel* selection = m_lsvCurrentSet->selectionModel();
    const int count = m_setModel->rowCount();
    if (count == 0)
        return;
    if (selection->selectedRows().size() == count) {
        selection->clearSelection();
    } else {
        selection->select(
            QItemSelection(m_setModel->index(0, 0),
                           m_setModel->index(count - 1, m_setModel->columnCount() - 1)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    UpdateActions();
}

void Tform_Main::StartSearch() {
    m_searchStartDays = NowDateTime();
    const TSetCheckResult check = CheckSearchSet(m_settings.currentSet);
    if (!check.ok) {
        // The refused pair is selected so that the user sees which paths clash.
        QItemSelectionModel* selection = m_lsvCurrentSet->selectionModel();
        selection->clearSelection();
        for (std::size_t index : check.selectIndexes) {
            const QModelIndex row = m_setModel->index(static_cast<int>(index), 0);
            selection->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        MessageBoxCentered(this, check.message, check.title, TMsgButtons::Ok, TMsgIcon::Warning);
        UpdateActions();
        return;
    }
    RunSearch();
}

// The scan information, and the comparison when its button asked for it.
void Tform_Main::ShowScanInfo() {
    if (ExecuteScanInfoWindow() == kIdYes)
        ContentCompare();
}

void Tform_Main::StoreCommand(int which) {
    // The commands refuse quietly when their action is disabled (a key
    // that reached them through the list, a double click on an empty list).
    static const char* const kActions[] = {"actStore_Save", "actStore_Load", "actStore_Rename",
                                           "actStore_Delete"};
    UpdateActions();
    if (which < 0 || which > 3 || !Action(QString::fromLatin1(kActions[which]))->isEnabled())
        return;
    switch (which) {
    case 0:
        SaveRowStates();
        StoreSave(this, m_settings, *m_lbxSetsStore);
        break;
    case 1:
        SaveRowStates();
        if (StoreLoad(this, m_settings, *m_lbxSetsStore)) {
            // The loaded set's rows carry no selection; show it sorted.
            m_setModel->SetGuard(false);
            const TColumnList& layout = m_settings.Columns(TColumnLayout::SearchSet);
            m_settings.currentSet.Paths().SortByColumn(layout.sortColumn, layout.ascending);
            m_setModel->SetGuard(true);
            RestoreRowStates();
        }
        break;
    case 2:
        StoreRename(this, m_settings, *m_lbxSetsStore);
        break;
    case 3:
        StoreDelete(this, m_settings, *m_lbxSetsStore);
        break;
    }
    UpdateActions();
}

void Tform_Main::SetColumnsDialog() {
    TColumnList& layout = m_settings.Columns(TColumnLayout::SearchSet);
    // The present widths go into the layout first, so the dialog shows them.
    QHeaderView* header = m_lsvCurrentSet->header();
    for (int logical = 0; logical < header->count(); ++logical)
        if (TColumnBag* bag = layout.FindDefinition(m_setModel->ColumnId(logical)))
            bag->width = header->sectionSize(logical);
    if (!ExecuteColumns(this, layout))
        return;
    SaveRowStates();
    m_setModel->SetGuard(false);
    BuildSetColumns();
    m_setModel->SetGuard(true);
    RestoreRowStates();
    if (layout.autosize)
        AdjustSetColumns();
    UpdateActions();
}

void Tform_Main::CustomizeToolBar(TToolBarKind kind) {
    ExecuteToolCustom(this, m_settings.Tool(kind), ToolActions());
    ApplyPaneMinimums();
}

void Tform_Main::FileCommand(int which) {
    UpdateActions();
    if (which < 0 || which > 3 || !m_results->FileRowCurrent())
        return;
    const TScanData& store = m_run.Store();
    const std::u16string path =
        store.FullPath(static_cast<std::uint32_t>(m_results->CurrentFile().Value()));
    TShellResult result;
    // A file gone since the search fails every action the same way (the
    // file manager would show its folder without it).
    struct stat info {};
    if (::lstat(EncodeFileName(path).c_str(), &info) != 0) {
        result.errorCode = errno;
        result.shellCode = 2; // the specified file was not found
    } else {
        switch (which) {
        case 0:
            result = OpenFile(this, path);
            break;
        case 1:
            result = OpenWithNotepad(this, path);
            break;
        case 2:
            result = ExploreFolder(this, path);
            break;
        default:
            result = ShowProperties(this, path);
            break;
        }
    }
    if (result.Ok())
        return;
    static const char16_t* const kCaptions[] = {u"File opening failed", u"File opening failed",
                                                u"Explore file folder failed",
                                                u"File properties failed"};
    std::u16string text = SystemErrorText(result.errorCode);
    text += u"\r\n\r\n";
    text += ToU16(DisplayFileText(path));
    text += u"\r\n\r\n";
    text += ToU16(ShellErrorText(result.shellCode));
    MessageBoxCentered(this, text, kCaptions[which], TMsgButtons::Ok, TMsgIcon::Warning);
}

void Tform_Main::MarkGroup() {
    UpdateActions();
    if (Action(QStringLiteral("actResAct_MarkGroup"))->isEnabled())
        m_results->MarkCurrentGroup();
}

void Tform_Main::MarkAll() {
    UpdateActions();
    if (Action(QStringLiteral("actResAct_MarkAll"))->isEnabled())
        m_results->MarkAll();
}

void Tform_Main::SmartMark() {
    UpdateActions();
    if (!Action(QStringLiteral("actResAct_SmartMark"))->isEnabled())
        return;
    // New marks reach the grids, navigator and status bar through the
    // store's notice; a cancelled window changed nothing to show.
    ExecuteSmartMark(this, m_settings, m_run.Store(), ViewOfTab(m_currentView));
    UpdateStatusBar();
    UpdateActions();
}

void Tform_Main::ResultColumnsDialog() {
    TColumnList& layout = m_settings.Columns(TColumnLayout::Results);
    m_results->CollectWidths();
    if (!ExecuteColumns(this, layout))
        return;
    m_results->ApplyColumns();
    UpdateActions();
}

void Tform_Main::SaveReport() {
    UpdateActions();
    if (!Action(QStringLiteral("actResAct_Report"))->isEnabled())
        return;
    const TViewKind view = ViewOfTab(m_currentView);
    const QString viewName = ToQString(ViewCaption(view));
    // The report folder, its references expanded, is made when missing so
    // that the dialog opens in it.
    std::u16string folder = ExpandEnvVars(m_settings.ReportFolder);
    if (!folder.empty() && folder.back() != u'/')
        folder += u'/';
    if (!folder.empty())
        QDir().mkpath(ToQString(folder));
    TSaveDialogRequest request;
    request.owner = this;
    request.title = tr("Save search results from view '%1'").arg(viewName);
    request.filter = tr("Comma separated values (*.csv *.CSV)");
    request.defaultSuffix = QStringLiteral("csv");
    request.proposedPath = ToQString(ProposedReportPath(folder, view, FormatStampNow()));
    const std::optional<QString> chosen = AskSaveFileName(request);
    if (!chosen || chosen->isEmpty())
        return;
    TCsvReportOptions options;
    options.m_summary = m_settings.bReport_Summary;
    options.m_groups = m_settings.bReport_Groups;
    const std::u16string path = ToU16(*chosen);
    TCsvSaveResult saved;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        saved = SaveCsvReport(path, m_run.Store(), view, options);
        QApplication::restoreOverrideCursor();
    }
    if (saved.m_error != 0) {
        // Not silent, unlike a report that was never begun: the user asked
        // for a file and must learn that there is none.
        std::u16string text = u"The report could not be saved to the CSV file\r\n\r\n\"";
        text += path;
        text += u"\"\r\n\r\n";
        text += SystemErrorText(saved.m_error);
        MessageBoxCentered(this, text, u"Report is not saved", TMsgButtons::Ok, TMsgIcon::Warning);
        return;
    }
    std::u16string text = u"The report was successfelly saved to the CSV file \r\n\r\n\"";
    text += path;
    text += u"\"";
    MessageBoxCentered(this, text, u"Report is saved", TMsgButtons::Ok, TMsgIcon::Warning);
}

void Tform_Main::OpenWebsite() {
    QDesktopServices::openUrl(MakerWebsiteUrl());
}

void Tform_Main::OpenFeedback() {
    QDesktopServices::openUrl(SupportMailUrl());
}

void Tform_Main::OpenOptions(int page) {
    if (!ExecuteOptions(this, m_settings, page))
        return;
    // Fonts, colours and the path setting of the grids may have changed.
    m_results->ApplyLook();
    if (m_settings.Columns(TColumnLayout::Results).autosize)
        m_results->AdjustColumns();
    SaveSettings(m_settings);
    UpdateActions();
}

} // namespace vdx
