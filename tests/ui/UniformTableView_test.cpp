// The table view of uniform rows: its arithmetic of rows and positions, its
// scrolling, keys and selection, on a model of a million rows, and that it
// keeps no record per row.

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

#include "tests/ui/support/VDX_uitest_Support.h"
#include "ui/VDX_unit_UniformTableView.h"

using namespace vdx;

namespace {

class TBigModel : public QAbstractTableModel {
public:
    int rows = 1'000'000;
    int rowCount(const QModelIndex& = QModelIndex()) const override { return rows; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return QStringLiteral("%1/%2").arg(index.row()).arg(index.column());
    }
    void Resize(int n) {
        beginResetModel();
        rows = n;
        endResetModel();
    }
};

} // namespace

class UniformTableViewTest : public QObject {
    Q_OBJECT
private slots:
    void RowsArePlacedByArithmetic() {
        TBigModel model;
        TUniformTableView view;
        view.verticalHeader()->setDefaultSectionSize(20);
        view.setModel(&model);
        view.horizontalHeader()->resizeSection(0, 100);
        view.horizontalHeader()->resizeSection(1, 50);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // No record per row in the vertical header.
        QCOMPARE(view.verticalHeader()->count(), 0);
        // Nothing covers the header's first section or the first row.
        for (const QPoint at : {QPoint(5, 5), QPoint(5, view.horizontalHeader()->height() + 5)}) {
            QWidget* top = view.childAt(at);
            QVERIFY(top == view.horizontalHeader()->viewport() || top == view.viewport());
        }
        const int visible = view.VisibleRows();
        QCOMPARE(visible, view.viewport()->height() / 20);
        QCOMPARE(view.verticalScrollBar()->maximum(), 1'000'000 - visible);

        view.scrollTo(model.index(700'000, 1), QAbstractItemView::PositionAtTop);
        QCOMPARE(view.FirstVisibleRow(), 700'000);
        QCOMPARE(view.visualRect(model.index(700'002, 1)), QRect(100, 40, 50, 20));
        QCOMPARE(view.indexAt(QPoint(120, 45)), model.index(700'002, 1));
        QCOMPARE(view.indexAt(QPoint(5, 1)), model.index(700'000, 0));
        // EnsureVisible moves only as far as needed; the end stops at the
        // last row.
        view.scrollTo(model.index(699'990, 0));
        QCOMPARE(view.FirstVisibleRow(), 699'990);
        view.scrollTo(model.index(699'990 + visible, 0));
        QCOMPARE(view.FirstVisibleRow(), 699'991);
        view.scrollTo(model.index(999'999, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(view.FirstVisibleRow(), 1'000'000 - visible);

        // A reset to fewer rows takes the scroll bar's range with it.
        model.Resize(5);
        QTRY_COMPARE(view.verticalScrollBar()->maximum(), 0);
        QVERIFY(!view.indexAt(QPoint(5, 20 * 6)).isValid());
    }

    void KeysMoveAndSelectWholeRows() {
        TBigModel model;
        TUniformTableView view;
        view.verticalHeader()->setDefaultSectionSize(20);
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::SingleSelection);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
        const int page = view.VisibleRows();
        struct TStep {
            Qt::Key key;
            int row;
        };
        // The focus made the first row current.
        const TStep steps[] = {
            {Qt::Key_Down, 1},       {Qt::Key_PageDown, 1 + page},     {Qt::Key_End, 999'999},
            {Qt::Key_Down, 999'999}, {Qt::Key_PageUp, 999'999 - page}, {Qt::Key_Home, 0},
            {Qt::Key_Up, 0},
        };
        for (const TStep& step : steps) {
            QTest::keyClick(&view, step.key);
            QCOMPARE(view.currentIndex().row(), step.row);
            QVERIFY(view.selectionModel()->isRowSelected(step.row, QModelIndex()));
            QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
            // The current row is on screen.
            QVERIFY(step.row >= view.FirstVisibleRow() &&
                    step.row < view.FirstVisibleRow() + view.VisibleRows());
        }
        // A click selects the row under the mouse.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, 20 * 3 + 5));
        QCOMPARE(view.currentIndex().row(), view.FirstVisibleRow() + 3);
        QVERIFY(view.selectionModel()->isRowSelected(view.FirstVisibleRow() + 3, QModelIndex()));
    }
};

VDX_UITEST_MAIN(UniformTableViewTest)
#include "UniformTableView_test.moc"
