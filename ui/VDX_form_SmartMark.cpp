#include "ui/VDX_form_SmartMark.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/VDX_unit_Helpers.h"
#include "engine/VDX_unit_ViewTexts.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/VDX_unit_SystemError.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_MessageBox.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "platform/qt/VDX_unit_WindowPlacement.h"
#include "ui/VDX_unit_DialogParts.h"
#include "ui/VDX_unit_SmartAreaGrid.h"

namespace vdx {

namespace {

constexpr int kHelpContext = 29;
constexpr int kRoleRule = Qt::UserRole;
constexpr int kDropDownLines = 20;

// The radio pairs, by rule type: the button that keeps the newer, smaller
// one (the setting on) first.
constexpr struct {
    const char* group;
    const char* smallName;
    const char* smallCaption;
    const char* largeName;
    const char* largeCaption;
} kRulePairs[kSmartRuleCount] = {
    {"grpDateRule", "rbtNewer", "newer file", "rbtOlder", "older file"},
    {"grpPathRule", "rbtSmallerPath", "smaller path", "rbtGreaterPath", "greater path"},
    {"grpNameRule", "rbtSmallerName", "smaller name", "rbtGreaterName", "greater name"},
    {"grpSizeRule", "rbtSmallerSize", "smaller size", "rbtLargerSize", "larger size"},
};

bool& RuleSetting(TSettings& settings, int rule) {
    switch (rule) {
    case kRuleDate:
        return settings.bDateSmall;
    case kRulePath:
        return settings.bPathSmall;
    case kRuleName:
        return settings.bNameSmall;
    default:
        return settings.bSizeSmall;
    }
}

TSmartRuleOrder StoredOrder(const TSettings& settings) {
    TSmartRuleOrder order{};
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = settings.Pos_Smart[i];
    return ValidRuleOrder(order);
}

QString AreaCaption(TSmartArea area, std::uint32_t folders, std::uint32_t checked) {
    const QString text = area == kAreaKeep ? Tform_SmartMark::tr(" To Kee&p area contains %1 "
                                                                 "folders, %2 checked")
                                           : Tform_SmartMark::tr(" To Clea&n area contains %1 "
                                                                 "folders, %2 checked");
    return text.arg(folders).arg(checked);
}

} // namespace

TSmartMarkSettings SmartMarkSettingsOf(const TSettings& settings) {
    TSmartMarkSettings smart;
    smart.m_washClean = settings.bWashClean;
    smart.m_keepInstance = settings.bInstance;
    smart.m_dateSmall = settings.bDateSmall;
    smart.m_pathSmall = settings.bPathSmall;
    smart.m_nameSmall = settings.bNameSmall;
    smart.m_sizeSmall = settings.bSizeSmall;
    smart.m_order = StoredOrder(settings);
    return smart;
}

Tform_SmartMark::Tform_SmartMark(QWidget* owner, TSettings& settings, TSmartAreas& areas,
                                 TViewKind view)
    : QDialog(owner), m_settings(settings), m_areas(areas), m_view(NormalizeViewKind(view)) {
    setObjectName(QStringLiteral("form_SmartMark"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    SetHelpContext(this, kHelpContext);
    const QString viewName = ToQString(ViewCaption(m_view));
    setWindowTitle(tr("Smart marking for view '%1'").arg(viewName));
    BuildControls();
    m_btnOk->setText(tr("&Set marks in view '%1'").arg(viewName));
    m_btnOk->setAccessibleName(PlainCaption(m_btnOk->text()));
    LoadSettings();
    UpdateControls();
}

Tform_SmartMark::~Tform_SmartMark() = default;

void Tform_SmartMark::BuildControls() {
    auto* panels = new QWidget(this);
    m_splAreas = new QSplitter(panels);
    m_splAreas->setObjectName(QStringLiteral("splAreas"));
    m_splAreas->setChildrenCollapsible(false);
    m_splAreas->addWidget(BuildAreaPanel(m_clean, kAreaClean));
    m_splAreas->addWidget(BuildAreaPanel(m_keep, kAreaKeep));
    auto* panelsLayout = new QVBoxLayout(panels);
    panelsLayout->setContentsMargins(0, 0, 0, 0);
    panelsLayout->addWidget(m_splAreas);

    QWidget* rules = BuildRulesPanel();

    m_btnHelp = MakeDialogButton(tr("&Help"), "btnHelp");
    m_btnChangeView = MakeDialogButton(tr("Change &View"), "btnChangeView");
    m_btnOk = MakeDialogButton(tr("&Set marks"), "btnOk");
    m_btnOk->setDefault(true);
    m_btnCancel = MakeDialogButton(tr("&Cancel"), "btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnHelp);
    buttons->addWidget(m_btnChangeView);
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panels, 1);
    layout->addWidget(rules);
    layout->addLayout(buttons);

    for (TAreaPanel* panel : {&m_clean, &m_keep}) {
        const TSmartArea area = panel == &m_keep ? kAreaKeep : kAreaClean;
        connect(panel->model, &TSmartAreaModel::ChecksToggled, this,
                &Tform_SmartMark::UpdateControls);
        connect(panel->pattern, &QComboBox::editTextChanged, this,
                &Tform_SmartMark::UpdateControls);
        connect(panel->checkPattern, &QPushButton::clicked, this,
                [this, area] { CheckPattern(area); });
        connect(panel->clearChecks, &QPushButton::clicked, this,
                [this, area] { ClearChecks(area); });
        connect(panel->send, &QPushButton::clicked, this,
                [this, area] { SendChecked(area == kAreaClean ? kAreaKeep : kAreaClean); });
        panel->pattern->lineEdit()->installEventFilter(this);
    }
    connect(m_splAreas, &QSplitter::splitterMoved, this, &Tform_SmartMark::RatioMoved);
    connect(m_chkRules, &QCheckBox::toggled, this, &Tform_SmartMark::UpdateControls);
    connect(m_chkKeepInstance, &QCheckBox::toggled, this, &Tform_SmartMark::UpdateControls);
    connect(m_lbxOrder, &QListWidget::currentRowChanged, this, &Tform_SmartMark::UpdateControls);
    // A rule dragged to its new place arrives as a move (or a removal and
    // an insertion) of the list's rows.
    QAbstractItemModel* orderModel = m_lbxOrder->model();
    connect(orderModel, &QAbstractItemModel::rowsMoved, this, &Tform_SmartMark::UpdateControls);
    connect(orderModel, &QAbstractItemModel::rowsInserted, this, &Tform_SmartMark::UpdateControls);
    connect(orderModel, &QAbstractItemModel::rowsRemoved, this, &Tform_SmartMark::UpdateControls);
    connect(m_btnUp, &QPushButton::clicked, this, [this] { MoveRule(-1); });
    connect(m_btnDown, &QPushButton::clicked, this, [this] { MoveRule(1); });
    connect(m_btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
    connect(m_btnChangeView, &QPushButton::clicked, this, &Tform_SmartMark::ChangeView);
    connect(m_btnOk, &QPushButton::clicked, this, &Tform_SmartMark::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &Tform_SmartMark::reject);
}

QWidget* Tform_SmartMark::BuildAreaPanel(TAreaPanel& panel, TSmartArea area) {
    const bool keep = area == kAreaKeep;
    auto* widget = new QWidget;
    widget->setObjectName(keep ? QStringLiteral("pnlToKeep") : QStringLiteral("pnlToClean"));

    panel.caption = new QLabel(widget);
    panel.caption->setObjectName(keep ? QStringLiteral("lblToKeep") : QStringLiteral("lblToClean"));
    panel.caption->setTextFormat(Qt::PlainText);

    panel.model = new TSmartAreaModel(m_areas, area, this);
    panel.grid = new TSmartAreaGrid(panel.model, m_settings.bCutPaths, widget);
    panel.grid->setObjectName(keep ? QStringLiteral("SG_ToKeep") : QStringLiteral("SG_ToClean"));
    panel.grid->setAccessibleName(keep ? tr("To Keep area") : tr("To Clean area"));
    panel.caption->setBuddy(panel.grid);

    panel.pattern = new QComboBox(widget);
    panel.pattern->setObjectName(keep ? QStringLiteral("cmbToKeep_Pattern")
                                      : QStringLiteral("cmbToClean_Pattern"));
    panel.pattern->setAccessibleName(keep ? tr("To Keep pattern") : tr("To Clean pattern"));
    panel.pattern->setEditable(true);
    panel.pattern->lineEdit()->setAccessibleName(panel.pattern->accessibleName());
    // Enter must not put the text into the list (the history does that).
    panel.pattern->setInsertPolicy(QComboBox::NoInsert);
    panel.pattern->setMaxVisibleItems(kDropDownLines);
    panel.pattern->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    panel.pattern->setMinimumContentsLength(12);
    panel.pattern->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    panel.checkPattern = MakeDialogButton(tr("Check pattern"), keep ? "btnToKeep_MarkPattern"
                                                                    : "btnToClean_MarkPattern");
    panel.clearChecks = MakeDialogButton(tr("Clear checks"),
                                         keep ? "btnToKeep_ClearChecks" : "btnToClean_ClearChecks");
    panel.send = keep ? MakeDialogButton(tr("Send To C&lean"), "btnToKeep_SendToClean")
                      : MakeDialogButton(tr("Send To &Keep"), "btnToClean_SendToKeep");
    for (QPushButton* button : {panel.checkPattern, panel.clearChecks, panel.send})
        button->setParent(widget);

    auto* patternRow = new QHBoxLayout;
    patternRow->addWidget(panel.pattern, 1);
    patternRow->addWidget(panel.checkPattern);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(panel.clearChecks);
    buttonRow->addStretch(1);
    buttonRow->addWidget(panel.send);

    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel.caption);
    layout->addWidget(panel.grid, 1);
    layout->addLayout(patternRow);
    layout->addLayout(buttonRow);
    return widget;
}

QWidget* Tform_SmartMark::BuildRulesPanel() {
    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("grpRules"));

    m_chkRules =
        new QCheckBox(tr("&Mark files that have duplicates within To Clean area only"), panel);
    m_chkRules->setObjectName(QStringLiteral("chkRules"));
    m_chkRules->setAccessibleName(PlainCaption(m_chkRules->text()));
    m_chkKeepInstance = new QCheckBox(tr("Keep &one file for each group of duplicates (otherwise "
                                         "ALL duplicates would be deleted !!)"),
                                      panel);
    m_chkKeepInstance->setObjectName(QStringLiteral("chkKeepInstance"));
    m_chkKeepInstance->setAccessibleName(PlainCaption(m_chkKeepInstance->text()));

    m_lblOrder = new QLabel(tr("&Rule order:"), panel);
    m_lblOrder->setObjectName(QStringLiteral("lblOrder"));
    m_lbxOrder = new QListWidget(panel);
    m_lbxOrder->setObjectName(QStringLiteral("lbxOrder"));
    m_lbxOrder->setAccessibleName(tr("Rule order"));
    m_lbxOrder->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lbxOrder->setDragDropMode(QAbstractItemView::InternalMove);
    m_lbxOrder->setDefaultDropAction(Qt::MoveAction);
    m_lbxOrder->setUniformItemSizes(true);
    m_lblOrder->setBuddy(m_lbxOrder);
    {
        // Four rules without scrolling, and no wider than the longest.
        const QFontMetrics metrics(m_lbxOrder->font());
        int widest = 0;
        for (int rule = 0; rule < kSmartRuleCount; ++rule)
            widest = std::max(widest, metrics.horizontalAdvance(ToQString(SmartRuleCaption(rule))));
        const int frame = 2 * m_lbxOrder->frameWidth();
        m_lbxOrder->setFixedSize(widest + frame + 24,
                                 kSmartRuleCount * (metrics.height() + 4) + frame + 4);
    }
    m_btnUp = MakeDialogButton(tr("&Up"), "btnUp");
    m_btnDown = MakeDialogButton(tr("&Down"), "btnDown");
    m_btnUp->setParent(panel);
    m_btnDown->setParent(panel);

    // One line per rule: its caption, then its two radio buttons, which
    // exclude each other by sharing their line's widget.
    auto* radios = new QVBoxLayout;
    int captionWidth = 0;
    for (int rule = 0; rule < kSmartRuleCount; ++rule)
        captionWidth = std::max(captionWidth, m_lblOrder->fontMetrics().horizontalAdvance(
                                                  ToQString(SmartRuleCaption(rule)) + u':'));
    for (int rule = 0; rule < kSmartRuleCount; ++rule) {
        auto* line = new QWidget(panel);
        line->setObjectName(QString::fromLatin1(kRulePairs[rule].group));
        const QString caption = ToQString(SmartRuleCaption(rule));
        auto* label = new QLabel(caption + u':', line);
        label->setMinimumWidth(captionWidth + 8);
        m_rbtSmall[rule] = new QRadioButton(tr(kRulePairs[rule].smallCaption), line);
        m_rbtSmall[rule]->setObjectName(QString::fromLatin1(kRulePairs[rule].smallName));
        m_rbtLarge[rule] = new QRadioButton(tr(kRulePairs[rule].largeCaption), line);
        m_rbtLarge[rule]->setObjectName(QString::fromLatin1(kRulePairs[rule].largeName));
        for (QRadioButton* radio : {m_rbtSmall[rule], m_rbtLarge[rule]})
            radio->setAccessibleName(caption + QStringLiteral(": ") + radio->text());
        auto* pair = new QHBoxLayout(line);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->addWidget(label);
        pair->addWidget(m_rbtSmall[rule], 1);
        pair->addWidget(m_rbtLarge[rule], 1);
        m_grpRules[rule] = line;
        radios->addWidget(line);
    }
    radios->addStretch(1);

    m_lblTip = new QLabel(
        tr("To Keep area is to protect your files. Files would be deleted from paths which are "
           "into To Clean area only. You can move file paths between areas with the <Send To "
           "Keep> and <Send To Clean> buttons. To check all subfolders of a path: click right "
           "mouse button on the path tickbox. To check all paths with some text: type the text "
           "into dropdown and click <Check pattern> button."),
        panel);
    m_lblTip->setObjectName(QStringLiteral("lblTip"));
    m_lblTip->setTextFormat(Qt::PlainText);
    m_lblTip->setWordWrap(true);
    m_lblTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblTip->setMinimumWidth(220);

    auto* moves = new QVBoxLayout;
    moves->addWidget(m_btnUp);
    moves->addWidget(m_btnDown);
    moves->addStretch(1);
    auto* order = new QGridLayout;
    order->addWidget(m_lblOrder, 0, 0, 1, 2);
    order->addWidget(m_lbxOrder, 1, 0);
    order->addLayout(moves, 1, 1);
    order->setRowStretch(2, 1);

    auto* details = new QHBoxLayout;
    details->addSpacing(20);
    details->addLayout(order);
    details->addSpacing(8);
    details->addLayout(radios);
    details->addSpacing(8);
    details->addWidget(m_lblTip, 1);

    auto* keepRow = new QHBoxLayout;
    keepRow->addSpacing(20);
    keepRow->addWidget(m_chkKeepInstance, 1);

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(m_chkRules);
    layout->addLayout(keepRow);
    layout->addLayout(details);
    return panel;
}

void Tform_SmartMark::FillPatternCombo(QComboBox* combo, const THistory& history) {
    const QSignalBlocker block(combo);
    combo->clear();
    for (std::size_t i = 0; i < history.Count(); ++i)
        combo->addItem(ToQString(history.Text(i)));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    if (combo->count() == 0)
        combo->setEditText(QString());
}

void Tform_SmartMark::LoadSettings() {
    m_chkRules->setChecked(m_settings.bWashClean);
    m_chkKeepInstance->setChecked(m_settings.bInstance);
    for (int rule = 0; rule < kSmartRuleCount; ++rule) {
        const bool small = RuleSetting(m_settings, rule);
        m_rbtSmall[rule]->setChecked(small);
        m_rbtLarge[rule]->setChecked(!small);
    }
    m_lbxOrder->clear();
    for (int rule : OfferedRules(m_view, StoredOrder(m_settings))) {
        auto* item = new QListWidgetItem(ToQString(SmartRuleCaption(rule)));
        item->setData(kRoleRule, rule);
        // Dragged between the others, never dropped onto one.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        m_lbxOrder->addItem(item);
    }
    m_lbxOrder->setCurrentRow(0);
    FillPatternCombo(m_clean.pattern, m_settings.smartCleanHistory);
    FillPatternCombo(m_keep.pattern, m_settings.smartKeepHistory);
    m_vertical = m_settings.b_Smart_Vert;
    m_splAreas->setOrientation(m_vertical ? Qt::Horizontal : Qt::Vertical);
    m_ratio = std::clamp<std::int32_t>(m_settings.sptlSmart, 0, 1000);
}

std::vector<int> Tform_SmartMark::ListedRules() const {
    std::vector<int> rules;
    for (int row = 0; row < m_lbxOrder->count(); ++row)
        rules.push_back(m_lbxOrder->item(row)->data(kRoleRule).toInt());
    return rules;
}

void Tform_SmartMark::StoreSettings() {
    m_settings.bWashClean = m_chkRules->isChecked();
    m_settings.bInstance = m_chkKeepInstance->isChecked();
    for (int rule = 0; rule < kSmartRuleCount; ++rule)
        RuleSetting(m_settings, rule) = m_rbtSmall[rule]->isChecked();
    const TSmartRuleOrder order = CompleteRuleOrder(ListedRules());
    for (std::size_t i = 0; i < order.size(); ++i)
        m_settings.Pos_Smart[i] = order[i];
    m_settings.b_Smart_Vert = m_vertical;
    m_settings.sptlSmart = m_ratio;
    CollectWindowPlacement(this,
                           m_settings.placements[static_cast<std::size_t>(TPlacementWindow::Smart)],
                           parentWidget() ? parentWidget()->window() : nullptr);
}

void Tform_SmartMark::UpdateControls() {
    const bool anyFolder = m_areas.Count() > 0;
    const std::uint32_t counts[2][2] = {{m_areas.CleanCount(), m_areas.CleanChecked()},
                                        {m_areas.KeepCount(), m_areas.KeepChecked()}};
    for (TAreaPanel* panel : {&m_clean, &m_keep}) {
        const TSmartArea area = panel == &m_keep ? kAreaKeep : kAreaClean;
        const std::uint32_t folders = counts[area][0];
        const std::uint32_t checked = counts[area][1];
        panel->caption->setText(AreaCaption(area, folders, checked));
        panel->grid->setEnabled(anyFolder);
        panel->checkPattern->setEnabled(!TrimText(ToU16(panel->pattern->currentText())).empty());
        panel->clearChecks->setEnabled(checked > 0);
        panel->send->setEnabled(checked > 0);
    }
    const bool rules = m_chkRules->isChecked();
    const bool order = rules && m_chkKeepInstance->isChecked();
    m_chkKeepInstance->setEnabled(rules);
    m_lblOrder->setEnabled(order);
    m_lbxOrder->setEnabled(order);
    for (QWidget* group : m_grpRules)
        group->setEnabled(order);
    const int row = m_lbxOrder->currentRow();
    m_btnUp->setEnabled(order && row > 0);
    m_btnDown->setEnabled(order && row >= 0 && row + 1 < m_lbxOrder->count());
    m_btnOk->setEnabled(m_areas.KeepCount() > 0 || rules);
}

void Tform_SmartMark::CheckPattern(TSmartArea area) {
    TAreaPanel& panel = area == kAreaKeep ? m_keep : m_clean;
    const std::u16string text = TrimText(ToU16(panel.pattern->currentText()));
    if (text.empty())
        return;
    THistory& history =
        area == kAreaKeep ? m_settings.smartKeepHistory : m_settings.smartCleanHistory;
    m_settings.AddToHistory(history, text);
    FillPatternCombo(panel.pattern, history);
    // With no history kept (a limit of 0) the typed text stays in the box.
    if (panel.pattern->count() == 0)
        panel.pattern->setEditText(ToQString(text));
    m_areas.CheckPattern(text, area == kAreaClean);
    panel.model->ChecksChanged();
    UpdateControls();
}

void Tform_SmartMark::ClearChecks(TSmartArea area) {
    TAreaPanel& panel = area == kAreaKeep ? m_keep : m_clean;
    m_areas.ClearChecks(area == kAreaClean);
    panel.model->ChecksChanged();
    UpdateControls();
}

void Tform_SmartMark::SendChecked(TSmartArea toArea) {
    m_clean.model->BeginRebuild();
    m_keep.model->BeginRebuild();
    m_areas.MoveChecked(toArea);
    m_clean.model->EndRebuild();
    m_keep.model->EndRebuild();
    UpdateControls();
    // The button just pressed may now be disabled; the keyboard goes on in
    // the grid the folders came from.
    TAreaPanel& from = toArea == kAreaKeep ? m_clean : m_keep;
    if (!from.send->isEnabled() && from.send->hasFocus())
        from.grid->setFocus();
}

void Tform_SmartMark::MoveRule(int delta) {
    const int row = m_lbxOrder->currentRow();
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= m_lbxOrder->count())
        return;
    QListWidgetItem* item = m_lbxOrder->takeItem(row);
    m_lbxOrder->insertItem(target, item);
    m_lbxOrder->setCurrentRow(target);
    UpdateControls();
}

void Tform_SmartMark::ChangeView() {
    m_vertical = !m_vertical;
    m_splAreas->setOrientation(m_vertical ? Qt::Horizontal : Qt::Vertical);
    ApplyRatio();
}

void Tform_SmartMark::ApplyRatio() {
    m_applyingRatio = true;
    ApplySplitterShare(m_splAreas, m_ratio);
    m_applyingRatio = false;
}

void Tform_SmartMark::RatioMoved() {
    if (m_applyingRatio)
        return;
    const int share = SplitterShare(m_splAreas);
    if (share >= 0)
        m_ratio = share;
}

void Tform_SmartMark::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ApplyRatio();
    m_clean.grid->setFocus();
}

