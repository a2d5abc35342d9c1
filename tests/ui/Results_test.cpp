// The results grid and the navigator: the cells of every view, header
// sorting, the coupling of the two grids, marks by mouse and keys, hints and
// the adjusting of the columns, over a small store built by hand.

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QtTest>
#include <memory>
#include <unistd.h>

#include "engine/VDX_unit_CsvReport.h"
#include "engine/VDX_unit_Marks.h"
#include "engine/VDX_unit_SearchRun.h"
#include "engine/VDX_unit_ViewTexts.h"
#include "engine/VDX_unit_Views.h"
#include "persistence/VDX_unit_Columns.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "platform/qt/VDX_unit_SaveDialog.h"
#include "platform/qt/VDX_unit_Shell.h"
#include "tests/support/VDX_test_Store.h"
#include "tests/support/VDX_test_TempTree.h"
#include "tests/ui/support/VDX_uitest_Support.h"
#include "ui/VDX_form_Main.h"
#include "ui/VDX_unit_ResultsArea.h"
#include "ui/VDX_unit_UniformTableView.h"
#include "ui/VDX_unit_ResultsModel.h"

using namespace vdx;

namespace {

// Three copies of a report (two of them alike by content), three files of
// 20 bytes and two empty files: every view has groups.
std::vector<test::TStoreFile> Files() {
    const std::uint32_t hiddenReadOnly = kAttrHidden | kAttrReadOnly;
    return {
        {u"/r/x/", u"REPORT.DOC", 10, 1000},
        {u"/r/y/", u"report.doc", 10, 2000},
        {u"/r/z/", u"Report.doc", 10, 3000},
        {u"/r/x/", u"Notes.txt", 20, 4000},
        {u"/r/y/", u".bashrc", 20, 5000, hiddenReadOnly},
        {u"/r/z/", u"other.txt", 20, 6000},
        {u"/r/z/", u"e1", 0, 7000},
        {u"/r/z/", u"e2", 0, 8000},
    };
}

// A grid pair over a store, as the main window has them.
struct TFixture {
    TScanData store;
    TSettings settings;
    QWidget window;
    QTableView* grid;
    QTableView* navigator;
    std::unique_ptr<TResultsArea> area;

