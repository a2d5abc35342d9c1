#include "ui/VDX_unit_ResultsArea.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <numeric>

#include "engine/VDX_unit_CsvReport.h"
#include "engine/VDX_unit_Helpers.h"
#include "engine/VDX_unit_Marks.h"
#include "engine/VDX_unit_ViewTexts.h"
#include "engine/VDX_unit_Views.h"
#include "persistence/VDX_unit_Columns.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/VDX_unit_Time.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "ui/VDX_unit_GridDelegate.h"

namespace vdx {

namespace {

// How long a hint stays.
constexpr int kHintMs = 4000;

bool IsFlexible(int id) {
    return id == kGridColName || id == kGridColExt || id == kGridColPath;
}

int FlexWeight(int id) {
    switch (id) {
    case kGridColName:
        return 8;
    case kGridColExt:
        return 1;
    case kGridColPath:
        return 20;
    default:
        return 0;
    }
}

// Runs work with the wait cursor up; sorting a million rows takes a moment.
template <typename TWork>
void WithWaitCursor(TWork&& work) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    work();
    QApplication::restoreOverrideCursor();
}

} // namespace

std::vector<int> SpreadResultColumns(std::span<const int> ids, std::span<const int> startWidths,
                                     std::span<const int> content, int available) {
    const std::size_t n = ids.size();
    std::vector<int> widths(n, 0);
    int fixedTotal = 0;
    int flexStart = 0;
    int flexCount = 0;
    int weights = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (IsFlexible(ids[i])) {
            flexStart += startWidths[i];
            ++flexCount;
            weights += FlexWeight(ids[i]);
        } else {
            widths[i] = std::max(startWidths[i], i < content.size() ? content[i] : 0);
            fixedTotal += widths[i];
        }
    }
    const int left = available - fixedTotal;
    if (flexCount > 0) {
        if (left < flexStart) {
            const int share = std::max(0, left) / flexCount;
            for (std::size_t i = 0; i < n; ++i)
                if (IsFlexible(ids[i]))
                    widths[i] = share;
        } else {
            const int unit = (left - flexStart) / weights;
            for (std::size_t i = 0; i < n; ++i)
                if (IsFlexible(ids[i]))
                    widths[i] = startWidths[i] + unit * FlexWeight(ids[i]);
        }
    }
    // What the integer division left goes to Path, else Name, Ext, the first.
    const int used = std::accumulate(widths.begin(), widths.end(), 0);
    const int rest = available - used;
    if (rest > 0 && n > 0) {
        std::size_t target = 0;
        for (int want : {static_cast<int>(kGridColPath), static_cast<int>(kGridColName),
                         static_cast<int>(kGridColExt)}) {
            const auto it = std::find(ids.begin(), ids.end(), want);
            if (it != ids.end()) {
                target = static_cast<std::size_t>(it - ids.begin());
                break;
            }
        }
        widths[target] += rest;
    }
    return widths;
}

TResultsArea::TResultsArea(TScanData& store, TSettings& settings, QTableView* grid,
                           QTableView* navigator, QObject* parent)
    : QObject(parent), m_store(store), m_settings(settings),
      m_layout(settings.Columns(TColumnLayout::Results)), m_grid(grid), m_navigator(navigator) {
    m_look.Take(m_settings, m_grid->palette());
    m_gridModel = new TResultsModel(m_store, m_layout, m_look, this);
    m_navModel = new TNavigatorModel(m_store, m_settings, m_look, this);
    m_gridDelegate = new TGridDelegate(this);
    m_gridDelegate->SetPathColumn(kGridColPath);
    m_navDelegate = new TGridDelegate(this);
    m_navDelegate->SetPathColumn(TNavigatorModel::kNavFolder);
    SetUpGrid();
    SetUpNavigator();
    ApplyLook();
}

TResultsArea::~TResultsArea() = default;

// What both grids share: whole rows, one at a time, no editing, the
// delegate's grid lines, header clicks that sort, and this area watching
// the keys and the mouse.
void TResultsArea::SetUpView(QTableView* view, QAbstractItemModel* model, TGridDelegate* delegate) {
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false); // the delegate draws the lines of file rows only
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setTabKeyNavigation(false);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* header = view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(8);
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
}

