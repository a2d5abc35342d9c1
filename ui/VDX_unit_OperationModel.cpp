#include "ui/VDX_unit_OperationModel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

#include "engine/VDX_unit_Helpers.h"
#include "engine/VDX_unit_ViewTexts.h"
#include "engine/VDX_unit_Views.h"
#include "persistence/VDX_unit_Columns.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/VDX_unit_Time.h"
#include "platform/qt/VDX_unit_MessageBox.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "platform/qt/VDX_unit_Shell.h"
#include "ui/VDX_form_Columns.h"
#include "ui/VDX_unit_DialogParts.h"
#include "ui/VDX_unit_GridDelegate.h"
#include "ui/VDX_unit_ResultsModel.h"

namespace vdx {

namespace {

constexpr int kHintMs = 4000;
constexpr int kTextMargin = 2;

// Which shell helper ShellCommand runs.
enum TShellCommand { kShellExplore, kShellOpen, kShellProperties };

// A check box cell is drawn, not written.
bool IsTextColumn(std::int32_t id) {
    return id != kColMark;
}

// The columns whose cells carry the hint.
bool IsHintColumn(std::int32_t id) {
    return id == kColName || id == kColExt || id == kColPath;
}

// The widest date the Date column shows, for its fitting.
QString WidestDateText() {
    const TCalendarTime widest{.year = 2000,
                               .month = 11,
                               .day = 30,
                               .hour = 22,
                               .minute = 33,
                               .second = 54,
                               .milliseconds = 999};
    return ToQString(FormatFileTime(LocalToFileTime(CalendarToDateTime(widest))));
}

} // namespace

// ---------------------------------------------------------------------------
// TOperationModel

TOperationModel::TOperationModel(const TScanData& store, TOperationList& list, QObject* parent)
    : QAbstractTableModel(parent), m_store(store), m_list(&list), m_rows(list.Count()) {}

TOperationModel::TOperationModel(const TScanData& store, TAlertList& alerts, QObject* parent)
    : QAbstractTableModel(parent), m_store(store), m_alerts(&alerts), m_rows(alerts.Count()) {}

TViewKind TOperationModel::View() const {
    return m_list ? m_list->View() : m_alerts->View();
}

std::int32_t TOperationModel::Count() const {
    return m_list ? m_list->Count() : m_alerts->Count();
}

void TOperationModel::SetColumns(const std::vector<std::int32_t>& ids) {
    beginResetModel();
    m_columns.clear();
    for (const std::int32_t id : ids) {
        // A layout may name a column this grid does not have (the check
        // column in the alert list, say); it is left out.
        if ((id == kColMark && !m_list) || (id == kColGroup && !m_alerts))
            continue;
        m_columns.push_back(id);
    }
    m_rows = Count();
    endResetModel();
}

std::int32_t TOperationModel::ColumnId(int column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= m_columns.size())
        return -1;
    return m_columns[static_cast<std::size_t>(column)];
}

int TOperationModel::ColumnOf(std::int32_t id) const {
    const auto it = std::find(m_columns.begin(), m_columns.end(), id);
    return it == m_columns.end() ? -1 : static_cast<int>(it - m_columns.begin());
}

std::int32_t TOperationModel::FileOf(int row) const {
    if (row < 0 || row >= m_rows)
        return -1;
    return m_list ? m_list->FileOf(row) : m_alerts->FileOf(row);
}

int TOperationModel::RowOfFile(std::int32_t file) const {
    if (file < 0)
        return -1;
    for (int row = 0; row < m_rows; ++row)
        if (FileOf(row) == file)
            return row;
    return -1;
}

std::u16string TOperationModel::FullPath(int row) const {
    const std::int32_t file = FileOf(row);
    if (file < 0)
        return {};
    return m_store.FullPath(static_cast<std::uint32_t>(file));
}

