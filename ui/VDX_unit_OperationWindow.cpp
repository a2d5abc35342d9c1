#include "ui/VDX_unit_OperationWindow.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "engine/VDX_unit_Helpers.h"
#include "operations/VDX_unit_OperationRun.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_MessageBox.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "ui/VDX_unit_DialogParts.h"
#include "ui/VDX_unit_OperationModel.h"

namespace vdx {

namespace {

constexpr int kPatternDropDownLines = 20;

} // namespace

void BindButtonToAction(QPushButton* button, QAction* action) {
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button,
                     [button, action] { button->setEnabled(action->isEnabled()); });
    button->setEnabled(action->isEnabled());
}

TOperationWindow::TOperationWindow(QWidget* owner, TSettings& settings, TOperationRun& run,
                                   TColumnLayout layout, TPlacementWindow placement,
                                   const char* commandName)
    : QDialog(owner), m_settings(settings), m_run(run), m_list(run.List()),
      m_layout(settings.Columns(layout)), m_placement(placement) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);

    m_model = new TOperationModel(run.Store(), m_list, this);
    m_grid = new TOperationGrid(settings, m_layout, m_model);
    m_grid->setObjectName(QStringLiteral("SG_Operations"));
    m_grid->setAccessibleName(tr("Files"));
    m_gbxFileList = new QGroupBox;
    m_gbxFileList->setObjectName(QStringLiteral("gbxFileList"));

    m_gbxControls = new QGroupBox(tr(" File list controls "));
    m_gbxControls->setObjectName(QStringLiteral("gbxControls"));
    m_btnExclude = MakeDialogButton(tr("E&xclude checked files from list"), "btnExclude");
    m_btnCheckAll = MakeDialogButton(tr("Check/&Uncheck all files"), "btnCheckAll");

    m_gbxPattern = new QGroupBox(tr("Check files by folder or name pattern"));
    m_gbxPattern->setObjectName(QStringLiteral("gbxPattern"));
    m_lblPattern = new QLabel(tr("&Type pattern to check:"));
    m_lblPattern->setObjectName(QStringLiteral("lblPattern"));
    m_cmbPattern =
        MakeHistoryCombo("cmbPattern", tr("Type pattern to check"), kPatternDropDownLines);
    m_cmbPattern->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cmbPattern->setMinimumContentsLength(16);
    OpenDropDownOnDoubleClick(m_cmbPattern);
    m_lblPattern->setBuddy(m_cmbPattern);
    m_btnCheckPath = MakeDialogButton(tr("Check by p&ath"), "btnCheckPath");
    m_btnCheckName = MakeDialogButton(tr("Check by &name"), "btnCheckName");

    m_lblCheckedCaption = new QLabel(tr("Checked files:"));
    m_lblCheckedCaption->setObjectName(QStringLiteral("lblCheckedCaption"));
    m_lblChecked = new QLabel;
    m_lblChecked->setObjectName(QStringLiteral("lblChecked"));
    m_lblChecked->setTextFormat(Qt::PlainText);
    m_lblTip = new QLabel;
    m_lblTip->setObjectName(QStringLiteral("lbl_Tip"));
    m_lblTip->setTextFormat(Qt::PlainText);
    m_lblTip->setWordWrap(true);

    m_actExclude = new QAction(tr("Exclude checked files from list"), this);
    m_actExclude->setObjectName(QStringLiteral("actExcludeChecked"));
    m_actCheckAll = new QAction(tr("Check/Uncheck all files"), this);
    m_actCheckAll->setObjectName(QStringLiteral("actCheckAll"));
    m_actCommand = new QAction(this);
    m_actCommand->setObjectName(QString::fromLatin1(commandName));

    m_btnCommand = MakeDialogButton(QString(), "btnCommand");
    m_btnCommand->setDefault(true);
    m_btnCommand->setAutoDefault(true);
    m_btnCancel = MakeDialogButton(tr("&Cancel"), "btnCancel");
    m_btnHelp = MakeDialogButton(tr("&Help"), "btnHelp");

    BindButtonToAction(m_btnExclude, m_actExclude);
    BindButtonToAction(m_btnCheckAll, m_actCheckAll);
    BindButtonToAction(m_btnCommand, m_actCommand);
    connect(m_actExclude, &QAction::triggered, this, &TOperationWindow::ExcludeChecked);
    connect(m_actCheckAll, &QAction::triggered, this, &TOperationWindow::CheckAll);
    connect(m_actCommand, &QAction::triggered, this, [this] {
        // The menu item and the button both come here; a disabled command
        // (an empty list) does nothing even when reached by its key.
        if (m_actCommand->isEnabled())
            Command();
    });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnHelp, &QPushButton::clicked, this,
            [this] { ShowHelpContext(property(kHelpContextProperty).toInt()); });
    connect(m_btnCheckPath, &QPushButton::clicked, this, [this] { CheckByPattern(true); });
    connect(m_btnCheckName, &QPushButton::clicked, this, [this] { CheckByPattern(false); });
    connect(m_cmbPattern, &QComboBox::editTextChanged, this,
            &TOperationWindow::UpdatePatternButtons);
    connect(m_grid, &TOperationGrid::ChecksToggled, this, &TOperationWindow::Refresh);
}