void TResultsArea::SetUpGrid() {
    QTableView* g = m_grid;
    SetUpView(g, m_gridModel, m_gridDelegate);
    QHeaderView* header = g->horizontalHeader();
    header->setSectionsMovable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    m_gridViewport = g->viewport();
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int logical) { SortGridByHeader(m_gridModel->ColumnId(logical)); });
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        // The header is still inside its drag: take the new order afterwards.
        if (!m_movePending) {
            m_movePending = true;
            QTimer::singleShot(0, this, &TResultsArea::OnColumnsMoved);
        }
    });
    connect(header, &QHeaderView::customContextMenuRequested, this, [this](const QPoint& pos) {
        QHeaderView* h = m_grid->horizontalHeader();
        m_headerMenuColumn = m_gridModel->ColumnId(h->logicalIndexAt(pos));
        emit HeaderMenuRequested(h->mapToGlobal(pos));
    });
    connect(g, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_grid->indexAt(pos);
        if (!index.isValid())
            return;
        SelectGridRow(index.row(), false);
        emit GridMenuRequested(m_grid->viewport()->mapToGlobal(pos));
    });
    connect(g, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !index.data(kMarkCellRole).toBool() &&
            !m_gridModel->IsTitleRow(index.row()))
            emit OpenRequested();
    });
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { OnGridCurrentChanged(current.row()); });
}

void TResultsArea::SetUpNavigator() {
    QTableView* n = m_navigator;
    SetUpView(n, m_navModel, m_navDelegate);
    QHeaderView* header = n->horizontalHeader();
    m_navViewport = n->viewport();
    connect(header, &QHeaderView::sectionClicked, this, &TResultsArea::SortNavigatorByHeader);
    connect(n, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        emit NavigatorMenuRequested(m_navigator->viewport()->mapToGlobal(pos));
    });
    connect(n->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { OnNavigatorCurrentChanged(current.row()); });
}

// ---------------------------------------------------------------------------
// Rebuilding

void TResultsArea::Rebuild(int tab) {
    m_rebuilding = true;
    m_view = ViewOfSlot(std::clamp(tab, 0, kViewCount - 1));
    const bool open = !m_store.Busy();
    if (open) {
        SortViewAsRemembered();
        SortNavigatorAsRemembered();
    }
    m_gridModel->Reset(m_view, open);
    m_navModel->Reset(m_view, open);
    ApplyRowHeights();
    ApplyGridColumns();
    if (m_layout.autosize)
        AdjustColumns();
    AdjustNavigatorColumns();
    UpdateSortIndicators();
    m_rebuilding = false;
    if (m_gridModel->rowCount() > 0)
        SelectGridRow(0, true);
    UpdateEmptyNotes();
    emit StateChanged();
}

void TResultsArea::UpdateEmptyNotes() {
    // What the empty grids paint, for a screen reader too.
    const QString none = tr("There are no items");
    m_grid->setAccessibleDescription(m_gridModel->rowCount() == 0 ? none : QString());
    m_navigator->setAccessibleDescription(m_navModel->rowCount() == 0 ? none : QString());
}

void TResultsArea::Close() {
    if (!m_gridModel->Open() && !m_navModel->Open())
        return;
    m_gridModel->Reset(m_view, false);
    m_navModel->Reset(m_view, false);
    UpdateEmptyNotes();
    emit StateChanged();
}

void TResultsArea::SortViewAsRemembered() {
    const int key = m_layout.ResultsSortKey();
    TSortedAs& sorted = m_gridSorted[static_cast<std::size_t>(ViewSlot(m_view))];
    // An order by marks goes stale with every mark; any other holds until
    // the view is rebuilt.
    if (key != kRowKeyMark && sorted.revision == m_store.Revision() && sorted.key == key &&
        sorted.ascending == m_layout.ascending)
        return;
    WithWaitCursor([&] { SortRows(m_store, m_view, key, m_layout.ascending); });
    sorted = {m_store.Revision(), key, m_layout.ascending};
}

void TResultsArea::SortNavigatorAsRemembered() {
    const int code = std::max(0, m_settings.NavSortCol);
    TSortedAs& sorted = m_navSorted[static_cast<std::size_t>(ViewSlot(m_view))];
    if (code != 0 && sorted.revision == m_store.Revision() && sorted.key == code &&
        sorted.ascending == m_settings.bNavAsc)
        return;
    WithWaitCursor([&] { SortNavigator(m_store, m_view, code, m_settings.bNavAsc); });
    sorted = {m_store.Revision(), code, m_settings.bNavAsc};
}