void Tform_SmartMark::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ApplyRatio();
}

bool Tform_SmartMark::eventFilter(QObject* watched, QEvent* event) {
    // Enter in a pattern box checks the pattern rather than closing the
    // window with Set marks: the user is still sorting folders.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (TAreaPanel* panel : {&m_clean, &m_keep}) {
                if (watched == panel->pattern->lineEdit() && panel->checkPattern->isEnabled()) {
                    CheckPattern(panel == &m_keep ? kAreaKeep : kAreaClean);
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tform_SmartMark::accept() {
    if (!m_btnOk->isEnabled())
        return;
    QDialog::accept();
}

void Tform_SmartMark::done(int result) {
    StoreSettings();
    QDialog::done(result);
}

bool ExecuteSmartMark(QWidget* owner, TSettings& settings, TScanData& store, TViewKind view) {
    view = NormalizeViewKind(view);
    TSmartAreas areas(store);
    if (const int rc = areas.BuildAreas(view)) {
        const std::u16string text =
            u"The folders of this view could not be listed for smart marking.\r\n\r\n" +
            SystemErrorText(rc);
        MessageBoxCentered(owner, text, u"Smart marking", TMsgButtons::Ok, TMsgIcon::Error);
        return false;
    }
    Tform_SmartMark dialog(owner, settings, areas, view);
    RestoreWindowPlacement(&dialog,
                           settings.placements[static_cast<std::size_t>(TPlacementWindow::Smart)],
                           TPlacementWindow::Smart, owner ? owner->window() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    areas.ApplyAreas();
    SmartMark(store, view, SmartMarkSettingsOf(settings));
    return true;
}

} // namespace vdx
