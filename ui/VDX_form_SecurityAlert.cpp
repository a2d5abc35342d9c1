#include "ui/VDX_form_SecurityAlert.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/VDX_unit_Helpers.h"
#include "operations/VDX_unit_OperationRun.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "platform/qt/VDX_unit_WindowPlacement.h"
#include "ui/VDX_form_AlertFiles.h"
#include "ui/VDX_unit_DialogParts.h"

namespace vdx {

namespace {

constexpr int kHelpContext = 20;
// The texts never get narrower than this many average characters, nor wider
// than this share of the screen.
constexpr int kMinTextChars = 50;
constexpr double kMaxScreenShare = 0.6;

QLabel* MakeText(const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

Tform_SecurityAlert::Tform_SecurityAlert(QWidget* owner, TSettings& settings, TOperationRun& run)
    : QDialog(owner), m_settings(settings), m_run(run) {
    setObjectName(QStringLiteral("form_SecurityAlert"));
    setWindowTitle(tr("Security alert"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetHelpContext(this, kHelpContext);

    const TAlertList& alerts = run.Alerts();
    m_lblInfo =
        MakeText(tr("In %1 of %2 groups of duplicates you are going to delete ALL files "
                    "(total %3 files).")
                     .arg(GroupedNumber(alerts.FullyListedGroups()),
                          GroupedNumber(alerts.GroupsInList()), GroupedNumber(alerts.Count())),
                 "lblInfo");
    m_lblWarning = MakeText(
        tr("ALERT: You are going to delete ALL files from several groups.This means that you "
           "delete duplicate files along with an unique file which you consider as ") +
            QStringLiteral("\"original\"") +
            tr(" and want to keep it. If you are not sure, just click the button <Cancel>."),
        "lblWarning");
    m_lblRecommend = MakeText(tr("We highly recommend you to use Smart Mark feature (shortcut "
                                 "<F7>) to select files for delete."),
                              "lblRecommend");

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("imgWarning"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(style()
                           ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this)
                           .pixmap(iconSize, iconSize));
    picture->setAlignment(Qt::AlignTop);

    // The first text sets the width, within reason, and the others wrap to it.
    const QFontMetrics metrics(m_lblInfo->font());
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const int widest =
        screen ? static_cast<int>(screen->availableGeometry().width() * kMaxScreenShare) : 800;
    const int textWidth =
        std::clamp(metrics.horizontalAdvance(m_lblInfo->text()) + 4,
                   metrics.averageCharWidth() * kMinTextChars, std::max(widest, 200));
    for (QLabel* label : {m_lblInfo, m_lblWarning, m_lblRecommend})
        label->setFixedWidth(textWidth);

    m_btnShowFiles = MakeDialogButton(tr("&Show files"), "btnShowFiles");
    m_btnShowFiles->setDefault(true);
    m_btnShowFiles->setAutoDefault(true);
    m_btnDeleteAnyway = MakeDialogButton(tr("Delete &anyway"), "btnDeleteAnyway");
    m_btnCancel = MakeDialogButton(tr("&Cancel"), "btnCancel");

    auto* texts = new QGridLayout;
    texts->addWidget(picture, 0, 0, 3, 1);
    texts->addWidget(m_lblInfo, 0, 1);
    texts->addWidget(m_lblWarning, 1, 1);
    texts->addWidget(m_lblRecommend, 2, 1);
    texts->setColumnMinimumWidth(0, iconSize + 4);
    texts->setVerticalSpacing(metrics.lineSpacing());

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("pnlButtons"));
    buttons->addStretch(1);
    buttons->addWidget(m_btnShowFiles);
    buttons->addWidget(m_btnDeleteAnyway);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch(1);

    auto* main = new QVBoxLayout(this);
    main->addLayout(texts);
    main->addSpacing(metrics.lineSpacing());
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_btnShowFiles, m_btnDeleteAnyway);
    setTabOrder(m_btnDeleteAnyway, m_btnCancel);
    connect(m_btnShowFiles, &QPushButton::clicked, this, &Tform_SecurityAlert::ShowFiles);
    connect(m_btnDeleteAnyway, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_btnShowFiles->setFocus();
}

void Tform_SecurityAlert::ShowFiles() {
    ExecuteAlertFiles(this, m_settings, m_run.Store(), m_run.Alerts());
    m_btnShowFiles->setFocus();
}

bool ExecuteSecurityAlert(QWidget* owner, TSettings& settings, TOperationRun& run) {
    Tform_SecurityAlert dialog(owner, settings, run);
    dialog.adjustSize();
    CenterOverOwner(&dialog, owner);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vdx