QString TOperationModel::HintText(int row) const {
    const std::int32_t file = FileOf(row);
    if (file < 0)
        return {};
    const auto index = static_cast<std::uint32_t>(file);
    return ToQString(m_store.FolderPathOfFile(index)) + QStringLiteral("\n'") +
           ToQString(m_store.FileName(index)) + QStringLiteral("'\n") +
           GroupedNumber(m_store.FileSize(index)) + QStringLiteral(" bytes ") +
           ToQString(FormatFileTime(m_store.FileLastWrite(index)));
}

void TOperationModel::Reload() {
    beginResetModel();
    m_rows = Count();
    endResetModel();
}

void TOperationModel::Sort(TOperationSortKey key, bool ascending) {
    beginResetModel();
    if (m_list)
        m_list->Sort(key, ascending);
    else
        m_alerts->Sort(key, ascending);
    m_rows = Count();
    endResetModel();
}

void TOperationModel::ToggleCheck(int row) {
    const int column = ColumnOf(kColMark);
    if (!m_list || row < 0 || row >= m_rows || !m_list->ToggleCheck(row))
        return;
    if (column >= 0)
        emit dataChanged(index(row, column), index(row, column), {Qt::CheckStateRole});
}

void TOperationModel::ChecksChanged() {
    const int column = ColumnOf(kColMark);
    // One signal for the whole column: the view repaints what it shows.
    if (column >= 0 && m_rows > 0)
        emit dataChanged(index(0, column), index(m_rows - 1, column), {Qt::CheckStateRole});
}

int TOperationModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int TOperationModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TOperationModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const std::int32_t id = ColumnId(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (!IsTextColumn(id))
            return {};
        return ToQString(
            FileCellText(m_store, View(), TFileIndex{FileOf(index.row())}, static_cast<int>(id)));
    case Qt::CheckStateRole:
        if (id != kColMark || !m_list)
            return {};
        return QVariant::fromValue(m_list->Checked(index.row()) ? Qt::Checked : Qt::Unchecked);
    case kColumnIdRole:
        return id;
    case kMarkCellRole:
        return id == kColMark;
    case Qt::TextAlignmentRole:
        if (id == kColSize)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (id == kColMark || id == kColGroup)
            return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TOperationModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    const std::int32_t id = ColumnId(section);
    if (id < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(ColumnCaption(id));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags TOperationModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Checks are toggled by the grid itself (click in the M column, Space),
    // never by the stock delegate.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---------------------------------------------------------------------------
// Column fitting

std::vector<int> FitColumnWidths(const std::vector<TColumnNeed>& needs, int clientWidth) {
    std::vector<int> widths;
    widths.reserve(needs.size());
    for (const TColumnNeed& need : needs)
        widths.push_back(need.width);

    auto weight = [](std::int32_t id) {
        return id == kColName ? 8 : id == kColExt ? 1 : id == kColPath ? 20 : 0;
    };
    int others = 0;
    int flexibleNeed = 0;
    int flexibleCount = 0;
    int totalWeight = 0;
    for (const TColumnNeed& need : needs) {
        if (weight(need.id) > 0) {
            flexibleNeed += need.width;
            totalWeight += weight(need.id);
            ++flexibleCount;
        } else {
            others += need.width;
        }
    }
    if (flexibleCount > 0) {
        const int left = clientWidth - others;
        if (left < flexibleNeed) {
            // Too narrow for every caption: the three share what there is,
            // though never below a width that still shows the column.
            const int share = std::max(left / flexibleCount, kColumnWidthMin);
            for (std::size_t i = 0; i < needs.size(); ++i)
                if (weight(needs[i].id) > 0)
                    widths[i] = share;
        } else {
            const int surplus = left - flexibleNeed;
            for (std::size_t i = 0; i < needs.size(); ++i)
                if (const int w = weight(needs[i].id); w > 0)
                    widths[i] += surplus * w / totalWeight;
        }
    }

    int used = 0;
    for (const int w : widths)
        used += w;
    if (const int unused = clientWidth - used; unused > 0 && !widths.empty()) {
        std::size_t target = 0;
        bool found = false;
        for (const std::int32_t id : {kColPath, kColName, kColExt}) {
            for (std::size_t i = 0; i < needs.size() && !found; ++i) {
                if (needs[i].id == id) {
                    target = i;
                    found = true;
                }
            }
        }
        widths[target] += unused;
    }
    return widths;
}

// ---------------------------------------------------------------------------
// TOperationGrid

TOperationGrid::TOperationGrid(TSettings& settings, TColumnList& layout, TOperationModel* model,
                               QWidget* parent)
    : TUniformTableView(parent), m_settings(settings), m_layout(layout), m_model(model) {
    setModel(model);
    auto* delegate = new TGridDelegate(this);
    delegate->SetPathColumn(kColPath);
    delegate->SetCutPaths(settings.bCutPaths);
    setItemDelegate(delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false); // the delegate draws the lines
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(kColumnWidthMin);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    ApplyRowHeight();
    connect(header, &QHeaderView::sectionClicked, this, &TOperationGrid::HeaderClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            OpenCurrent();
    });

    auto makeAction = [this](const char* name, const QString& caption) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    m_actExplore = makeAction("actExploreFolder", tr("Explore file folder"));
    m_actExplore->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
    m_actOpen = makeAction("actOpenFile", tr("Open file"));
    m_actOpen->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    m_actProperties = makeAction("actFileProperties", tr("File properties"));
    m_actProperties->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    // The file commands act on the grid's current row: their keys count
    // while the grid has the focus, so Enter elsewhere still presses the
    // window's default button.
    for (QAction* action : {m_actExplore, m_actOpen, m_actProperties}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        addAction(action);
    }
    m_actSortAsc = makeAction("actSortAscending", tr("Sort Ascending"));
    m_actSortDesc = makeAction("actSortDescending", tr("Sort Descending"));
    m_actSortAsc->setCheckable(true);
    m_actSortDesc->setCheckable(true);
    m_actColumns = makeAction("actColumns", tr("Columns..."));
    m_actAutosize = makeAction("actAutosizeColumns", tr("Autosize columns"));
    m_actAutosize->setCheckable(true);
    m_actAdjust = makeAction("actAdjustColumns", tr("Adjust columns"));

    connect(m_actExplore, &QAction::triggered, this, [this] { ShellCommand(kShellExplore); });
    connect(m_actOpen, &QAction::triggered, this, &TOperationGrid::OpenCurrent);
    connect(m_actProperties, &QAction::triggered, this, [this] { ShellCommand(kShellProperties); });
    connect(m_actSortAsc, &QAction::triggered, this, [this] { SetDirection(true); });
    connect(m_actSortDesc, &QAction::triggered, this, [this] { SetDirection(false); });
    connect(m_actColumns, &QAction::triggered, this, &TOperationGrid::ShowColumnsDialog);
    connect(m_actAutosize, &QAction::triggered, this, [this](bool on) {
        m_layout.autosize = on;
        if (on)
            AdjustColumns();
        UpdateActions();
    });
    connect(m_actAdjust, &QAction::triggered, this, &TOperationGrid::AdjustColumns);
}

void TOperationGrid::ApplyRowHeight() {
    const int height = std::max(16, fontMetrics().height() + 2);
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

void TOperationGrid::changeEvent(QEvent* event) {
    TUniformTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        ApplyRowHeight();
        QFont bold = font();
        bold.setBold(true);
        horizontalHeader()->setFont(bold);
    }
}

void TOperationGrid::ApplyLayout() {
    const int current = CurrentRow();
    m_model->SetColumns(m_layout.Shown());
    SelectRow(current);
    QHeaderView* header = horizontalHeader();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const TColumnBag* bag = m_layout.FindDefinition(m_model->ColumnId(column));
        header->resizeSection(column,
                              std::max(bag ? bag->width : kDefaultColumnWidth, kColumnWidthMin));
    }
    header->setSortIndicator(m_model->ColumnOf(m_layout.sortColumn),
                             m_layout.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    UpdateActions();
}

void TOperationGrid::StoreWidths() {
    for (int column = 0; column < m_model->columnCount(); ++column)
        if (TColumnBag* bag = m_layout.FindDefinition(m_model->ColumnId(column)))
            bag->width = std::clamp(horizontalHeader()->sectionSize(column), kColumnWidthMin,
                                    kColumnWidthMax);
}

void TOperationGrid::AdjustColumns() {
    const int columns = m_model->columnCount();
    if (columns == 0)
        return;
    const QFontMetrics bold(horizontalHeader()->font());
    const QFontMetrics plain(font());
    // The delegate's margins on both sides of a cell's text.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    std::vector<TColumnNeed> needs;
    needs.reserve(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        const std::int32_t id = m_model->ColumnId(column);
        // The caption with room for the sort sign, at least what the style
        // itself needs for the header section.
        int width = std::max(bold.horizontalAdvance(ToQString(ColumnCaption(id))) + 4 +
                                 (Sortable(id) ? 12 : 4),
                             horizontalHeader()->sectionSizeHint(column));
        if (id == kColSize) {
            // The view's sizes stay as they are while the window is open;
            // they are read once, not on every resize.
            if (m_widestSize < 0)
                m_widestSize = static_cast<std::int64_t>(
                    WidestValues(m_model->Store(), m_model->View()).m_fileSize);
            width = std::max(width, plain.horizontalAdvance(
                                        GroupedNumber(static_cast<std::uint64_t>(m_widestSize))) +
                                        margins + 4);
        } else if (id == kColDate) {
            width = std::max(width, plain.horizontalAdvance(WidestDateText()) + margins + 4);
        } else if (id == kColAttr) {
            width = std::max(width, plain.horizontalAdvance(QStringLiteral("arsh")) + margins);
        } else if (id == kColMark) {
            width = std::max(width, style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8);
        }
        needs.push_back(TColumnNeed{id, width});
    }
    const std::vector<int> widths = FitColumnWidths(needs, viewport()->width());
    for (int column = 0; column < columns; ++column)
        horizontalHeader()->resizeSection(column, widths[static_cast<std::size_t>(column)]);
}

bool TOperationGrid::Sortable(std::int32_t id) const {
    switch (id) {
    case kColName:
    case kColExt:
    case kColPath:
    case kColSize:
    case kColDate:
        return true;
    case kColMark:
        return m_model->Checkable();
    case kColGroup:
        return !m_model->Checkable();
    default:
        return false;
    }
}

void TOperationGrid::SortByLayout() {
    const std::int32_t keep = m_model->FileOf(CurrentRow());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->Sort(OperationSortKeyOfColumn(m_layout.sortColumn), m_layout.ascending);
    QApplication::restoreOverrideCursor();
    horizontalHeader()->setSortIndicator(m_model->ColumnOf(m_layout.sortColumn),
                                         m_layout.ascending ? Qt::AscendingOrder
                                                            : Qt::DescendingOrder);
    const int row = m_model->RowOfFile(keep);
    SelectRow(row >= 0 ? row : (m_model->rowCount() > 0 ? 0 : -1));
    UpdateActions();
    emit Sorted();
}

void TOperationGrid::HeaderClicked(int section) {
    const std::int32_t id = m_model->ColumnId(section);
    if (Sortable(id)) {
        if (id == m_layout.sortColumn)
            m_layout.ascending = !m_layout.ascending;
        else
            m_layout.sortColumn = id;
        SortByLayout();
    } else {
        // The header flips its indicator on any click; it goes back to
        // the column the rows are sorted by.
        horizontalHeader()->setSortIndicator(m_model->ColumnOf(m_layout.sortColumn),
                                             m_layout.ascending ? Qt::AscendingOrder
                                                                : Qt::DescendingOrder);
    }
}

void TOperationGrid::SetDirection(bool ascending) {
    m_layout.ascending = ascending;
    SortByLayout();
}

int TOperationGrid::CurrentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() && current.row() < m_model->rowCount() ? current.row() : -1;
}

