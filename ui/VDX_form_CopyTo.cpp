#include "ui/VDX_form_CopyTo.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "engine/VDX_unit_Helpers.h"
#include "engine/VDX_unit_ViewTexts.h"
#include "operations/VDX_unit_OperationRun.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/VDX_unit_Text.h"
#include "platform/qt/VDX_unit_FolderBrowser.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_MessageBox.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "ui/VDX_unit_DialogParts.h"
#include "ui/VDX_unit_OperationModel.h"

namespace vdx {

namespace {

constexpr int kCopyHelpContext = 23;
constexpr int kMoveHelpContext = 24;
constexpr int kDropDownLines = 20;

constexpr std::u16string_view kIncorrectField = u"Warning: incorrect field";

} // namespace

Tform_CopyTo::Tform_CopyTo(QWidget* owner, TSettings& settings, TOperationRun& run, bool move)
    : TOperationWindow(owner, settings, run, TColumnLayout::CopyMove, TPlacementWindow::CopyTo,
                       move ? "actMoveFiles" : "actCopyFiles"),
      m_move(move), m_verb(move ? tr("move") : tr("copy")),
      m_verbIng(move ? tr("moving") : tr("copying")) {
    setObjectName(QStringLiteral("form_CopyTo"));
    const QString view = ToQString(ViewCaption(m_list.View()));
    setWindowTitle(move ? tr("Move files from view '%1'").arg(view)
                        : tr("Copy files from view '%1'").arg(view));
    SetHelpContext(this, move ? kMoveHelpContext : kCopyHelpContext);
    const QIcon icon = OwnerActionIcon(owner, move ? "actResAct_MoveTo" : "actResAct_CopyTo");
    setWindowIcon(icon);
    m_choice.move = move;

    const QString command = move ? tr("Move files") : tr("Copy files");
    m_btnCommand->setText(move ? tr("&Move files") : tr("Co&py files"));
    m_btnCommand->setAccessibleName(command);
    m_btnCommand->setObjectName(move ? QStringLiteral("btnMoveFiles")
                                     : QStringLiteral("btnCopyFiles"));
    m_btnCommand->setToolTip(command);
    m_btnCommand->setIcon(icon);
    m_actCommand->setText(command);
    m_actCommand->setIcon(icon);

    auto* gbxCopyOptions = new QGroupBox(move ? tr(" Move options ") : tr(" Copy options "));
    gbxCopyOptions->setObjectName(QStringLiteral("gbxCopyOptions"));
    auto* lblMainFolder = new QLabel(tr("&Destination folder:"));
    lblMainFolder->setObjectName(QStringLiteral("lblMainFolder"));
    m_cmbMainFolder = MakeHistoryCombo("cmbMainFolder", tr("Destination folder"), kDropDownLines);
    m_cmbMainFolder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cmbMainFolder->setMinimumContentsLength(30);
    OpenDropDownOnDoubleClick(m_cmbMainFolder);
    // The history in the drop-down; the text starts empty.
    FillHistoryCombo(m_cmbMainFolder, settings.copyPathHistory, u"", true);
    lblMainFolder->setBuddy(m_cmbMainFolder);
    m_btnBrowse = MakeDialogButton(tr("&Browse..."), "btnBrowse");
    auto* lblDecision = new QLabel(tr("&When destination file exists:"));
    lblDecision->setObjectName(QStringLiteral("lblDecision"));
    m_cmbDecision = new QComboBox;
    m_cmbDecision->setObjectName(QStringLiteral("cmbDecision"));
    m_cmbDecision->setAccessibleName(tr("When destination file exists"));
    // In the order of TCollisionRule.
    m_cmbDecision->addItems({tr("Skip"), tr("Autorename"), tr("Overwrite")});
    m_cmbDecision->setCurrentIndex(0);
    lblDecision->setBuddy(m_cmbDecision);

    auto* options = new QGridLayout(gbxCopyOptions);
    options->addWidget(lblMainFolder, 0, 0);
    options->addWidget(m_cmbMainFolder, 0, 1);
    options->addWidget(m_btnBrowse, 0, 2);
    options->addWidget(lblDecision, 1, 0);
    options->addWidget(m_cmbDecision, 1, 1, Qt::AlignLeft);
    options->setColumnStretch(1, 1);

    auto* fileList = new QVBoxLayout(m_gbxFileList);
    fileList->addWidget(m_grid);

    auto* controls = new QVBoxLayout(m_gbxControls);
    controls->addWidget(m_btnExclude);
    controls->addWidget(m_btnCheckAll);
    controls->addStretch(1);

    auto* pattern = new QGridLayout(m_gbxPattern);
    pattern->addWidget(m_lblPattern, 0, 0);
    pattern->addWidget(m_cmbPattern, 0, 1);
    pattern->addWidget(m_btnCheckPath, 0, 2);
    pattern->addWidget(m_btnCheckName, 0, 3);
    pattern->addWidget(m_lblCheckedCaption, 1, 0);
    pattern->addWidget(m_lblChecked, 1, 1, 1, 3);
    pattern->addWidget(m_lblTip, 2, 0, 1, 4);
    pattern->setColumnStretch(1, 1);

    auto* pnlPatterns = new QWidget;
    pnlPatterns->setObjectName(QStringLiteral("pnlPatterns"));
    auto* panels = new QHBoxLayout(pnlPatterns);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->addWidget(m_gbxControls);
    panels->addWidget(m_gbxPattern, 1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(gbxCopyOptions);
    main->addWidget(m_gbxFileList, 1);
    main->addWidget(pnlPatterns);
    main->addLayout(MakeButtonRow());

    QWidget* order[] = {m_cmbMainFolder, m_btnBrowse,   m_cmbDecision, m_grid,
                        m_btnExclude,    m_btnCheckAll, m_cmbPattern,  m_btnCheckPath,
                        m_btnCheckName,  m_btnCommand,  m_btnCancel,   m_btnHelp};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    m_menu = MakeGroupedMenu(this, {{m_actExclude, m_actCheckAll},
                                    m_grid->FileActions(),
                                    {m_actCommand},
                                    m_grid->SortActions(),
                                    m_grid->ColumnActions()});
    m_grid->SetContextMenu(m_menu);
    connect(m_btnBrowse, &QPushButton::clicked, this, &Tform_CopyTo::Browse);

    Prepare();
    m_cmbMainFolder->setFocus();
}

QString Tform_CopyTo::ListCaption() const {
    const QString count = GroupedNumber(static_cast<std::uint64_t>(m_list.Count()));
    const QString bytes = GroupedNumber(m_list.TotalBytes());
    return m_move ? tr(" Files to move: %1 file(s), total size %2 bytes").arg(count, bytes)
                  : tr(" Files to copy: %1 file(s), total size %2 bytes").arg(count, bytes);
}

void Tform_CopyTo::RefreshOwn() {
    m_lblTip->setText(
        tr("Press the button <%1> to %2 all of %3 [%4 bytes] file(s) into destination folder")
            .arg(CommandCaption(), m_verb,
                 GroupedNumber(static_cast<std::uint64_t>(m_list.Count())),
                 GroupedNumber(m_list.TotalBytes())));
}

void Tform_CopyTo::Browse() {
    std::u16string folder = ExpandEnvVars(TrimText(ToU16(m_cmbMainFolder->currentText())));
    const std::u16string_view caption =
        m_move ? u"Select folder to move files into" : u"Select folder to copy files into";
    if (BrowseForFolder(this, caption, u"", folder))
        m_cmbMainFolder->setEditText(ToQString(folder));
    m_cmbMainFolder->setFocus();
}

void Tform_CopyTo::Command() {
    const std::u16string typed = TrimText(ToU16(m_cmbMainFolder->currentText()));
    if (typed.empty()) {
        MessageBoxCentered(this, u"You should define destination path", kIncorrectField,
                           TMsgButtons::Ok, TMsgIcon::Warning);
        m_cmbMainFolder->setFocus();
        return;
    }
    std::u16string destination;
    if (const int rc = ExpandPathEnvVars(typed, destination); rc != 0) {
        MessageBoxCentered(this, typed + u"\r\n\r\n" + SystemErrorText(rc), kIncorrectField,
                           TMsgButtons::Ok, TMsgIcon::Warning);
        m_cmbMainFolder->setFocus();
        return;
    }
    // A reference to an empty variable leaves nothing.
    if (destination.empty()) {
        MessageBoxCentered(this, u"You should define destination path", kIncorrectField,
                           TMsgButtons::Ok, TMsgIcon::Warning);
        m_cmbMainFolder->setFocus();
        return;
    }
    // A relative folder would depend on where the program was started.
    if (destination.front() != kPathDelim) {
        MessageBoxCentered(this,
                           u"You should define destination path as a full path (beginning with "
                           u"/)\r\n\r\n" +
                               destination,
                           kIncorrectField, TMsgButtons::Ok, TMsgIcon::Warning);
        m_cmbMainFolder->setFocus();
        return;
    }
    destination = AddTrailingBackslash(destination);

    // The longest file of the list must fit below the destination, where it
    // gets its whole source folder path again.
    if (m_list.LongestPath() > 0) {
        const std::u16string& longest = m_list.LongestPathText();
        const int length = static_cast<int>(EncodeFileName(destination).size() +
                                            EncodeFileName(longest).size() + 2);
        if (length > kMaxDestinationPath) {
            m_grid->SelectRow(m_list.LongestPathRow());
            const QString text =
                tr("Destination path is too long\r\n%1\r\n\r\nto %2 the longest file from the "
                   "filelist\r\n%3\r\n\r\ninto location\r\n%4%5\r\n\r\n%6 of allowed %7 symbols")
                    .arg(ToQString(destination), m_verb, ToQString(longest), ToQString(destination),
                         ToQString(RelativeSourceFolder(longest)))
                    .arg(length)
                    .arg(kMaxDestinationPath);
            MessageBoxCentered(this, ToU16(text), u"Warning: path is too long", TMsgButtons::Ok,
                               TMsgIcon::Warning);
            return;
        }
    }

    if (!ConfirmCheckedRows(m_verb))
        return;
    const QString question =
        tr("Are you sure you want to %1 whole list of %2 file(s) which contains %3 bytes to the "
           "folder?\r\n\r\n%4")
            .arg(m_verb, GroupedNumber(static_cast<std::uint64_t>(m_list.Count())),
                 GroupedNumber(m_list.TotalBytes()),
                 ToQString(RemoveTrailingBackslash(destination)));
    if (MessageBoxCentered(this, ToU16(question), ToU16(tr("Confirm file %1").arg(m_verbIng)),
                           TMsgButtons::YesNo, TMsgIcon::Question) != kIdYes)
        return;

    m_settings.AddToHistory(m_settings.copyPathHistory, typed);
    m_choice.destination = destination;
    m_choice.rule = static_cast<TCollisionRule>(m_cmbDecision->currentIndex());
    m_choice.move = m_move;
    m_choice.allowWholeGroups = false;
    accept();
}

bool ExecuteCopyMove(QWidget* owner, TSettings& settings, TOperationRun& run, TViewKind view,
                     bool move, TCopyChoice& out) {
    if (const int rc = run.BuildList(view); rc != 0) {
        MessageBoxCentered(owner,
                           u"The list of files could not be built:\r\n" + SystemErrorText(rc),
                           move ? u"Move files" : u"Copy files", TMsgButtons::Ok, TMsgIcon::Error);
        return false;
    }
    Tform_CopyTo window(owner, settings, run, move);
    if (window.exec() != QDialog::Accepted)
        return false;
    out = window.Choice();
    return true;
}

} // namespace vdx
