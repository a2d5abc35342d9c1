#include "ui/VDX_form_Variables.h"
#include "ui/VDX_unit_DialogParts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/VDX_unit_Helpers.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/VDX_unit_Environment.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_QtText.h"

namespace vdx {

namespace {

constexpr int kWindowHelpContext = 48;
constexpr int kGridHelpContext = 310;
constexpr int kCellMargin = 2;
constexpr int kMinNameWidth = 50;
constexpr int kMinRowsShown = 10;

// The grid: with no variables at all, it says so across its width.
class TVariablesGrid : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void paintEvent(QPaintEvent* event) override {
        QTableView::paintEvent(event);
        if (model() && model()->rowCount() > 0)
            return;
        QPainter painter(viewport());
        const QRect firstRow(0, 0, viewport()->width(), verticalHeader()->defaultSectionSize());
        painter.drawText(firstRow, Qt::AlignCenter, tr("There are no environment variables"));
    }
};

// A cell: its text left aligned with a small margin and centred vertically,
// the current row in the settings' selection colours.
class TVariableDelegate : public QStyledItemDelegate {
public:
    TVariableDelegate(QTableView* grid, const TSettings& settings)
        : QStyledItemDelegate(grid), m_grid(grid), m_settings(settings) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Rows are selected whole; a frame around one cell would only
        // distract.
        const TEntryColors colors = BeginEntry(painter, option, m_grid, m_settings.globals);
        painter->drawText(option.rect.adjusted(kCellMargin, 0, -kCellMargin, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        EndEntry(painter, option, colors, m_grid, false);
    }

private:
    QTableView* m_grid;
    const TSettings& m_settings;
};

} // namespace

std::vector<TVariable> EnvironmentList() {
    std::vector<TVariable> list;
    for (auto& [name, value] : EnvironmentVariables())
        list.push_back(TVariable{u"%" + UpperCaseText(name) + u"%", std::move(value)});
    return list;
}

// ---------------------------------------------------------------------------
// TVariablesModel

void TVariablesModel::SetVariables(std::vector<TVariable> variables) {
    beginResetModel();
    m_variables = std::move(variables);
    endResetModel();
}

const TVariable* TVariablesModel::Variable(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_variables.size())
        return nullptr;
    return &m_variables[static_cast<std::size_t>(row)];
}

int TVariablesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_variables.size());
}

int TVariablesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant TVariablesModel::data(const QModelIndex& index, int role) const {
    const TVariable* variable = Variable(index.row());
    if (!variable || role != Qt::DisplayRole)
        return {};
    return ToQString(index.column() == 0 ? variable->name : variable->value);
}

QVariant TVariablesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return section == 0 ? tr(" Variable name") : tr(" Value");
    case Qt::FontRole: {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// Tform_Variables

Tform_Variables::Tform_Variables(QWidget* owner, TSettings& settings)
    : QDialog(owner), m_settings(settings) {
    setObjectName(QStringLiteral("form_Variables"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    SetHelpContext(this, kWindowHelpContext);
    if (owner)
        if (const auto* action =
                owner->window()->findChild<QAction*>(QStringLiteral("actEnvironmentVars")))
            setWindowIcon(action->icon());

    m_model = new TVariablesModel(this);
    m_grid = new TVariablesGrid(this);
    m_grid->setObjectName(QStringLiteral("SG_Variables"));
    m_grid->setAccessibleName(tr("Environment variables"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new TVariableDelegate(m_grid, m_settings));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    SetHelpContext(m_grid, kGridHelpContext);

    m_pnlBottom = new QWidget(this);
    m_pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    m_edtName = new QLineEdit(m_pnlBottom);
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_edtName->setAccessibleName(tr("Variable name"));
    m_edtName->setReadOnly(true);
    m_edtValue = new QLineEdit(m_pnlBottom);
    m_edtValue->setObjectName(QStringLiteral("edtValue"));
    m_edtValue->setAccessibleName(tr("Value"));
    m_edtValue->setReadOnly(true);
    m_btnOk = MakeDialogButton(tr("&Ok"), "btnOk");
    m_btnOk->setDefault(true);
    m_btnOk->setAutoDefault(true);
    m_btnHelp = MakeDialogButton(tr("&Help"), "btnHelp");
    auto* edits = new QHBoxLayout;
    edits->addWidget(m_edtName);
    edits->addWidget(m_edtValue, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnHelp);
    buttons->addStretch(1);
    auto* bottom = new QVBoxLayout(m_pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addLayout(edits);
    bottom->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_pnlBottom);

    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Tform_Variables::ShowCurrentRow);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section == 0)
            m_edtName->setFixedWidth(m_grid->columnWidth(0) + 3);
    });
    connect(m_btnOk, &QPushButton::clicked, this, &Tform_Variables::accept);
    connect(m_btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kWindowHelpContext); });
}

Tform_Variables::~Tform_Variables() = default;

void Tform_Variables::Prepare() {
    RestoreDialogPlacement(this, m_settings, TPlacementWindow::Variables);
    m_model->SetVariables(EnvironmentList());
    const int count = m_model->rowCount();
    setWindowTitle(tr("Environment variables list: %1 variables total").arg(count));

    const QFontMetrics metrics(m_grid->font());
    int widest = 0;
    for (int row = 0; row < count; ++row)
        widest =
            std::max(widest, metrics.horizontalAdvance(ToQString(m_model->Variable(row)->name)));
    m_nameWidth = std::max(widest + 2 * kCellMargin, kMinNameWidth) + 2;
    FitColumns();

    const int rowHeight = m_grid->verticalHeader()->defaultSectionSize();
    const QMargins margins = layout()->contentsMargins();
    setMinimumSize(2 * m_nameWidth, m_pnlBottom->sizeHint().height() +
                                        m_grid->horizontalHeader()->sizeHint().height() +
                                        kMinRowsShown * rowHeight + 2 * m_grid->frameWidth() +
                                        margins.top() + margins.bottom() + layout()->spacing());
    if (count > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    ShowCurrentRow();
    m_grid->setFocus();
}

void Tform_Variables::FitColumns() {
    if (m_nameWidth > 0)
        m_grid->setColumnWidth(0, m_nameWidth);
    m_edtName->setFixedWidth(m_grid->columnWidth(0) + 3);
}

void Tform_Variables::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitColumns();
}

void Tform_Variables::ShowCurrentRow() {
    const TVariable* variable = m_model->Variable(m_grid->currentIndex().row());
    m_edtName->setText(variable ? ToQString(variable->name) : QString());
    m_edtValue->setText(variable ? ToQString(variable->value) : QString());
    m_edtName->setCursorPosition(0);
    m_edtValue->setCursorPosition(0);
}

void Tform_Variables::done(int result) {
    StoreDialogPlacement(this, m_settings, TPlacementWindow::Variables);
    QDialog::done(result);
}

void ExecuteVariables(QWidget* owner, TSettings& settings) {
    Tform_Variables viewer(owner, settings);
    viewer.Prepare();
    viewer.exec();
}

} // namespace vdx