void TResultsArea::ApplyLook() {
    m_look.Take(m_settings, m_grid->palette());
    m_gridDelegate->SetCutPaths(m_settings.bCutPaths);
    m_navDelegate->SetCutPaths(false);
    QFont bold = QApplication::font();
    bold.setBold(true);
    m_grid->horizontalHeader()->setFont(bold);
    m_navigator->horizontalHeader()->setFont(bold);
    ApplyRowHeights();
    m_gridModel->CellsChanged();
    m_navModel->CellsChanged();
}

void TResultsArea::ApplyRowHeights() {
    const int check = CheckBoxSize(m_grid).height() + 2;
    const int results = std::max({QFontMetrics(m_look.resultFont).height() + 2,
                                  QFontMetrics(m_look.boldFont).height() + 2, check});
    m_grid->verticalHeader()->setDefaultSectionSize(results);
    m_grid->verticalHeader()->setMinimumSectionSize(results);
    const int nav = std::max(QFontMetrics(QApplication::font()).height() + 2, check);
    m_navigator->verticalHeader()->setDefaultSectionSize(nav);
    m_navigator->verticalHeader()->setMinimumSectionSize(nav);
}

void TResultsArea::ApplyGridColumns() {
    QHeaderView* header = m_grid->horizontalHeader();
    const QSignalBlocker block(header);
    // The view shows the layout's order: moved sections go back in place.
    for (int logical = 0; logical < header->count(); ++logical) {
        const int visual = header->visualIndex(logical);
        if (visual != logical)
            header->moveSection(visual, logical);
    }
    for (std::size_t i = 0; i < m_layout.ShownCount(); ++i) {
        const TColumnBag* bag = m_layout.ShownDefinition(i);
        header->resizeSection(static_cast<int>(i), std::max(8, bag ? bag->width : 100));
    }
}

void TResultsArea::ApplyColumns() {
    const TFileIndex file = CurrentFile();
    const int row = CurrentRow();
    m_gridModel->ColumnsChanged();
    ApplyGridColumns();
    if (m_layout.autosize)
        AdjustColumns();
    UpdateSortIndicators();
    const TRow found = RowOfFile(m_store, m_view, file);
    SelectGridRow(found != TRow::kNone ? static_cast<int>(found.Value()) : row, false);
}

void TResultsArea::CollectWidths() {
    QHeaderView* header = m_grid->horizontalHeader();
    for (int logical = 0; logical < header->count(); ++logical)
        if (TColumnBag* bag = m_layout.FindDefinition(m_gridModel->ColumnId(logical)))
            bag->width = header->sectionSize(logical);
}

void TResultsArea::OnColumnsMoved() {
    m_movePending = false;
    QHeaderView* header = m_grid->horizontalHeader();
    std::vector<std::int32_t> order;
    std::vector<int> widths;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        order.push_back(m_gridModel->ColumnId(logical));
        widths.push_back(header->sectionSize(logical));
    }
    if (order == m_layout.Shown())
        return;
    m_layout.ClearShown();
    for (std::size_t i = 0; i < order.size(); ++i) {
        m_layout.AddShown(order[i]);
        if (TColumnBag* bag = m_layout.FindDefinition(order[i]))
            bag->width = widths[i];
    }
    ApplyColumns();
}