    TFixture() {
        InitGlobals(settings, u"DejaVu Sans", 9);
        test::BuildGroupedStore(store, Files());
        test::AddContentViews(store);
        grid = new TUniformTableView(&window);
        navigator = new TUniformTableView(&window);
        grid->setGeometry(0, 0, 700, 400);
        navigator->setGeometry(700, 0, 300, 400);
        window.resize(1000, 400);
        area = std::make_unique<TResultsArea>(store, settings, grid, navigator);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // The texts of a results row: its title, or its Name, Ext, Path, Size
    // and Attr cells.
    QString Row(int row) const {
        const TResultsModel* model = area->GridModel();
        if (model->IsTitleRow(row))
            return model->index(row, 0).data(kGroupTextRole).toString();
        QStringList cells;
        for (int id : {kGridColName, kGridColExt, kGridColPath, kGridColSize, kGridColAttr})
            cells << model->index(row, model->ColumnOf(id)).data().toString();
        return cells.join(QLatin1Char('|'));
    }
    QStringList Rows() const {
        QStringList rows;
        for (int row = 0; row < area->GridModel()->rowCount(); ++row)
            rows << Row(row);
        return rows;
    }
    QStringList NavRow(int row) const {
        QStringList cells;
        const TNavigatorModel* model = area->NavigatorModel();
        for (int column = 1; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        return cells;
    }
    // Clicks the cell of grid at row, column.
    static void Click(QTableView* view, int row, int column) {
        const QRect cell = view->visualRect(view->model()->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void ClickHeader(QTableView* view, int column) const {
        QHeaderView* header = view->horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    int Column(int id) const { return area->GridModel()->ColumnOf(id); }
};

// Records the programs the shell actions would start.
class TRecordingLauncher : public TShellLauncher {
public:
    int Run(const QString& program, const QStringList& arguments, int) override {
        runs << (QStringList{program} + arguments);
        return 0;
    }
    QList<QStringList> runs;
};

// A main window over a search of tree (whose duplicates the test made),
// searched through its own command.
struct TSearched {
    TSettings settings;
    TSearchRun run;
    std::unique_ptr<Tform_Main> window;

    explicit TSearched(const test::TTempTree& tree) {
        InitGlobals(settings, u"DejaVu Sans", 9);
        auto path = std::make_unique<TSearchData>();
        path->SearchPath = ToU16(QString::fromStdString(tree.Root()));
        settings.currentSet.AddOwned(std::move(path));
        window = std::make_unique<Tform_Main>(settings, run);
        window->show();
        // Shortcuts reach only the active window.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        uitest::WhenModal(QStringLiteral("form_ScanInfo"), [](QWidget* info) {
            info->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        });
        window->Action(QStringLiteral("actStartSearch"))->trigger();
        QApplication::setActiveWindow(window.get()); // the modal windows have gone
    }
    QAction* Action(const char* name) const { return window->Action(QString::fromLatin1(name)); }
    QTableView* Grid() const {
        return window->findChild<QTableView*>(QStringLiteral("SG_Results"));
    }
};

} // namespace

class ResultsTest : public QObject {
    Q_OBJECT
private slots:
    void EveryViewShowsItsTitlesAndCells() {
        TFixture f;
        // Names show as stored: on Linux REPORT.DOC and Report.doc are two
        // files, and a name shown in another case would name neither.
        const QString report = QStringLiteral("REPORT|DOC|/r/x/|10|a---");
        const QString report2 = QStringLiteral("report|doc|/r/y/|10|a---");
        const QString report3 = QStringLiteral("Report|doc|/r/z/|10|a---");
        struct TCase {
            int tab;
            QStringList rows;
            QStringList firstNavRow; // the cells after the mark
        };
        const TCase cases[] = {
            {0,
             {QStringLiteral("group #1 \"REPORT.DOC\" contains 3 files and 30 bytes"), report,
              report2, report3},
             {QStringLiteral("1"), QStringLiteral("REPORT"), QStringLiteral("DOC"),
              QStringLiteral("30"), QStringLiteral("3")}},
            {1,
             {QStringLiteral("group #1 \"10 bytes\" contains 3 files and 30 bytes"), report,
              report2, report3,
              QStringLiteral("group #2 \"20 bytes\" contains 3 files and 60 bytes"),
              QStringLiteral(".bashrc||/r/y/|20|-hr-"), QStringLiteral("Notes|txt|/r/x/|20|a---"),
              QStringLiteral("other|txt|/r/z/|20|a---")},
             {QStringLiteral("1"), QStringLiteral("10 bytes"), QStringLiteral("30"),
              QStringLiteral("3")}},
            {2,
             {QStringLiteral(
                  "group #1 \"REPORT.DOC\" & \"10 bytes\" contains 3 files and 30 bytes"),
              report, report2, report3},
             {QStringLiteral("1"), QStringLiteral("REPORT"), QStringLiteral("DOC"),
              QStringLiteral("10 bytes"), QStringLiteral("30"), QStringLiteral("3")}},
            {3,
             {QStringLiteral("group #1 \"10 bytes\" contains 2 files and 20 bytes"), report,
              report3, QStringLiteral("group #2 \"20 bytes\" contains 2 files and 40 bytes"),
              QStringLiteral("Notes|txt|/r/x/|20|a---"), QStringLiteral("other|txt|/r/z/|20|a---")},
             {QStringLiteral("1"), QStringLiteral("10 bytes"), QStringLiteral("20"),
              QStringLiteral("2")}},
            {4,
             {QStringLiteral(
                  "group #1 \"REPORT.DOC\" & \"10 bytes\" contains 2 files and 20 bytes"),
              report, report3},
             {QStringLiteral("1"), QStringLiteral("REPORT"), QStringLiteral("DOC"),
              QStringLiteral("10 bytes"), QStringLiteral("20"), QStringLiteral("2")}},
            {5,
             {QStringLiteral("group #1 contains 2 files"), QStringLiteral("e1||/r/z/|0|a---"),
              QStringLiteral("e2||/r/z/|0|a---")},
             {QStringLiteral("1"), QStringLiteral("/r/z/"), QStringLiteral("2")}},
        };
        for (const TCase& c : cases) {
            f.area->Rebuild(c.tab);
            QCOMPARE(f.Rows(), c.rows);
            QCOMPARE(f.NavRow(0), c.firstNavRow);
        }
    }

    void EmptyResultsShowNoRows() {
        TScanData empty;
        TSettings settings;
        InitGlobals(settings, u"DejaVu Sans", 9);
        TUniformTableView grid;
        TUniformTableView navigator;
        TResultsArea area(empty, settings, &grid, &navigator);
        area.Rebuild(1);
        QCOMPARE(area.GridModel()->rowCount(), 0);
        QCOMPARE(area.NavigatorModel()->rowCount(), 0);
        QCOMPARE(grid.accessibleDescription(), QStringLiteral("There are no items"));
        QVERIFY(!area.FileRowCurrent());
        QCOMPARE(area.StatusText(0),
                 QStringLiteral(" Current view: Same size contains 0 group(s)"));
    }

    void HeaderClicksSortEachColumnBothWays() {
        TFixture f;
        f.area->Rebuild(1); // Same size
        TColumnList& layout = f.settings.Columns(TColumnLayout::Results);
        f.area->SortGrid(kGridColSize, true);
        ToggleRowMark(f.store, kViewSameSize, TRow{6}); // Notes.txt
        // For each column: the texts of the 20-byte group after the first
        // click (ascending) and the second (descending).
        struct TCase {
            int id;
            QStringList ascending;
        };
        const TCase cases[] = {
            {kGridColName, {".bashrc", "Notes", "other"}},
            {kGridColExt, {".bashrc", "Notes", "other"}},
            {kGridColPath, {"Notes", ".bashrc", "other"}},
            {kGridColDate, {"Notes", ".bashrc", "other"}},
            {kGridColMark, {"Notes", ".bashrc", "other"}},
        };
        for (const TCase& c : cases) {
            for (bool ascending : {true, false}) {
                f.ClickHeader(f.grid, f.Column(c.id));
                QCOMPARE(layout.sortColumn, c.id);
                QCOMPARE(layout.ascending, ascending);
                QCOMPARE(f.grid->horizontalHeader()->sortIndicatorSection(), f.Column(c.id));
                QCOMPARE(f.grid->horizontalHeader()->sortIndicatorOrder(),
                         ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
                QStringList names;
                for (int row = 5; row < 8; ++row)
                    names << f.area->GridModel()
                                 ->index(row, f.Column(kGridColName))
                                 .data()
                                 .toString();
                QStringList expected = c.ascending;
                if (!ascending)
                    std::reverse(expected.begin(), expected.end());
                QCOMPARE(names, expected);
                // Groups keep their places and their titles lead them.
                QVERIFY(f.area->GridModel()->IsTitleRow(0));
                QVERIFY(f.area->GridModel()->IsTitleRow(4));
            }
        }
        // Size: all one size per group, so the names decide; a second click
        // on Size reverses.
        f.ClickHeader(f.grid, f.Column(kGridColSize));
        QCOMPARE(layout.ascending, true);
        f.ClickHeader(f.grid, f.Column(kGridColSize));
        QCOMPARE(layout.ascending, false);
        // Grp and Attr do not sort.
        f.ClickHeader(f.grid, f.Column(kGridColAttr));
        QCOMPARE(layout.sortColumn, static_cast<int>(kGridColSize));
    }

    void SortingKeepsTheCurrentFileAndItsGroup() {
        TFixture f;
        f.area->Rebuild(1);
        f.area->SortGrid(kGridColName, true);
        TFixture::Click(f.grid, 7, f.Column(kGridColPath)); // other.txt
        const TFileIndex file = f.area->CurrentFile();
        QCOMPARE(f.area->CurrentNavPos(), std::int64_t{1});
        f.area->SortGrid(kGridColName, false);
        QCOMPARE(f.area->CurrentFile(), file);
        QCOMPARE(f.area->CurrentRow(), 5);
        // A navigator sort keeps the group of the current row selected.
        f.ClickHeader(f.navigator, 2); // File size, the default: now descending
        QCOMPARE(f.settings.bNavAsc, false);
        QCOMPARE(f.area->CurrentNavPos(), std::int64_t{0});
        QCOMPARE(f.area->NavigatorModel()->index(0, 1).data().toString(), QStringLiteral("2"));
        QCOMPARE(f.area->CurrentFile(), file);
    }

    void TheGridsFollowEachOther() {
        TFixture f;
        f.area->Rebuild(1);
        // A file row far below moves the navigator to its own group.
        TFixture::Click(f.grid, 6, f.Column(kGridColName));
        QCOMPARE(f.area->CurrentNavPos(), std::int64_t{1});
        TFixture::Click(f.grid, 2, f.Column(kGridColName));
        QCOMPARE(f.area->CurrentNavPos(), std::int64_t{0});
        // A group moves the grid to its title row, at the top (the grid is
        // made short enough to scroll).
        f.grid->setGeometry(0, 0, 700,
                            3 * f.grid->verticalHeader()->defaultSectionSize() +
                                f.grid->horizontalHeader()->height() + 4);
        TFixture::Click(f.navigator, 1, 2);
        QCOMPARE(f.area->CurrentRow(), 4);
        QVERIFY(f.area->GridModel()->IsTitleRow(4));
        QVERIFY(!f.area->FileRowCurrent());
        QCOMPARE(f.grid->indexAt(QPoint(1, 1)).row(), 4);
        // The keyboard moves them too.
        f.grid->setFocus();
        QTest::keyClick(f.grid, Qt::Key_Up);
        QCOMPARE(f.area->CurrentRow(), 3);
        QCOMPARE(f.area->CurrentNavPos(), std::int64_t{0});
    }

    void MarksByMouseAndKeysKeepTheCounts() {
        TFixture f;
        f.area->Rebuild(1);
        QSignalSpy changed(f.area.get(), &TResultsArea::StateChanged);
        const int mark = f.Column(kGridColMark);
        // A click on the mark cell of a file row toggles it; on a title row
        // it does nothing.
        TFixture::Click(f.grid, 0, mark);
        QCOMPARE(ViewFigures(f.store, kViewSameSize).m_markedFiles, 0u);
        TFixture::Click(f.grid, 1, mark);
        QVERIFY(RowMark(f.store, kViewSameSize, TRow{1}));
        QCOMPARE(f.area->GridModel()->index(1, mark).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QCOMPARE(ViewFigures(f.store, kViewSameSize).m_markedFiles, 1u);
        // Space toggles the current row.
        f.grid->setFocus();
        QTest::keyClick(f.grid, Qt::Key_Down);
        QTest::keyClick(f.grid, Qt::Key_Space);
        QVERIFY(RowMark(f.store, kViewSameSize, TRow{2}));
        QCOMPARE(f.area->NavigatorModel()->index(0, 0).data(Qt::CheckStateRole).toInt(),
                 int(Qt::PartiallyChecked));
        QCOMPARE(f.area->StatusText(2), QStringLiteral(" 0 Kb in 2 marked file(s)"));
        // Two of three marked: a click on the group's mark marks all three,
        // a second click clears them.
        TFixture::Click(f.navigator, 0, 0);
        QCOMPARE(ViewFigures(f.store, kViewSameSize).m_markedFiles, 3u);
        QCOMPARE(f.area->NavigatorModel()->index(0, 0).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        f.navigator->setFocus();
        QTest::keyClick(f.navigator, Qt::Key_Space);
        QCOMPARE(ViewFigures(f.store, kViewSameSize).m_markedFiles, 0u);
        // Mark all marks the view, and a second time clears it; the other
        // views keep their own marks.
        f.area->MarkAll();
        QCOMPARE(ViewFigures(f.store, kViewSameSize).m_markedFiles, 6u);
        QCOMPARE(f.area->StatusText(2), QStringLiteral(" 0 Kb in 6 marked file(s)"));
        QCOMPARE(ViewFigures(f.store, kViewSameName).m_markedFiles, 0u);
        f.area->SortGrid(kGridColSize, false);
        f.area->Rebuild(0);
        f.area->Rebuild(1);
        QCOMPARE(ViewFigures(f.store, kViewSameSize).m_markedFiles, 6u);
        f.area->MarkAll();
        QCOMPARE(ViewFigures(f.store, kViewSameSize).m_markedFiles, 0u);
        QCOMPARE(test::MarkCountProblems(f.store), std::string());
        QVERIFY(changed.count() > 0);
    }

    void HintsAreThePlainTextsOfTheView() {
        TFixture f;
        f.area->Rebuild(2);
        const QString file = FileHintText(f.store, kViewSameNameSize, TRow{1});
        QVERIFY(file.startsWith(QStringLiteral("/r/x/\n'REPORT.DOC'\n10 bytes ")));
        QCOMPARE(FileHintText(f.store, kViewSameNameSize, TRow{0}), QString());
        struct TCase {
            int tab;
            QString hint;
        };
        const TCase cases[] = {
            {0, "Same name: group #1\n'REPORT.DOC'\nFiles count: 3\nSummary size: 30 bytes"},
            {1, "Same size: group #1\n'10 bytes'\nFiles count: 3\nSummary size: 30 bytes"},
            {2, "Same name-size: group #1\n'REPORT.DOC' & '10 bytes'\nFiles count: 3\n"
                "Summary size: 30 bytes"},
            {3, "Same content: group #1\n'10 bytes'\nFiles count: 2\nSummary size: 20 bytes"},
            {4, "Full clones: group #1\n'REPORT.DOC' & '10 bytes'\nFiles count: 2\n"
                "Summary size: 20 bytes"},
            {5, "Zero size: group #1\n'/r/z/'\nFiles count: 2"},
        };
        for (const TCase& c : cases) {
            f.area->Rebuild(c.tab);
            QCOMPARE(f.area->NavigatorModel()->HintText(0), c.hint);
        }
        // A name that looks like markup shows as written.
        QCOMPARE(
            PlainToolTip(QStringLiteral("<b>x</b>\ny")),
            QStringLiteral("<qt><p style='white-space:pre'>&lt;b&gt;x&lt;/b&gt;<br>y</p></qt>"));
    }

    void KeyColumnsAreColouredOnlyWhenAsked() {
        TFixture f;
        f.area->Rebuild(1);
        const TResultsModel* model = f.area->GridModel();
        QCOMPARE(model->index(1, f.Column(kGridColSize)).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(226, 241, 252));
        QVERIFY(!model->index(1, f.Column(kGridColName)).data(Qt::BackgroundRole).isValid());
        f.settings.bColorViews = false;
        f.area->ApplyLook();
        QVERIFY(!model->index(1, f.Column(kGridColSize)).data(Qt::BackgroundRole).isValid());
        // On a dark palette the key columns still get a readable text.
        TGridLook look;
        QPalette dark;
        dark.setColor(QPalette::Text, Qt::white);
        f.settings.bColorViews = true;
        look.Take(f.settings, dark);
        QCOMPARE(look.ReadableOn(QColor(226, 241, 252)), QColor(Qt::black));
        QCOMPARE(look.ReadableOn(QColor(20, 20, 20)), QColor(Qt::white));
    }

    void ReportCommandWritesTheViewAsTheEngineDoes() {
        test::TTempTree tree;
        tree.File("a/x.txt", "hello");
        tree.File("b/x.txt", "hello");
        tree.File("b,c/x.txt", "hello"); // a comma in a folder name
        TSearched searched(tree);
        searched.window->Results()->SortGrid(kGridColPath, false);
        QVERIFY(searched.Action("actResAct_Report")->isEnabled());
        TSaveDialogRequest asked;
        const QString file = uitest::TestHome() + QStringLiteral("/report.csv");
        SetSaveDialogHook([&](const TSaveDialogRequest& request) {
            asked = request;
            return std::optional<QString>(file);
        });
        uitest::TMessageBoxAnswers boxes;
        boxes.Queue(kIdOk);
        QTest::keyClick(searched.window.get(), Qt::Key_R, Qt::ControlModifier);
        SetSaveDialogHook({});
        QCOMPARE(asked.title, QStringLiteral("Save search results from view 'Same name'"));
        QVERIFY(asked.proposedPath.contains(QStringLiteral("VDX view 'Same name' (")));
        QVERIFY(asked.proposedPath.endsWith(QStringLiteral(").csv")));
        QCOMPARE(boxes.Shown().size(), std::size_t{1});
        QCOMPARE(boxes.Shown().front().caption, QStringLiteral("Report is saved"));
        QCOMPARE(boxes.LastText(),
                 QStringLiteral("The report was successfelly saved to the CSV file \n\n\"") + file +
                     QStringLiteral("\""));
        // The same bytes as the engine's report of the view in its order,
        // but for the minute in the first line.
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = saved.readAll().split('\n');
        class TMemorySink : public TByteSink {
        public:
            int Write(std::string_view bytes) override {
                text.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
                return 0;
            }
            QByteArray text;
        } sink;
        QCOMPARE(WriteCsvReport(sink, searched.run.Store(), kViewSameName, TCsvReportOptions{}), 0);
        QList<QByteArray> expected = sink.text.split('\n');
        QVERIFY(lines.front().startsWith("Report created "));
        lines.pop_front();
        expected.pop_front();
        QCOMPARE(lines, expected);
        QCOMPARE(lines.at(2), QByteArray("Grp,Name,Ext,Path,Size,Date,Attr\r"));
        // Path descending (a folder's own path sorts before a longer name);
        // a comma in a path keeps its field whole.
        QVERIFY(lines.at(4).contains("/b,c/\","));
        QVERIFY(lines.at(5).contains("/b/,"));
        QVERIFY(lines.at(6).contains("/a/,"));
    }

    void FileCommandsUseTheExactNameAndReportAMissingFile() {
        test::TTempTree tree;
        tree.File("a/caf\xe9.txt", "same"); // Latin-1 bytes, not UTF-8
        tree.File("b/caf\xe9.txt", "same");
        TSearched searched(tree);
        TRecordingLauncher launcher;
        TShellLauncher* previous = SetShellLauncher(&launcher);
        QTableView* grid = searched.Grid();
        grid->setFocus();
        // On the title row Enter opens nothing, and the file actions are off.
        QVERIFY(!searched.Action("actResAct_OpenFile")->isEnabled());
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(launcher.runs.isEmpty());
        QTest::keyClick(grid, Qt::Key_Down);
        QVERIFY(searched.Action("actResAct_OpenFile")->isEnabled());
        QVERIFY(searched.Action("actResAct_MarkGroup")->isEnabled());
        // The cell shows a replacement character; the command gets the bytes.
        const int name = searched.window->Results()->GridModel()->ColumnOf(kGridColName);
        QCOMPARE(grid->model()->index(1, name).data().toString(),
                 QStringLiteral("caf") + QChar(0xFFFD));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(launcher.runs.size(), 1);
        QCOMPARE(launcher.runs.front().front(), QStringLiteral("xdg-open"));
        QVERIFY(launcher.runs.front().last().endsWith(QStringLiteral("/a/caf%E9.txt")));
        // Gone since the search: the failure box, nothing started.
        ::unlink(tree.Path("a/caf\xe9.txt").c_str());
        uitest::TMessageBoxAnswers boxes;
        boxes.Queue(kIdOk);
        boxes.Queue(kIdOk);
        searched.Action("actResAct_OpenFile")->trigger();
        searched.Action("actResAct_Explore")->trigger();
        QCOMPARE(launcher.runs.size(), 1);
        QCOMPARE(boxes.Shown().size(), std::size_t{2});
        QCOMPARE(boxes.Shown()[0].caption, QStringLiteral("File opening failed"));
        QCOMPARE(boxes.Shown()[1].caption, QStringLiteral("Explore file folder failed"));
        QVERIFY(boxes.LastText().startsWith(QStringLiteral("No such file or directory\n\n")));
        QVERIFY(boxes.LastText().endsWith(QStringLiteral("The specified file was not found.")));
        SetShellLauncher(previous);
    }

    void KeysMarkWithoutTheMouse() {
        test::TTempTree tree;
        for (const char* folder : {"a", "b", "c"})
            tree.File(std::string(folder) + "/same.txt", "twin");
        TSearched searched(tree);
        QTableView* grid = searched.Grid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Space);
        const TScanData& store = searched.run.Store();
        QCOMPARE(ViewFigures(store, kViewSameName).m_markedFiles, 1u);
        auto* panel = searched.window->findChild<QLabel*>(QStringLiteral("StatusBar_Panel2"));
        QCOMPARE(panel->text(), QStringLiteral(" 0 Kb in 1 marked file(s)"));
        QTest::keyClick(grid, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(ViewFigures(store, kViewSameName).m_markedFiles, 3u);
        QTest::keyClick(grid, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(ViewFigures(store, kViewSameName).m_markedFiles, 0u);
        QTest::keyClick(grid, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(ViewFigures(store, kViewSameName).m_markedFiles, 3u);
        QCOMPARE(panel->text(), QStringLiteral(" 0 Kb in 3 marked file(s)"));
        auto* tabs = searched.window->findChild<QTabBar*>(QStringLiteral("TabControl"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Same &name [3]"));
        // Another view has marks of its own.
        searched.Action("actView_SS")->trigger();
        QCOMPARE(panel->text(), QStringLiteral(" 0 Kb in 0 marked file(s)"));
    }

    void AdjustingSpreadsTheFlexibleColumns() {
        const int ids[] = {kGridColMark, kGridColName, kGridColExt, kGridColPath, kGridColSize};
        const int start[] = {30, 50, 40, 50, 40};
        const int content[] = {20, 0, 0, 0, 70};
        // Wide: the surplus over the start widths goes 8:1:20, the rest of
        // the division to Path.
        const std::vector<int> wide = SpreadResultColumns(ids, start, content, 30 + 70 + 140 + 300);
        QCOMPARE(wide, (std::vector<int>{30, 50 + 8 * 10, 40 + 10, 50 + 20 * 10 + 10, 70}));
        // Narrow: less than the three start widths, so equal shares.
        const std::vector<int> narrow = SpreadResultColumns(ids, start, content, 100 + 90);
        QCOMPARE(narrow, (std::vector<int>{30, 30, 30, 30, 70}));
        // Without Path the remainder goes to Name.
        const int noPath[] = {kGridColName, kGridColExt, kGridColSize};
        const int noPathStart[] = {10, 10, 10};
        const int noPathContent[] = {0, 0, 10};
        QCOMPARE(SpreadResultColumns(noPath, noPathStart, noPathContent, 50),
                 (std::vector<int>{10 + 2 * 8 + 2, 10 + 2, 10}));
    }
};

VDX_UITEST_MAIN(ResultsTest)
#include "Results_test.moc"