void TOperationGrid::SelectRow(int row) {
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    const QModelIndex index = m_model->index(row, std::max(currentIndex().column(), 0));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
}

void TOperationGrid::UpdateActions() {
    const bool rows = m_model->rowCount() > 0;
    m_actExplore->setEnabled(rows);
    m_actOpen->setEnabled(rows);
    m_actProperties->setEnabled(rows);
    m_actSortAsc->setEnabled(rows);
    m_actSortDesc->setEnabled(rows);
    m_actSortAsc->setChecked(m_layout.ascending);
    m_actSortDesc->setChecked(!m_layout.ascending);
    m_actAutosize->setChecked(m_layout.autosize);
}

void TOperationGrid::ShowColumnsDialog() {
    StoreWidths();
    if (!ExecuteColumns(this, m_layout))
        return;
    ApplyLayout();
    if (m_layout.autosize || m_adjustAlways)
        AdjustColumns();
}

void TOperationGrid::OpenCurrent() {
    ShellCommand(kShellOpen);
}

void TOperationGrid::ShellCommand(int which) {
    const std::u16string path = m_model->FullPath(CurrentRow());
    if (path.empty())
        return;
    TShellResult result;
    std::u16string_view caption;
    switch (which) {
    case kShellExplore:
        result = ExploreFolder(window(), path);
        caption = u"Explore file folder failed";
        break;
    case kShellOpen:
        result = OpenFile(window(), path);
        caption = u"File open failed";
        break;
    default:
        result = ShowProperties(window(), path);
        caption = u"File properties failed";
        break;
    }
    if (result.Ok())
        return;
    const std::u16string text = SystemErrorText(result.errorCode) + u"\r\n\r\n" + path +
                                u"\r\n\r\n" + ToU16(ShellErrorText(result.shellCode));
    MessageBoxCentered(window(), text, caption, TMsgButtons::Ok, TMsgIcon::Warning);
}