void TResultsArea::AdjustColumns() {
    QHeaderView* header = m_grid->horizontalHeader();
    const int count = m_gridModel->columnCount();
    if (count == 0)
        return;
    const QFontMetrics bold(header->font());
    const QFontMetrics font(m_look.resultFont);
    const TWidestValues widest = Widest();
    std::vector<int> ids;
    std::vector<int> start;
    std::vector<int> content;
    for (int column = 0; column < count; ++column) {
        const int id = m_gridModel->ColumnId(column);
        const TColumnBag* bag = m_layout.FindDefinition(id);
        const int caption = bold.horizontalAdvance(bag ? ToQString(bag->caption) : QString());
        const bool roomy = id == kGridColMark || (id >= kGridColName && id <= kGridColDate);
        ids.push_back(id);
        start.push_back(caption + 4 + (roomy ? 12 : 4));
        int need = 0;
        switch (id) {
        case kGridColMark:
            need = m_grid->verticalHeader()->defaultSectionSize();
            break;
        case kGridColGroup:
            need = font.horizontalAdvance(ToQString(FormatNumber(widest.m_groupNumber))) + 8;
            break;
        case kGridColSize:
            need = font.horizontalAdvance(
                       ToQString(FormatNumber(static_cast<std::int64_t>(widest.m_fileSize)))) +
                   4 + 8;
            break;
        case kGridColDate: {
            // 30 November 2000 22:33:54.999, the widest date the display
            // format gives.
            TCalendarTime sample{};
            sample.year = 2000;
            sample.month = 11;
            sample.day = 30;
            sample.hour = 22;
            sample.minute = 33;
            sample.second = 54;
            sample.milliseconds = 999;
            TFileTime time = 0;
            LocalCalendarToFileTime(sample, time);
            need = font.horizontalAdvance(ToQString(FormatFileTime(time))) + 4 + 8;
            break;
        }
        case kGridColAttr:
            need = font.horizontalAdvance(QStringLiteral("arsh")) + 8;
            break;
        default:
            break;
        }
        content.push_back(need);
    }
    const int available = m_grid->viewport()->width() - count;
    const std::vector<int> widths = SpreadResultColumns(ids, start, content, available);
    const QSignalBlocker block(header);
    for (int column = 0; column < count; ++column) {
        header->resizeSection(column, std::max(8, widths[static_cast<std::size_t>(column)]));
        if (TColumnBag* bag = m_layout.FindDefinition(ids[static_cast<std::size_t>(column)]))
            bag->width = widths[static_cast<std::size_t>(column)];
    }
}

TWidestValues TResultsArea::Widest() {
    if (!m_gridModel->Open())
        return {};
    // A walk over every row of the view: done once per view and revision,
    // not on every resize.
    TCachedWidest& cached = m_widest[static_cast<std::size_t>(ViewSlot(m_view))];
    if (cached.revision != m_store.Revision()) {
        cached.values = WidestValues(m_store, m_view);
        cached.revision = m_store.Revision();
    }
    return cached.values;
}

void TResultsArea::SetAutosize(bool on) {
    m_layout.autosize = on;
    if (on)
        AdjustColumns();
}

void TResultsArea::AdjustNavigatorColumns() {
    QHeaderView* header = m_navigator->horizontalHeader();
    const int count = m_navModel->columnCount();
    if (count == 0)
        return;
    const QFontMetrics bold(header->font());
    const QFontMetrics font(QApplication::font());
    const TWidestValues widest = Widest();
    // The column that takes the rest: the name, the folder, or the file size
    // where there is no name.
    int restColumn = -1;
    for (int column = 0; column < count; ++column) {
        const int what = m_navModel->Column(column);
        if (what == TNavigatorModel::kNavName || what == TNavigatorModel::kNavFolder)
            restColumn = column;
    }
    if (restColumn < 0)
        for (int column = 0; column < count; ++column)
            if (m_navModel->Column(column) == TNavigatorModel::kNavFileSize)
                restColumn = column;
    std::vector<int> widths(static_cast<std::size_t>(count));
    int others = 0;
    for (int column = 0; column < count; ++column) {
        int width = bold.horizontalAdvance(m_navModel->Caption(column)) + 17;
        switch (m_navModel->Column(column)) {
        case TNavigatorModel::kNavGroup:
            width = std::max(
                width, font.horizontalAdvance(ToQString(FormatNumber(widest.m_groupNumber))) + 12);
            break;
        case TNavigatorModel::kNavTotal:
            width = std::max(width, font.horizontalAdvance(ToQString(FormatNumber(
                                        static_cast<std::int64_t>(widest.m_groupTotal)))) +
                                        4 + 8);
            break;
        case TNavigatorModel::kNavFileSize:
            width = std::max(
                width, font.horizontalAdvance(
                           ToQString(FormatNumber(static_cast<std::int64_t>(widest.m_fileSize))) +
                           tr(" bytes")) +
                           4 + 8);
            break;
        default:
            break;
        }
        widths[static_cast<std::size_t>(column)] = width;
        if (column != restColumn)
            others += width;
    }
    if (restColumn >= 0) {
        const int client = m_navigator->viewport()->width() - count;
        widths[static_cast<std::size_t>(restColumn)] =
            std::max(widths[static_cast<std::size_t>(restColumn)], client - others);
    }
    for (int column = 0; column < count; ++column)
        header->resizeSection(column, widths[static_cast<std::size_t>(column)]);
}

