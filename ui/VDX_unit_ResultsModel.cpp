#include "ui/VDX_unit_ResultsModel.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/VDX_unit_Helpers.h"
#include "engine/VDX_unit_ViewTexts.h"
#include "engine/VDX_unit_Views.h"
#include "persistence/VDX_unit_Columns.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "ui/VDX_unit_DialogParts.h"

namespace vdx {

namespace {

// Relative luminance of a colour (sRGB), 0 black .. 1 white.
double Luminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The view families the colours and navigator columns follow.
bool IsContentView(TViewKind view) {
    return view == kViewSameContent || view == kViewFullClones || view == kViewZeroSize;
}

bool HasNames(TViewKind view) {
    return view == kViewSameName || view == kViewSameNameSize || view == kViewFullClones;
}

bool HasCommonSize(TViewKind view) {
    return view == kViewSameSize || view == kViewSameContent || view == kViewSameNameSize ||
           view == kViewFullClones;
}

// The navigator's columns of each view, in their order (which is also the
// sort code of each column).
using TNav = TNavigatorModel;
const int kNameColumns[] = {TNav::kNavMark, TNav::kNavGroup, TNav::kNavName,
                            TNav::kNavExt,  TNav::kNavTotal, TNav::kNavCount};
const int kSizeColumns[] = {TNav::kNavMark, TNav::kNavGroup, TNav::kNavFileSize, TNav::kNavTotal,
                            TNav::kNavCount};
const int kNameSizeColumns[] = {TNav::kNavMark,     TNav::kNavGroup, TNav::kNavName, TNav::kNavExt,
                                TNav::kNavFileSize, TNav::kNavTotal, TNav::kNavCount};
const int kZeroColumns[] = {TNav::kNavMark, TNav::kNavGroup, TNav::kNavFolder, TNav::kNavCount};

std::span<const int> NavColumns(TViewKind view) {
    switch (view) {
    case kViewSameName:
        return kNameColumns;
    case kViewSameSize:
    case kViewSameContent:
        return kSizeColumns;
    case kViewZeroSize:
        return kZeroColumns;
    default:
        return kNameSizeColumns;
    }
}

// A group or file name split at its last dot, as the grid's Name and Ext
// columns show it; a leading dot starts no extension.
QString NamePart(const std::u16string& name, bool extension) {
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos || dot == 0)
        return extension ? QString() : DisplayFileText(name);
    return DisplayFileText(extension ? std::u16string_view(name).substr(dot + 1)
                                     : std::u16string_view(name).substr(0, dot));
}

QString Number(std::int64_t value) {
    return ToQString(FormatNumber(value));
}

} // namespace

// ---------------------------------------------------------------------------
// TGridLook

void TGridLook::Take(const TSettings& settings, const QPalette& pal) {
    palette = pal;
    resultFont = FontOfData(settings.resultFont);
    boldFont = resultFont;
    boldFont.setBold(true);
    resultColor = SettingsColor(settings.resultFont.color, pal);
    colorViews = settings.bColorViews;
    colorSN = SettingsColor(settings.clColorSN, pal);
    colorSC = SettingsColor(settings.clColorSC, pal);
}

QColor TGridLook::KeyBackground(TViewKind view, int key, bool navigator) const {
    if (!colorViews)
        return {};
    bool isKey = false;
    if (navigator) {
        switch (key) {
        case TNav::kNavName:
        case TNav::kNavExt:
            isKey = HasNames(view);
            break;
        case TNav::kNavFileSize:
            isKey = HasCommonSize(view);
            break;
        default:
            break;
        }
    } else {
        switch (key) {
        case kGridColName:
        case kGridColExt:
            isKey = HasNames(view);
            break;
        case kGridColSize:
            isKey = view != kViewSameName;
            break;
        default:
            break;
        }
    }
    if (!isKey)
        return {};
    return IsContentView(view) ? colorSC : colorSN;
}

QColor TGridLook::ReadableOn(const QColor& background) const {
    if (Contrast(resultColor, background) >= 4.5)
        return resultColor;
    return Luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
}

// ---------------------------------------------------------------------------
// TResultsModel

TResultsModel::TResultsModel(const TScanData& store, TColumnList& layout, const TGridLook& look,
                             QObject* parent)
    : QAbstractTableModel(parent), m_store(store), m_layout(layout), m_look(look) {}

int TResultsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_open)
        return 0;
    return static_cast<int>(std::min<std::uint32_t>(RowCount(m_store, m_view), INT32_MAX));
}

int TResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_layout.ShownCount());
}

int TResultsModel::ColumnId(int column) const {
    return column < 0 ? -1 : m_layout.ShownId(static_cast<std::size_t>(column));
}