bool TOperationGrid::IsCheckCell(const QModelIndex& index) const {
    return index.isValid() && m_model->Checkable() && m_model->ColumnId(index.column()) == kColMark;
}

void TOperationGrid::ToggleRow(int row) {
    if (row < 0)
        return;
    m_model->ToggleCheck(row);
    emit ChecksToggled();
}

void TOperationGrid::mousePressEvent(QMouseEvent* event) {
    TUniformTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && IsCheckCell(index))
        ToggleRow(index.row());
}

void TOperationGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click on a check box has toggled it again with its own
    // press; it is no request to open the file.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && IsCheckCell(index)) {
        event->accept();
        return;
    }
    TUniformTableView::mouseDoubleClickEvent(event);
}

void TOperationGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
        m_model->Checkable()) {
        ToggleRow(CurrentRow());
        return;
    }
    // Enter opens the current file (its action's key does the same while
    // the window is active); it must never reach the window's default
    // button, which would start the operation.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier && CurrentRow() >= 0) {
        OpenCurrent();
        return;
    }
    TUniformTableView::keyPressEvent(event);
}

void TOperationGrid::resizeEvent(QResizeEvent* event) {
    TUniformTableView::resizeEvent(event);
    if (m_adjustAlways || m_layout.autosize)
        AdjustColumns();
}

void TOperationGrid::paintEvent(QPaintEvent* event) {
    TUniformTableView::paintEvent(event);
    if (m_model->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const QRect area(0, 0, viewport()->width(), 2 * RowHeight());
    painter.drawText(area, Qt::AlignCenter, tr("There are no items"));
}

void TOperationGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_menu)
        return;
    UpdateActions();
    m_menu->exec(event->globalPos());
}

bool TOperationGrid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return TUniformTableView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid() && IsHintColumn(m_model->ColumnId(index.column()))) {
        const QString hint = m_model->HintText(index.row());
        if (!hint.isEmpty()) {
            QToolTip::showText(help->globalPos(), PlainToolTip(hint), viewport(), visualRect(index),
                               kHintMs);
            return true;
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

QMenu* MakeGroupedMenu(QWidget* parent, const QList<QList<QAction*>>& groups) {
    auto* menu = new QMenu(parent);
    for (const QList<QAction*>& group : groups) {
        if (!menu->isEmpty())
            menu->addSeparator();
        menu->addActions(group);
    }
    return menu;
}

} // namespace vdx
