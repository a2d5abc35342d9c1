#pragma once
// The two grids of a result view as Qt models: the results grid (a title row
// per group followed by its files, one column per shown column of the
// results layout) and the group navigator (a row per group, columns by
// view). Neither holds a row of its own: every cell is read from the store's
// view when the grid paints it, so a view of a million files costs the grids
// nothing. While a worker owns the store the models are "closed" and answer
// no rows, so no repaint reads a table that is being written.

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPalette>

#include "engine/VDX_unit_Indexes.h"
#include "engine/VDX_unit_ScanData.h"

namespace vdx {

class TColumnList;
class TSettings;

// Roles the grids' delegate and controller read besides Qt's own.
enum TGridRole : int {
    kTitleRowRole = Qt::UserRole + 1, // bool: the row is a group's title row
    kGroupTextRole,                   // QString: the title row's group text
    kColumnIdRole,                    // int: the column identifier of the cell
    kMarkCellRole,                    // bool: the cell is the row's mark check box
};

// The key-column colours and fonts of both grids, taken from the settings
// and the palette whenever either changes.
struct TGridLook {
    QFont resultFont;   // file rows of both grids
    QFont boldFont;     // title rows
    QColor resultColor; // text of file rows
    bool colorViews = true;
    QColor colorSN; // key columns of the name and size views
    QColor colorSC; // key columns of the content views
    QPalette palette;

    // The results font falls back on the application's font.
    void Take(const TSettings& settings, const QPalette& palette);
    // The key-column background of view for column key, or an invalid colour
    // when the column is not a key column or colouring is off.
    QColor KeyBackground(TViewKind view, int key, bool navigator) const;
    // A text colour that stays readable on background: the results colour
    // when it contrasts well enough, else black or white by luminance.
    QColor ReadableOn(const QColor& background) const;
};

// The results grid: rows of the view's row table, columns of SG_Columns.
class TResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TResultsModel(const TScanData& store, TColumnList& layout, const TGridLook& look,
                  QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    TViewKind View() const { return m_view; }
    // Shows view (or nothing while closed), dropping every row shown so far.
    void Reset(TViewKind view, bool open);
    bool Open() const { return m_open; }
    // The column identifier of a logical column, -1 outside.
    int ColumnId(int column) const;
    // The logical column showing identifier id, -1 when it is not shown.
    int ColumnOf(int id) const;
    // The layout's columns changed: the grid takes them anew.
    void ColumnsChanged();
    // Marks, order or texts changed without rows coming or going: every
    // visible cell is asked again.
    void CellsChanged();

    TFileIndex FileOfRow(int row) const;
    bool IsTitleRow(int row) const;

private:
    const TScanData& m_store;
    TColumnList& m_layout;
    const TGridLook& m_look;
    TViewKind m_view = kViewSameName;
    bool m_open = false;
};

// The navigator: one row per group of the view in its navigator order.
class TNavigatorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What a navigator column shows; its position in the view's column list
    // is also the sort code of the column.
    enum TNavColumn : int {
        kNavMark,
        kNavGroup,
        kNavName,
        kNavExt,
        kNavFileSize,
        kNavTotal,
        kNavCount,
        kNavFolder
    };

    TNavigatorModel(const TScanData& store, const TSettings& settings, const TGridLook& look,
                    QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    TViewKind View() const { return m_view; }
    void Reset(TViewKind view, bool open);
    bool Open() const { return m_open; }
    void CellsChanged();
    // What column shows in the current view; -1 outside.
    int Column(int column) const;
    // The caption of a column of the current view.
    QString Caption(int column) const;
    // The text a cell shows (also what the column widths are measured by).
    QString CellText(int row, int column) const;
    // The group hint of the row: the view's texts with number, name or size,
    // files and total.
    QString HintText(int row) const;

private:
    const TScanData& m_store;
    const TSettings& m_settings;
    const TGridLook& m_look;
    TViewKind m_view = kViewSameName;
    bool m_open = false;
};

// The hint of a file row of the results grid (folder, name, size and date),
// empty for a title row or a row out of range.
QString FileHintText(const TScanData& store, TViewKind view, TRow row);

// Text safe for a tool tip: a name such as "<b>" shows as written, never as
// markup.
QString PlainToolTip(const QString& text);

} // namespace vdx