int TResultsModel::ColumnOf(int id) const {
    for (std::size_t i = 0; i < m_layout.ShownCount(); ++i)
        if (m_layout.ShownId(i) == id)
            return static_cast<int>(i);
    return -1;
}

TFileIndex TResultsModel::FileOfRow(int row) const {
    return m_open ? RowFile(m_store, m_view, TRow{row}) : TFileIndex::kNone;
}

bool TResultsModel::IsTitleRow(int row) const {
    return m_open && row >= 0 && row < rowCount() && FileOfRow(row) == TFileIndex::kNone;
}

QVariant TResultsModel::data(const QModelIndex& index, int role) const {
    if (!m_open || !index.isValid())
        return {};
    const TRow row{index.row()};
    const TFileIndex file = RowFile(m_store, m_view, row);
    const int id = ColumnId(index.column());
    const bool title = file == TFileIndex::kNone;
    switch (role) {
    case kTitleRowRole:
        return title;
    case kColumnIdRole:
        return id;
    case kMarkCellRole:
        return !title && id == kGridColMark;
    case kGroupTextRole:
        return title ? DisplayFileText(RowGroupText(m_store, m_view, row)) : QVariant();
    case Qt::DisplayRole:
        if (title) // screen readers read the title once, in the first column
            return index.column() == 0 ? DisplayFileText(RowGroupText(m_store, m_view, row))
                                       : QVariant();
        if (id == kGridColMark)
            return {};
        return DisplayFileText(FileCellText(m_store, m_view, file, id));
    case Qt::CheckStateRole:
        if (title || id != kGridColMark)
            return {};
        return RowMark(m_store, m_view, row) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (id == kGridColGroup || id == kGridColMark)
            return QVariant::fromValue(Qt::AlignCenter);
        if (id == kGridColSize)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        return title ? m_look.boldFont : m_look.resultFont;
    case Qt::BackgroundRole: {
        const QColor key = title ? QColor() : m_look.KeyBackground(m_view, id, false);
        return key.isValid() ? QVariant(key) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor key = title ? QColor() : m_look.KeyBackground(m_view, id, false);
        return key.isValid() ? m_look.ReadableOn(key) : m_look.resultColor;
    }
    default:
        return {};
    }
}

QVariant TResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    const TColumnBag* bag = m_layout.ShownDefinition(static_cast<std::size_t>(section));
    if (!bag)
        return {};
    if (role == Qt::DisplayRole)
        return ToQString(bag->caption);
    if (role == Qt::TextAlignmentRole && bag->id == kGridColMark)
        return QVariant::fromValue(Qt::AlignCenter);
    if (role == Qt::ToolTipRole && bag->id == kGridColMark)
        return tr("Mark");
    return {};
}

Qt::ItemFlags TResultsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Checkable for the accessibility client; the grid itself toggles marks
    // (the stock delegate would toggle whatever column is current).
    if (ColumnId(index.column()) == kGridColMark && !IsTitleRow(index.row()))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void TResultsModel::Reset(TViewKind view, bool open) {
    beginResetModel();
    m_view = view;
    m_open = open;
    endResetModel();
}

void TResultsModel::ColumnsChanged() {
    beginResetModel();
    endResetModel();
}

void TResultsModel::CellsChanged() {
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

// ---------------------------------------------------------------------------
// TNavigatorModel

TNavigatorModel::TNavigatorModel(const TScanData& store, const TSettings& settings,
                                 const TGridLook& look, QObject* parent)
    : QAbstractTableModel(parent), m_store(store), m_settings(settings), m_look(look) {}

int TNavigatorModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_open)
        return 0;
    return static_cast<int>(std::min<std::uint32_t>(NavigatorCount(m_store, m_view), INT32_MAX));
}

int TNavigatorModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(NavColumns(m_view).size());
}

int TNavigatorModel::Column(int column) const {
    const std::span<const int> columns = NavColumns(m_view);
    return column >= 0 && column < static_cast<int>(columns.size()) ? columns[column] : -1;
}

QString TNavigatorModel::Caption(int column) const {
    switch (Column(column)) {
    case kNavMark:
        return QStringLiteral("M");
    case kNavGroup:
        return QStringLiteral("Grp");
    case kNavName:
        return tr("File name");
    case kNavExt:
        return tr("Ext");
    case kNavFileSize:
        return tr("File size");
    case kNavTotal:
        return tr("Size");
    case kNavCount:
        return tr("Count");
    case kNavFolder:
        return tr("File path");
    default:
        return {};
    }
}

