#include "ui/VDX_form_AlertFiles.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/VDX_unit_Helpers.h"
#include "operations/VDX_unit_OperationList.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "ui/VDX_unit_DialogParts.h"
#include "ui/VDX_unit_OperationModel.h"

namespace vdx {

namespace {

constexpr int kHelpContext = 50;

} // namespace

Tform_AlertFiles::Tform_AlertFiles(QWidget* owner, TSettings& settings, const TScanData& store,
                                   TAlertList& alerts)
    : QDialog(owner), m_settings(settings) {
    setObjectName(QStringLiteral("form_AlertFiles"));
    setWindowTitle(tr(" Security alert to files delete"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    SetHelpContext(this, kHelpContext);

    m_model = new TOperationModel(store, alerts, this);
    m_grid = new TOperationGrid(settings, settings.Columns(TColumnLayout::Alert), m_model);
    m_grid->setObjectName(QStringLiteral("DGAlertFiles"));
    m_grid->setAccessibleName(tr("Alerted files"));
    m_grid->SetAdjustOnEveryResize(true);
    m_grid->SetContextMenu(MakeGroupedMenu(
        this, {m_grid->FileActions(), m_grid->SortActions(), m_grid->ColumnActions()}));

    m_gbxFiles = new QGroupBox(tr(" List of alerted files: %1 file(s), total size %2 bytes")
                                   .arg(GroupedNumber(static_cast<std::uint64_t>(alerts.Count())),
                                        GroupedNumber(alerts.TotalBytes())));
    m_gbxFiles->setObjectName(QStringLiteral("gbxAlertFiles"));
    auto* files = new QVBoxLayout(m_gbxFiles);
    files->addWidget(m_grid);

    m_btnClose = MakeDialogButton(tr("&Close"), "btnClose");
    m_btnClose->setDefault(true);
    m_btnClose->setAutoDefault(true);
    m_btnHelp = MakeDialogButton(tr("&Help"), "btnHelp");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    buttons->addWidget(m_btnHelp);

    auto* main = new QVBoxLayout(this);
    main->addWidget(m_gbxFiles, 1);
    main->addLayout(buttons);

    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });

    m_grid->ApplyLayout();
    m_grid->SortByLayout();
    m_grid->SelectRow(0);
    m_grid->setFocus();
}

void Tform_AlertFiles::showEvent(QShowEvent* event) {
    if (!m_placed) {
        m_placed = true;
        RestoreDialogPlacement(this, m_settings, TPlacementWindow::Alert);
    }
    QDialog::showEvent(event);
}

void Tform_AlertFiles::done(int result) {
    m_grid->StoreWidths();
    if (m_placed)
        StoreDialogPlacement(this, m_settings, TPlacementWindow::Alert);
    QDialog::done(result);
}

void ExecuteAlertFiles(QWidget* owner, TSettings& settings, const TScanData& store,
                       TAlertList& alerts) {
    Tform_AlertFiles dialog(owner, settings, store, alerts);
    dialog.exec();
}

} // namespace vdx
