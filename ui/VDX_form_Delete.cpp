#include "ui/VDX_form_Delete.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>
#include <utility>

#include "engine/VDX_unit_Helpers.h"
#include "engine/VDX_unit_ViewTexts.h"
#include "operations/VDX_unit_OperationRun.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_MessageBox.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "ui/VDX_form_DeleteConfirm.h"
#include "ui/VDX_form_SecurityAlert.h"
#include "ui/VDX_unit_DialogParts.h"
#include "ui/VDX_unit_OperationModel.h"

namespace vdx {

namespace {

constexpr int kHelpContext = 19;

// The files of the list on no volume the analysis judged: the table was
// full when their folder was scanned.
TUnjudgedFiles UnjudgedFiles(TOperationRun& run) {
    TUnjudgedFiles out;
    const TScanData& store = run.Store();
    const std::size_t volumes = run.Drives().Count();
    const TOperationList& list = run.List();
    for (std::int32_t row = 0; row < list.Count(); ++row) {
        const std::int32_t file = list.FileOf(row);
        if (file < 0 || store.FileVolume(static_cast<std::uint32_t>(file)) < volumes)
            continue;
        ++out.count;
        out.bytes += store.FileSize(static_cast<std::uint32_t>(file));
    }
    return out;
}

// Leaves nothing of an earlier confirmation in the run.
void ClearDeleteChoices(TOperationRun& run) {
    run.SetDeleteDirectly(false);
    run.SetPermanentVolumes({});
    run.SetAllowWholeGroups(false);
}

} // namespace

Tform_Delete::Tform_Delete(QWidget* owner, TSettings& settings, TOperationRun& run,
                           TTrashQuery query)
    : TOperationWindow(owner, settings, run, TColumnLayout::Delete, TPlacementWindow::Delete,
                       "actDeleteFiles"),
      m_query(std::move(query)) {
    setObjectName(QStringLiteral("form_Delete"));
    const QString view = ToQString(ViewCaption(m_list.View()));
    setWindowTitle(tr("Delete files from view '%1'").arg(view));
    SetHelpContext(this, kHelpContext);
    const QIcon icon = OwnerActionIcon(owner, "actResAct_Delete");
    setWindowIcon(icon);

    m_btnCommand->setText(tr("&Delete files"));
    m_btnCommand->setAccessibleName(tr("Delete files"));
    m_btnCommand->setObjectName(QStringLiteral("btnDeleteFiles"));
    m_btnCommand->setIcon(icon);
    m_actCommand->setText(tr("Delete files"));
    m_actCommand->setIcon(icon);

    m_btnOpenFile = MakeDialogButton(tr("&Open file"), "btnOpenFile");
    m_btnColumns = MakeDialogButton(tr("Co&lumns..."), "btnColumns");
    BindButtonToAction(m_btnOpenFile, m_grid->OpenAction());
    connect(m_btnColumns, &QPushButton::clicked, m_grid->ColumnsAction(), &QAction::trigger);

    auto* controls = new QGridLayout(m_gbxControls);
    controls->addWidget(m_btnExclude, 0, 0);
    controls->addWidget(m_btnCheckAll, 1, 0);
    controls->addWidget(m_btnOpenFile, 0, 1);
    controls->addWidget(m_btnColumns, 1, 1);
    controls->setRowStretch(2, 1);

    auto* pattern = new QGridLayout(m_gbxPattern);
    pattern->addWidget(m_lblPattern, 0, 0, 1, 2);
    pattern->addWidget(m_cmbPattern, 1, 0, 1, 2);
    pattern->addWidget(m_btnCheckPath, 2, 0);
    pattern->addWidget(m_btnCheckName, 2, 1);
    pattern->setRowStretch(3, 1);

    auto* gbxInfo = new QGroupBox(tr(" Information "));
    gbxInfo->setObjectName(QStringLiteral("gbxInfo"));
    auto* lblViewCaption = new QLabel(tr("View:"));
    lblViewCaption->setObjectName(QStringLiteral("lblViewCaption"));
    m_lblView = new QLabel(view);
    m_lblView->setObjectName(QStringLiteral("lblView"));
    m_lblView->setTextFormat(Qt::PlainText);
    auto* lblFilesCaption = new QLabel(tr("Files to delete:"));
    lblFilesCaption->setObjectName(QStringLiteral("lblFilesToDeleteCaption"));
    m_lblFilesToDelete = new QLabel;
    m_lblFilesToDelete->setObjectName(QStringLiteral("lblFilesToDelete"));
    m_lblFilesToDelete->setTextFormat(Qt::PlainText);
    auto* separator = new QFrame;
    separator->setObjectName(QStringLiteral("bvlInfo"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    m_chkDeleteDirectly = new QCheckBox(
        tr("Delete files directly (&quick delete - do not move files to the Recycle Bin)"));
    m_chkDeleteDirectly->setObjectName(QStringLiteral("chkDeleteDirectly"));
    m_chkDeleteDirectly->setAccessibleName(PlainCaption(m_chkDeleteDirectly->text()));
    m_chkDeleteDirectly->setChecked(settings.bDeleteDirectly);
    connect(m_chkDeleteDirectly, &QCheckBox::toggled, this, &Tform_Delete::RefreshOwn);

    auto* info = new QGridLayout(gbxInfo);
    info->addWidget(lblViewCaption, 0, 0);
    info->addWidget(m_lblView, 0, 1);
    info->addWidget(m_lblCheckedCaption, 1, 0);
    info->addWidget(m_lblChecked, 1, 1);
    info->addWidget(lblFilesCaption, 2, 0);
    info->addWidget(m_lblFilesToDelete, 2, 1);
    info->addWidget(separator, 3, 0, 1, 2);
    info->addWidget(m_chkDeleteDirectly, 4, 0, 1, 2);
    info->addWidget(m_lblTip, 5, 0, 1, 2);
    info->setColumnStretch(1, 1);
    info->setRowStretch(6, 1);

    auto* fileList = new QVBoxLayout(m_gbxFileList);
    fileList->addWidget(m_grid);

    auto* pnlInfo = new QWidget;
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    auto* panels = new QHBoxLayout(pnlInfo);
    panels->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    left->addWidget(m_gbxControls);
    left->addWidget(m_gbxPattern);
    panels->addLayout(left);
    panels->addWidget(gbxInfo, 1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(m_gbxFileList, 1);
    main->addWidget(pnlInfo);
    main->addLayout(MakeButtonRow());

    QWidget* order[] = {m_grid,         m_btnExclude,   m_btnCheckAll,
                        m_btnOpenFile,  m_btnColumns,   m_cmbPattern,
                        m_btnCheckPath, m_btnCheckName, m_chkDeleteDirectly,
                        m_btnCommand,   m_btnCancel,    m_btnHelp};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    const QList<QAction*> own = {m_actExclude, m_actCheckAll, m_actCommand};
    m_menu = MakeGroupedMenu(
        this, {own, m_grid->FileActions(), m_grid->SortActions(), m_grid->ColumnActions()});
    m_grid->SetContextMenu(m_menu);

    Prepare();
    m_grid->setFocus();
}

QString Tform_Delete::ListCaption() const {
    return tr(" Files to delete: %1 file(s), total size %2 bytes")
        .arg(GroupedNumber(static_cast<std::uint64_t>(m_list.Count())),
             GroupedNumber(m_list.TotalBytes()));
}

void Tform_Delete::RefreshOwn() {
    const QString count = GroupedNumber(static_cast<std::uint64_t>(m_list.Count()));
    const QString bytes = GroupedNumber(m_list.TotalBytes());
    m_lblFilesToDelete->setText(tr("%1 [%2 bytes] file(s)").arg(count, bytes));
    m_btnOpenFile->setEnabled(m_list.Count() > 0);
    const bool directly = m_chkDeleteDirectly->isChecked();
    m_lblTip->setText(
        directly ? tr("Press the button <%1> to delete all of %2 [%3 bytes] file(s) directly "
                      "(unrecoverable)")
                       .arg(CommandCaption(), count, bytes)
                 : tr("Press the button <%1> to delete all of %2 [%3 bytes] file(s) into Recycle "
                      "Bin")
                       .arg(CommandCaption(), count, bytes));
    QPalette palette = m_lblTip->palette();
    palette.setColor(QPalette::WindowText,
                     directly ? QColor(255, 0, 0) : this->palette().color(QPalette::WindowText));
    m_lblTip->setPalette(palette);
}

void Tform_Delete::Command() {
    if (!ConfirmCheckedRows(tr("delete")))
        return;

    bool wholeGroups = false;
    if (const int rc = m_run.BuildAlerts(); rc != 0) {
        MessageBoxCentered(
            this, u"The groups of the files could not be checked:\r\n" + SystemErrorText(rc),
            u"Delete files", TMsgButtons::Ok, TMsgIcon::Error);
        return;
    }
    if (m_run.Alerts().Count() > 0) {
        if (!ExecuteSecurityAlert(this, m_settings, m_run))
            return;
        wholeGroups = true;
    }

    const bool directly = m_chkDeleteDirectly->isChecked();
    m_run.SetDeleteDirectly(directly);
    TSafetyAnalysis analysis(m_run.Drives(), m_query);
    m_run.AnalyseSafety(analysis);
    if (!ExecuteDeleteConfirm(this, analysis, m_list.Count(), m_list.TotalBytes(),
                              UnjudgedFiles(m_run), directly)) {
        ClearDeleteChoices(m_run);
        return;
    }
    // Only the volumes whose verdict the user has just read may lose their
    // files for good.
    m_run.SetPermanentVolumes(analysis.PermanentVolumes());
    m_run.SetAllowWholeGroups(wholeGroups);
    accept();
}

bool ExecuteDelete(QWidget* owner, TSettings& settings, TOperationRun& run, TViewKind view,
                   TTrashQuery query) {
    ClearDeleteChoices(run);
    if (const int rc = run.BuildList(view); rc != 0) {
        MessageBoxCentered(owner,
                           u"The list of files could not be built:\r\n" + SystemErrorText(rc),
                           u"Delete files", TMsgButtons::Ok, TMsgIcon::Error);
        return false;
    }
    Tform_Delete window(owner, settings, run, std::move(query));
    const bool confirmed = window.exec() == QDialog::Accepted;
    if (!confirmed)
        ClearDeleteChoices(run);
    return confirmed;
}

} // namespace vdx