QString TNavigatorModel::CellText(int row, int column) const {
    if (!m_open)
        return {};
    const TNavPos pos{row};
    switch (Column(column)) {
    case kNavGroup:
        return Number(NavGroupNumber(m_store, m_view, pos));
    case kNavName:
    case kNavExt:
        return NamePart(DisplayCaseName(NavName(m_store, m_view, pos)), Column(column) == kNavExt);
    case kNavFileSize:
        return Number(NavCommonSize(m_store, m_view, pos)) + tr(" bytes");
    case kNavTotal:
        return Number(static_cast<std::int64_t>(NavTotalBytes(m_store, m_view, pos)));
    case kNavCount:
        return Number(NavFileCount(m_store, m_view, pos));
    case kNavFolder:
        return DisplayFileText(DisplayCaseName(NavFolderPath(m_store, m_view, pos)));
    default:
        return {};
    }
}

QString TNavigatorModel::HintText(int row) const {
    if (!m_open || row < 0 || row >= rowCount())
        return {};
    const TNavPos pos{row};
    const QString number = Number(NavGroupNumber(m_store, m_view, pos));
    const QString files = Number(NavFileCount(m_store, m_view, pos));
    const QString total = Number(static_cast<std::int64_t>(NavTotalBytes(m_store, m_view, pos)));
    const QString name = DisplayFileText(DisplayCaseName(NavName(m_store, m_view, pos)));
    const QString size = Number(NavCommonSize(m_store, m_view, pos)) + tr(" bytes");
    switch (m_view) {
    case kViewSameName:
    case kViewSameSize:
    case kViewSameContent:
        return tr("%1: group #%2\n'%3'\nFiles count: %4\nSummary size: %5 bytes")
            .arg(ToQString(ViewCaption(m_view)), number, m_view == kViewSameName ? name : size,
                 files, total);
    case kViewZeroSize:
        return tr("Zero size: group #%1\n'%2'\nFiles count: %3")
            .arg(number, DisplayFileText(DisplayCaseName(NavFolderPath(m_store, m_view, pos))),
                 files);
    default:
        return tr("%1: group #%2\n'%3' & '%4'\nFiles count: %5\nSummary size: %6 bytes")
            .arg(ToQString(ViewCaption(m_view)), number, name, size, files, total);
    }
}

QVariant TNavigatorModel::data(const QModelIndex& index, int role) const {
    if (!m_open || !index.isValid())
        return {};
    const int column = Column(index.column());
    switch (role) {
    case kTitleRowRole:
        return false;
    case kColumnIdRole:
        return column;
    case kMarkCellRole:
        return column == kNavMark;
    case Qt::DisplayRole:
        return column == kNavMark ? QVariant() : QVariant(CellText(index.row(), index.column()));
    case Qt::CheckStateRole:
        if (column != kNavMark)
            return {};
        switch (NavMarkState(m_store, m_view, TNavPos{index.row()})) {
        case 1:
            return Qt::Checked;
        case 2:
            return Qt::PartiallyChecked;
        default:
            return Qt::Unchecked;
        }
    case Qt::TextAlignmentRole:
        if (column == kNavGroup || column == kNavMark)
            return QVariant::fromValue(Qt::AlignCenter);
        if (column == kNavFileSize || column == kNavTotal || column == kNavCount)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        const QColor key = m_look.KeyBackground(m_view, column, true);
        return key.isValid() ? QVariant(key) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor key = m_look.KeyBackground(m_view, column, true);
        return key.isValid() ? m_look.ReadableOn(key) : QVariant();
    }
    default:
        return {};
    }
}

QVariant TNavigatorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return Caption(section);
    if (role == Qt::TextAlignmentRole && Column(section) == kNavMark)
        return QVariant::fromValue(Qt::AlignCenter);
    if (role == Qt::ToolTipRole && Column(section) == kNavMark)
        return tr("Mark group");
    return {};
}

Qt::ItemFlags TNavigatorModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Column(index.column()) == kNavMark)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void TNavigatorModel::Reset(TViewKind view, bool open) {
    beginResetModel();
    m_view = view;
    m_open = open;
    endResetModel();
}

void TNavigatorModel::CellsChanged() {
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

// ---------------------------------------------------------------------------

QString FileHintText(const TScanData& store, TViewKind view, TRow row) {
    const TFileIndex file = RowFile(store, view, row);
    if (file == TFileIndex::kNone)
        return {};
    const auto f = static_cast<std::uint32_t>(file.Value());
    return QStringLiteral("%1\n'%2'\n%3 bytes %4")
        .arg(DisplayFileText(DisplayCaseName(store.FolderPathOfFile(f))),
             DisplayFileText(DisplayCaseName(store.FileName(f))),
             Number(static_cast<std::int64_t>(store.FileSize(f))),
             ToQString(FormatFileTime(store.FileLastWrite(f))));
}

QString PlainToolTip(const QString& text) {
    // Qt guesses whether a tool tip is markup; escaping it inside a <qt>
    // block settles the guess for every name.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<qt><p style='white-space:pre'>") + html + QStringLiteral("</p></qt>");
}

} // namespace vdx