void TResultsArea::UpdateSortIndicators() {
    const auto order = [](bool ascending) {
        return ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    };
    const int column = m_gridModel->ColumnOf(m_layout.sortColumn);
    m_grid->horizontalHeader()->setSortIndicator(column, order(m_layout.ascending));
    const int nav =
        std::clamp(m_settings.NavSortCol, 0, std::max(0, m_navModel->columnCount() - 1));
    m_navigator->horizontalHeader()->setSortIndicator(nav, order(m_settings.bNavAsc));
}

// ---------------------------------------------------------------------------
// Store notices

void TResultsArea::ViewChanged(TViewKind view, TViewChange change) {
    if (m_rebuilding || NormalizeViewKind(view) != m_view || !m_gridModel->Open())
        return;
    m_gridModel->CellsChanged();
    m_navModel->CellsChanged();
    emit StateChanged();
    (void)change;
}

// ---------------------------------------------------------------------------
// Current rows and the coupling

int TResultsArea::CurrentRow() const {
    const QModelIndex current = m_grid->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

TFileIndex TResultsArea::CurrentFile() const {
    const int row = CurrentRow();
    return row < 0 ? TFileIndex::kNone : m_gridModel->FileOfRow(row);
}

std::int64_t TResultsArea::CurrentNavPos() const {
    const QModelIndex current = m_navigator->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TResultsArea::SelectGridRow(int row, bool toTop) {
    if (row < 0 || row >= m_gridModel->rowCount())
        return;
    const QModelIndex current = m_grid->selectionModel()->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    const QModelIndex index = m_gridModel->index(row, std::max(0, column));
    m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_grid->scrollTo(index,
                     toTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
    // The current row may be the one it was (a sort moved another file
    // there): the navigator follows either way.
    OnGridCurrentChanged(row);
}

void TResultsArea::SelectNavigatorRow(std::int64_t pos) {
    if (pos < 0 || pos >= m_navModel->rowCount())
        return;
    const QModelIndex current = m_navigator->selectionModel()->currentIndex();
    const int column = current.isValid() ? current.column() : 1;
    const QModelIndex index = m_navModel->index(static_cast<int>(pos), column);
    m_navigator->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    m_navigator->scrollTo(index);
}

void TResultsArea::OnGridCurrentChanged(int row) {
    if (!m_navigatorMovesGrid && !m_rebuilding && row >= 0) {
        const std::int32_t nav = RowNavigatorNumber(m_store, m_view, TRow{row});
        if (nav > 0 && nav - 1 != CurrentNavPos()) {
            m_gridMovesNavigator = true;
            SelectNavigatorRow(nav - 1);
            m_gridMovesNavigator = false;
        }
    }
    emit StateChanged();
}

void TResultsArea::OnNavigatorCurrentChanged(int row) {
    if (!m_gridMovesNavigator && !m_rebuilding && row >= 0) {
        const TRow header = NavHeaderRow(m_store, m_view, TNavPos{row});
        if (header != TRow::kNone) {
            m_navigatorMovesGrid = true;
            SelectGridRow(static_cast<int>(header.Value() - 1), true);
            m_navigatorMovesGrid = false;
        }
    }
    emit StateChanged();
}

// ---------------------------------------------------------------------------
// Commands

void TResultsArea::ToggleCurrentMark() {
    const int row = CurrentRow();
    if (row >= 0 && m_gridModel->Open())
        ToggleRowMark(m_store, m_view, TRow{row});
}

void TResultsArea::MarkCurrentGroup() {
    const std::int64_t pos = CurrentNavPos();
    if (pos >= 0 && m_navModel->Open())
        ToggleGroupMarks(m_store, m_view, TNavPos{pos});
}

void TResultsArea::MarkAll() {
    if (!m_gridModel->Open())
        return;
    WithWaitCursor([&] { vdx::MarkAll(m_store, m_view, !AllRowsMarked(m_store, m_view)); });
}

bool TResultsArea::Sortable(int columnId) {
    return columnId == kGridColMark || (columnId >= kGridColName && columnId <= kGridColDate);
}

void TResultsArea::SortGridByHeader(int columnId) {
    if (!Sortable(columnId))
        return;
    SortGrid(columnId, m_layout.sortColumn == columnId ? !m_layout.ascending : true);
}

void TResultsArea::SortGrid(int columnId, bool ascending) {
    if (!Sortable(columnId))
        return;
    m_layout.sortColumn = columnId;
    m_layout.ascending = ascending;
    if (m_gridModel->Open()) {
        const TFileIndex file = CurrentFile();
        const int row = CurrentRow();
        SortViewAsRemembered();
        // The file stays the current row wherever the sort put it; a title
        // row keeps its place, since groups never move.
        const TRow found = RowOfFile(m_store, m_view, file);
        SelectGridRow(found != TRow::kNone ? static_cast<int>(found.Value()) : row, false);
    }
    UpdateSortIndicators();
}

void TResultsArea::SortNavigatorByHeader(int column) {
    if (column < 0 || column >= m_navModel->columnCount())
        return;
    m_settings.bNavAsc = m_settings.NavSortCol == column ? !m_settings.bNavAsc : true;
    m_settings.NavSortCol = column;
    if (m_navModel->Open()) {
        SortNavigatorAsRemembered();
        // The navigator then shows the group of the current results row.
        const int row = CurrentRow();
        const std::int32_t nav =
            row >= 0 ? RowNavigatorNumber(m_store, m_view, TRow{row}) : std::int32_t{-1};
        m_gridMovesNavigator = true;
        SelectNavigatorRow(nav > 0 ? nav - 1 : 0);
        m_gridMovesNavigator = false;
    }
    UpdateSortIndicators();
    emit StateChanged();
}

QString TResultsArea::StatusText(int panel) const {
    if (!m_gridModel->Open())
        return {};
    return ToQString(StatusPanelText(m_store, m_view, panel));
}

// ---------------------------------------------------------------------------
// Mouse, keys and hints

bool TResultsArea::eventFilter(QObject* watched, QEvent* event) {
    // The viewports are compared as remembered: while the window is torn
    // down the grids are half destroyed and must not be asked.
    if (event->type() == QEvent::Paint &&
        ((watched == m_gridViewport && m_gridModel->rowCount() == 0) ||
         (watched == m_navViewport && m_navModel->rowCount() == 0))) {
        // An empty view says so instead of showing a blank grid.
        auto* viewport = static_cast<QWidget*>(watched);
        QPainter painter(viewport);
        painter.setPen(viewport->palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(viewport->rect().adjusted(4, 4, -4, -4),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         tr("There are no items"));
        return true;
    }
    if (watched == m_gridViewport)
        return GridMouse(event) || QObject::eventFilter(watched, event);
    if (watched == m_navViewport)
        return NavigatorMouse(event) || QObject::eventFilter(watched, event);
    if (watched == m_grid || watched == m_navigator) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                if (watched == m_grid)
                    ToggleCurrentMark();
                else
                    MarkCurrentGroup();
                return true;
            }
        }
        if (event->type() == QEvent::KeyRelease)
            emit StateChanged();
    }
    return QObject::eventFilter(watched, event);
}

bool TResultsArea::GridMouse(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
        if (index.isValid() && index.data(kMarkCellRole).toBool()) {
            SelectGridRow(index.row(), false);
            ToggleRowMark(m_store, m_view, TRow{index.row()});
            return true; // no double click, no drag from a check box
        }
        return false;
    }
    case QEvent::ToolTip:
        return ShowHint(m_grid, event);
    case QEvent::Resize:
        if (m_layout.autosize)
            AdjustColumns();
        return false;
    default:
        return false;
    }
}

bool TResultsArea::NavigatorMouse(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QModelIndex index = m_navigator->indexAt(mouse->position().toPoint());
        if (index.isValid() && m_navModel->Column(index.column()) == TNavigatorModel::kNavMark) {
            SelectNavigatorRow(index.row());
            ToggleGroupMarks(m_store, m_view, TNavPos{index.row()});
            return true;
        }
        return false;
    }
    case QEvent::ToolTip:
        return ShowHint(m_navigator, event);
    case QEvent::Resize:
        AdjustNavigatorColumns();
        return false;
    default:
        return false;
    }
}

bool TResultsArea::ShowHint(QTableView* view, QEvent* event) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view->indexAt(help->pos());
    QString text;
    if (index.isValid()) {
        if (view == m_grid) {
            const int id = m_gridModel->ColumnId(index.column());
            if (id == kGridColName || id == kGridColExt || id == kGridColPath)
                text = FileHintText(m_store, m_view, TRow{index.row()});
        } else if (m_navModel->Column(index.column()) != TNavigatorModel::kNavMark) {
            text = m_navModel->HintText(index.row());
        }
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(), PlainToolTip(text), view->viewport(),
                       view->visualRect(index), kHintMs);
    return true;
}

} // namespace vdx