TOperationWindow::~TOperationWindow() = default;

void TOperationWindow::Prepare() {
    m_grid->ApplyLayout();
    m_grid->SortByLayout();
    if (m_layout.autosize)
        m_grid->AdjustColumns();
    FillPatternBox(m_settings.deletePatternHistory.Count() > 0
                       ? ToQString(m_settings.deletePatternHistory.Text(0))
                       : QString());
    m_grid->SelectRow(0);
    Refresh();
}

void TOperationWindow::FillPatternBox(const QString& text) {
    FillHistoryCombo(m_cmbPattern, m_settings.deletePatternHistory, ToU16(text), false);
}

void TOperationWindow::Refresh() {
    m_gbxFileList->setTitle(ListCaption());
    m_lblChecked->setText(CheckedFiguresText());
    const bool rows = m_list.Count() > 0;
    m_actCommand->setEnabled(rows);
    m_actCheckAll->setEnabled(rows);
    m_actExclude->setEnabled(m_list.CheckedCount() > 0);
    m_grid->UpdateActions();
    UpdatePatternButtons();
    RefreshOwn();
}

void TOperationWindow::UpdatePatternButtons() {
    const bool on = m_list.Count() > 0 && !TrimText(ToU16(m_cmbPattern->currentText())).empty();
    m_btnCheckPath->setEnabled(on);
    m_btnCheckName->setEnabled(on);
}

QString TOperationWindow::CheckedFiguresText() const {
    return tr("%1 [%2 bytes] of %3 [%4 bytes]")
        .arg(GroupedNumber(static_cast<std::uint64_t>(m_list.CheckedCount())),
             GroupedNumber(m_list.CheckedBytes()),
             GroupedNumber(static_cast<std::uint64_t>(m_list.Count())),
             GroupedNumber(m_list.TotalBytes()));
}

QHBoxLayout* TOperationWindow::MakeButtonRow() const {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnCommand);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnHelp);
    buttons->addStretch(1);
    return buttons;
}

QString TOperationWindow::CommandCaption() const {
    return PlainCaption(m_btnCommand->text());
}

void TOperationWindow::ExcludeChecked() {
    if (m_list.CheckedCount() == 0)
        return;
    m_list.ExcludeChecked();
    m_model->Reload();
    m_grid->SelectRow(0);
    Refresh();
}

void TOperationWindow::CheckAll() {
    if (m_list.Count() == 0)
        return;
    // Toggles between all and none.
    m_list.SetAllChecks(m_list.CheckedCount() != m_list.Count());
    m_model->ChecksChanged();
    Refresh();
}

void TOperationWindow::CheckByPattern(bool byPath) {
    const std::u16string pattern = TrimText(ToU16(m_cmbPattern->currentText()));
    if (pattern.empty() || m_list.Count() == 0)
        return;
    m_settings.AddToHistory(m_settings.deletePatternHistory, pattern);
    FillPatternBox(ToQString(pattern));
    m_list.CheckByPattern(pattern, byPath);
    m_model->ChecksChanged();
    Refresh();
}

bool TOperationWindow::ConfirmCheckedRows(const QString& verb) {
    if (m_list.CheckedCount() == 0)
        return true;
    const QString text =
        tr("You have selected %1 file(s) to exclude. Are you sure you want to %2 these files as "
           "well?\r\n\r\nHint: to exclude the files from list click the button <%3>")
            .arg(GroupedNumber(static_cast<std::uint64_t>(m_list.CheckedCount())), verb,
                 PlainCaption(m_btnExclude->text()));
    const QString caption = tr("Confirm %1 excluded files").arg(verb);
    return MessageBoxCentered(this, ToU16(text), ToU16(caption), TMsgButtons::YesNo,
                              TMsgIcon::Question, 1) == kIdYes;
}

void TOperationWindow::showEvent(QShowEvent* event) {
    if (!m_placed) {
        m_placed = true;
        RestoreDialogPlacement(this, m_settings, m_placement);
    }
    QDialog::showEvent(event);
}

void TOperationWindow::done(int result) {
    m_grid->StoreWidths();
    if (m_placed)
        StoreDialogPlacement(this, m_settings, m_placement);
    QDialog::done(result);
}

} // namespace vdx
