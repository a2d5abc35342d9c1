// The smart marking window over a small store: what it offers per view, its
// enabling rules, the grids' check boxes and patterns, the rule order it
// stores, and that OK gives exactly the engine's marks while Cancel gives
// none.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QtTest>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/VDX_unit_Marks.h"
#include "engine/VDX_unit_SmartMark.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/VDX_unit_Text.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "tests/support/VDX_test_Store.h"
#include "tests/ui/support/VDX_uitest_Support.h"
#include "ui/VDX_form_SmartMark.h"
#include "ui/VDX_unit_DialogParts.h"
#include "ui/VDX_unit_SmartAreaGrid.h"

using namespace vdx;
using vdx::uitest::Find;
using vdx::uitest::WhenModal;

namespace {

// A folder whose name holds the byte 0xFF (not UTF-8) and one holding a
// line break: both must show as one readable line, while patterns and tree
// checks work on the stored text.
const std::u16string kBadFolder = u"/docs/\xDCFF"
                                  u"bad/";
const std::u16string kLineFolder = u"/docs/line\nbreak/";

// Same size groups: 10 bytes in /data/, /data/x/, /docs/; 20 bytes in
// /data/ and /data/x/y/; 30 bytes in /docs/ and the two odd folders; one
// unique file in /other/.
std::vector<test::TStoreFile> Files() {
    return {
        {u"/data/", u"a.txt", 10, 300},       {u"/data/", u"b.txt", 20, 100},
        {u"/data/x/", u"a.txt", 10, 200},     {u"/data/x/y/", u"b.txt", 20, 200},
        {u"/docs/", u"a.txt", 10, 100},       {u"/docs/", u"c.txt", 30, 100},
        {kBadFolder, u"c.txt", 30, 200},      {kLineFolder, u"d.txt", 30, 300},
        {u"/other/", u"unique.bin", 77, 100},
    };
}

std::unique_ptr<TScanData> MakeStore() {
    auto store = std::make_unique<TScanData>();
    test::BuildGroupedStore(*store, Files());
    return store;
}

std::set<std::string> Marked(const TScanData& store, TViewKind view) {
    std::set<std::string> marked;
    for (std::uint32_t i = 0; i < store.FileCount(); ++i)
        if (store.IsMarked(i, view))
            marked.insert(ToUtf8(store.FullPath(i)));
    return marked;
}

std::uint32_t FileAt(const TScanData& store, std::u16string_view folder, std::u16string_view name) {
    for (std::uint32_t i = 0; i < store.FileCount(); ++i)
        if (store.FileName(i) == name && store.FolderPathOfFile(i) == folder)
            return i;
    return UINT32_MAX;
}

// The controls of an open window.
struct TWindow {
    explicit TWindow(QWidget* w)
        : window(w), cleanGrid(Find<TSmartAreaGrid>(w, QStringLiteral("SG_ToClean"))),
          keepGrid(Find<TSmartAreaGrid>(w, QStringLiteral("SG_ToKeep"))),
          cleanCaption(Find<QLabel>(w, QStringLiteral("lblToClean"))),
          keepCaption(Find<QLabel>(w, QStringLiteral("lblToKeep"))),
          cleanPattern(Find<QComboBox>(w, QStringLiteral("cmbToClean_Pattern"))),
          keepPattern(Find<QComboBox>(w, QStringLiteral("cmbToKeep_Pattern"))),
          cleanCheckPattern(Find<QPushButton>(w, QStringLiteral("btnToClean_MarkPattern"))),
          keepCheckPattern(Find<QPushButton>(w, QStringLiteral("btnToKeep_MarkPattern"))),
          cleanClear(Find<QPushButton>(w, QStringLiteral("btnToClean_ClearChecks"))),
          keepClear(Find<QPushButton>(w, QStringLiteral("btnToKeep_ClearChecks"))),
          sendToKeep(Find<QPushButton>(w, QStringLiteral("btnToClean_SendToKeep"))),
          sendToClean(Find<QPushButton>(w, QStringLiteral("btnToKeep_SendToClean"))),
          rules(Find<QCheckBox>(w, QStringLiteral("chkRules"))),
          keepInstance(Find<QCheckBox>(w, QStringLiteral("chkKeepInstance"))),
          order(Find<QListWidget>(w, QStringLiteral("lbxOrder"))),
          up(Find<QPushButton>(w, QStringLiteral("btnUp"))),
          down(Find<QPushButton>(w, QStringLiteral("btnDown"))),
          older(Find<QRadioButton>(w, QStringLiteral("rbtOlder"))),
          greaterPath(Find<QRadioButton>(w, QStringLiteral("rbtGreaterPath"))),
          splitter(Find<QSplitter>(w, QStringLiteral("splAreas"))),
          changeView(Find<QPushButton>(w, QStringLiteral("btnChangeView"))),
          ok(Find<QPushButton>(w, QStringLiteral("btnOk"))),
          cancel(Find<QPushButton>(w, QStringLiteral("btnCancel"))) {}

    // The grid's rows as shown: "+" checked or "-", then the path text.
    static QStringList Rows(QTableView* grid) {
        QStringList rows;
        const QAbstractItemModel* model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            rows << (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? "+" : "-") +
                        index.data().toString();
        }
        return rows;
    }
    static int RowOf(QTableView* grid, const QString& path) {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 0).data().toString() == path)
                return row;
        return -1;
    }
    // A click on the row's check box (or, with onText, far right on its path).
    static void Click(QTableView* grid, const QString& path, Qt::MouseButton button,
                      bool onText = false) {
        const int row = RowOf(grid, path);
        QVERIFY2(row >= 0, qPrintable(path));
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        const QPoint at = onText ? QPoint(cell.right() - 4, cell.center().y())
                                 : QPoint(cell.left() + 6, cell.center().y());
        QTest::mouseClick(grid->viewport(), button, Qt::NoModifier, at);
    }
    QStringList Order() const {
        QStringList listed;
        for (int row = 0; row < order->count(); ++row)
            listed << order->item(row)->text();
        return listed;
    }

    QWidget* window;
    TSmartAreaGrid* cleanGrid;
    TSmartAreaGrid* keepGrid;
    QLabel* cleanCaption;
    QLabel* keepCaption;
    QComboBox* cleanPattern;
    QComboBox* keepPattern;
    QPushButton* cleanCheckPattern;
    QPushButton* keepCheckPattern;
    QPushButton* cleanClear;
    QPushButton* keepClear;
    QPushButton* sendToKeep;
    QPushButton* sendToClean;
    QCheckBox* rules;
    QCheckBox* keepInstance;
    QListWidget* order;
    QPushButton* up;
    QPushButton* down;
    QRadioButton* older;
    QRadioButton* greaterPath;
    QSplitter* splitter;
    QPushButton* changeView;
    QPushButton* ok;
    QPushButton* cancel;
};

// A window on its own (not modal) over a store's view, for the tests that
// look at its controls.
struct TOpenWindow {
    TOpenWindow(TViewKind view, TSettings& settings)
        : store(MakeStore()), areas(*store), built(areas.BuildAreas(view)),
          dialog(nullptr, settings, areas, view), w(&dialog) {
        dialog.show();
    }
    std::unique_ptr<TScanData> store;
    TSmartAreas areas;
    int built;
    Tform_SmartMark dialog;
    TWindow w;
};

} // namespace

class SmartMarkTest : public QObject {
    Q_OBJECT
private slots:
    void CaptionsAndOfferedRulesPerView() {
        const struct {
            TViewKind view;
            const char* name;
            QStringList rules;
        } cases[] = {
            {kViewSameName, "Same name", {"Modified date", "Path in a-z order", "File size"}},
            {kViewSameSize,
             "Same size",
             {"Modified date", "Path in a-z order", "Name in a-z order"}},
            {kViewSameNameSize, "Same name-size", {"Modified date", "Path in a-z order"}},
            {kViewSameContent,
             "Same content",
             {"Modified date", "Path in a-z order", "Name in a-z order"}},
            {kViewFullClones, "Full clones", {"Modified date", "Path in a-z order"}},
            {kViewZeroSize, "Zero size", {"Modified date", "Name in a-z order"}},
        };
        for (const auto& c : cases) {
            TSettings settings;
            TOpenWindow open(c.view, settings);
            const QString name = QString::fromLatin1(c.name);
            QCOMPARE(open.dialog.windowTitle(),
                     QStringLiteral("Smart marking for view '%1'").arg(name));
            QCOMPARE(PlainCaption(open.w.ok->text()),
                     QStringLiteral("Set marks in view '%1'").arg(name));
            QCOMPARE(open.w.Order(), c.rules);
            QCOMPARE(HelpContextOf(open.w.keepGrid), 29);
            QCOMPARE(uitest::UnnamedControls(&open.dialog), QStringList());
        }
        // The stored order decides the list's order; a damaged one (a rule
        // twice) falls back to the default.
        TSettings settings;
        settings.Pos_Smart = {3, 1, 0, 2};
        {
            TOpenWindow open(kViewSameName, settings);
            QCOMPARE(open.w.Order(),
                     QStringList({"File size", "Path in a-z order", "Modified date"}));
        }
        settings.Pos_Smart = {1, 1, 0, 2};
        TOpenWindow damaged(kViewSameName, settings);
        QCOMPARE(damaged.w.Order(),
                 QStringList({"Modified date", "Path in a-z order", "File size"}));
    }

    void EnablingRules() {
        // chkRules, chkKeepInstance, a folder in To Keep -> Keep instance,
        // rule order and radios, Set marks.
        const struct {
            bool rules, instance, keepFolder;
            bool instanceOn, orderOn, okOn;
        } cases[] = {
            {true, true, false, true, true, true},     {true, false, false, true, false, true},
            {false, true, false, false, false, false}, {false, false, false, false, false, false},
            {false, true, true, false, false, true},   {true, true, true, true, true, true},
        };
        for (const auto& c : cases) {
            TSettings settings;
            TOpenWindow open(kViewSameSize, settings);
            TWindow& w = open.w;
            w.rules->setChecked(c.rules);
            w.keepInstance->setChecked(c.instance);
            if (c.keepFolder) {
                TWindow::Click(w.cleanGrid, QStringLiteral("/docs/"), Qt::LeftButton);
                w.sendToKeep->click();
            }
            const QString at = QStringLiteral("rules %1 instance %2 keep %3")
                                   .arg(c.rules)
                                   .arg(c.instance)
                                   .arg(c.keepFolder);
            QVERIFY2(w.keepInstance->isEnabled() == c.instanceOn, qPrintable(at));
            QVERIFY2(w.order->isEnabled() == c.orderOn, qPrintable(at));
            for (const char* name : {"grpDateRule", "grpPathRule", "grpNameRule", "grpSizeRule"})
                QVERIFY2(Find<QWidget>(open.w.window, QString::fromLatin1(name))->isEnabled() ==
                             c.orderOn,
                         qPrintable(at + QLatin1Char(' ') + QLatin1String(name)));
            QVERIFY2(w.ok->isEnabled() == c.okOn, qPrintable(at));
        }

        // The area buttons follow their area's checks and their pattern text.
        TSettings settings;
        TOpenWindow open(kViewSameSize, settings);
        TWindow& w = open.w;
        QVERIFY(w.cleanGrid->isEnabled() && w.keepGrid->isEnabled());
        for (QPushButton* b : {w.cleanClear, w.keepClear, w.sendToKeep, w.sendToClean,
                               w.cleanCheckPattern, w.keepCheckPattern})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        w.cleanPattern->setEditText(QStringLiteral("   "));
        QVERIFY(!w.cleanCheckPattern->isEnabled());
        w.cleanPattern->setEditText(QStringLiteral(" x "));
        QVERIFY(w.cleanCheckPattern->isEnabled());
        QVERIFY(!w.keepCheckPattern->isEnabled());
        TWindow::Click(w.cleanGrid, QStringLiteral("/data/"), Qt::LeftButton);
        QVERIFY(w.cleanClear->isEnabled() && w.sendToKeep->isEnabled());
        QVERIFY(!w.keepClear->isEnabled() && !w.sendToClean->isEnabled());
        w.sendToKeep->click();
        QVERIFY(!w.cleanClear->isEnabled() && !w.sendToKeep->isEnabled());
        QVERIFY(w.keepClear->isEnabled() && w.sendToClean->isEnabled());
        w.keepClear->click();
        QVERIFY(!w.keepClear->isEnabled() && !w.sendToClean->isEnabled());
        QCOMPARE(w.keepCaption->text().remove(QLatin1Char('&')),
                 QStringLiteral(" To Keep area contains 1 folders, 0 checked"));

        // A view without groups: nothing to sort, and without the rules
        // nothing to set; Enter does not get past the disabled button.
        TScanData empty;
        test::BuildGroupedStore(empty, {{u"/a/", u"one", 1}, {u"/b/", u"two", 2}});
        TSmartAreas areas(empty);
        QCOMPARE(areas.BuildAreas(kViewSameSize), 0);
        TSettings off;
        off.bWashClean = false;
        Tform_SmartMark dialog(nullptr, off, areas, kViewSameSize);
        dialog.show();
        TWindow e(&dialog);
        QVERIFY(!e.cleanGrid->isEnabled() && !e.keepGrid->isEnabled());
        QVERIFY(!e.ok->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        e.rules->setChecked(true);
        QVERIFY(e.ok->isEnabled());
    }

    void ClicksSpaceAndTheRightClickTree() {
        TSettings settings;
        TOpenWindow open(kViewSameSize, settings);
        TWindow& w = open.w;
        QCOMPARE(TWindow::Rows(w.cleanGrid),
                 QStringList({"-/data/", "-/data/x/", "-/data/x/y/", "-/docs/",
                              QStringLiteral("-/docs/line\u240Abreak/"),
                              QStringLiteral("-/docs/\uFFFDbad/")}));
        QCOMPARE(w.cleanCaption->text().remove(QLatin1Char('&')),
                 QStringLiteral(" To Clean area contains 6 folders, 0 checked"));

        // Right click: the folder and the sub-folders after it, up to /docs/.
        TWindow::Click(w.cleanGrid, QStringLiteral("/data/"), Qt::RightButton);
        QCOMPARE(TWindow::Rows(w.cleanGrid).mid(0, 4),
                 QStringList({"+/data/", "+/data/x/", "+/data/x/y/", "-/docs/"}));
        QCOMPARE(w.cleanCaption->text().remove(QLatin1Char('&')),
                 QStringLiteral(" To Clean area contains 6 folders, 3 checked"));
        // The same again clears the tree; on /docs/ it reaches the odd
        // folders below it through their stored paths.
        TWindow::Click(w.cleanGrid, QStringLiteral("/data/"), Qt::RightButton);
        TWindow::Click(w.cleanGrid, QStringLiteral("/docs/"), Qt::RightButton);
        QCOMPARE(TWindow::Rows(w.cleanGrid),
                 QStringList({"-/data/", "-/data/x/", "-/data/x/y/", "+/docs/",
                              QStringLiteral("+/docs/line\u240Abreak/"),
                              QStringLiteral("+/docs/\uFFFDbad/")}));

        // Left click flips one row; a click on the path text only selects.
        TWindow::Click(w.cleanGrid, QStringLiteral("/docs/"), Qt::LeftButton);
        TWindow::Click(w.cleanGrid, QStringLiteral("/data/x/"), Qt::LeftButton, true);
        QCOMPARE(TWindow::Rows(w.cleanGrid).mid(0, 5),
                 QStringList({"-/data/", "-/data/x/", "-/data/x/y/", "-/docs/",
                              QStringLiteral("+/docs/line\u240Abreak/")}));
        // Space flips the current row (the one just clicked).
        w.cleanGrid->setFocus();
        QTest::keyClick(w.cleanGrid, Qt::Key_Space);
        QCOMPARE(TWindow::Rows(w.cleanGrid).value(1), QStringLiteral("+/data/x/"));
        QTest::keyClick(w.cleanGrid, Qt::Key_Space);
        QCOMPARE(TWindow::Rows(w.cleanGrid).value(1), QStringLiteral("-/data/x/"));
        // Shift+Space is the keyboard's right click.
        QTest::keyClick(w.cleanGrid, Qt::Key_Space, Qt::ShiftModifier);
        QCOMPARE(TWindow::Rows(w.cleanGrid).mid(0, 4),
                 QStringList({"-/data/", "+/data/x/", "+/data/x/y/", "-/docs/"}));
        QTest::keyClick(w.cleanGrid, Qt::Key_Space, Qt::ShiftModifier);

        // Checked folders move with their checks; the tree check works in To
        // Keep as well.
        w.sendToKeep->click();
        QCOMPARE(TWindow::Rows(w.keepGrid), QStringList({QStringLiteral("+/docs/line\u240Abreak/"),
                                                         QStringLiteral("+/docs/\uFFFDbad/")}));
        QCOMPARE(TWindow::Rows(w.cleanGrid).size(), 4);
        TWindow::Click(w.keepGrid, QStringLiteral("/docs/line\u240Abreak/"), Qt::RightButton);
        QCOMPARE(TWindow::Rows(w.keepGrid), QStringList({QStringLiteral("-/docs/line\u240Abreak/"),
                                                         QStringLiteral("+/docs/\uFFFDbad/")}));
        w.sendToClean->click();
        QCOMPARE(TWindow::Rows(w.cleanGrid).size(), 5);
        QCOMPARE(TWindow::Rows(w.cleanGrid).value(4), QStringLiteral("+/docs/\uFFFDbad/"));
    }

    void CheckPatternWithItsHistory() {
        TSettings settings;
        settings.AddToHistory(settings.smartCleanHistory, u"older");
        settings.AddToHistory(settings.smartKeepHistory, u"kept");
        TOpenWindow open(kViewSameSize, settings);
        TWindow& w = open.w;
        // Newest entry selected.
        QCOMPARE(w.cleanPattern->currentText(), QStringLiteral("older"));
        QCOMPARE(w.keepPattern->currentText(), QStringLiteral("kept"));

        w.cleanPattern->setEditText(QStringLiteral("  DATA "));
        w.cleanCheckPattern->click();
        QCOMPARE(TWindow::Rows(w.cleanGrid).mid(0, 4),
                 QStringList({"+/data/", "+/data/x/", "+/data/x/y/", "-/docs/"}));
        QCOMPARE(settings.smartCleanHistory.Count(), std::size_t{2});
        QCOMPARE(ToQString(settings.smartCleanHistory.Text(0)), QStringLiteral("DATA"));
        QCOMPARE(w.cleanPattern->count(), 2);
        QCOMPARE(w.cleanPattern->currentIndex(), 0);
        QCOMPARE(settings.smartKeepHistory.Count(), std::size_t{1});

        // Enter in the box checks the pattern and leaves the window open; a
        // pattern matching the stored text of the odd folder checks it and
        // unchecks every other folder of the area; the same text in another
        // letter case replaces the older entry.
        w.cleanPattern->lineEdit()->setFocus();
        w.cleanPattern->setEditText(QStringLiteral("BAD"));
        QTest::keyClick(w.cleanPattern->lineEdit(), Qt::Key_Return);
        QVERIFY(open.dialog.isVisible());
        QCOMPARE(TWindow::Rows(w.cleanGrid),
                 QStringList({"-/data/", "-/data/x/", "-/data/x/y/", "-/docs/",
                              QStringLiteral("-/docs/line\u240Abreak/"),
                              QStringLiteral("+/docs/\uFFFDbad/")}));
        w.cleanPattern->setEditText(QStringLiteral("data"));
        w.cleanCheckPattern->click();
        QStringList history;
        for (std::size_t i = 0; i < settings.smartCleanHistory.Count(); ++i)
            history << ToQString(settings.smartCleanHistory.Text(i));
        QCOMPARE(history, QStringList({"data", "BAD", "older"}));
        QCOMPARE(w.cleanPattern->itemText(0), QStringLiteral("data"));
    }

    void UpDownAndTheStoredOrder() {
        TSettings settings;
        {
            TOpenWindow open(kViewSameSize, settings);
            TWindow& w = open.w;
            QCOMPARE(w.order->currentRow(), 0);
            QVERIFY(!w.up->isEnabled() && w.down->isEnabled());
            w.order->setCurrentRow(2); // "Name in a-z order"
            QVERIFY(w.up->isEnabled() && !w.down->isEnabled());
            w.up->click();
            w.up->click();
            QCOMPARE(w.Order(),
                     QStringList({"Name in a-z order", "Modified date", "Path in a-z order"}));
            QVERIFY(!w.up->isEnabled() && w.down->isEnabled());
            QCOMPARE(w.order->currentRow(), 0);
            w.down->click();
            QCOMPARE(w.Order(),
                     QStringList({"Modified date", "Name in a-z order", "Path in a-z order"}));
            open.dialog.reject();
        }
        // The listed rules in list order, the one not offered after them.
        QCOMPARE(settings.Pos_Smart, (std::array<std::int32_t, 4>{0, 2, 1, 3}));
        {
            // Zero size lists the date and the name rule only: the others
            // follow them by ascending type.
            TOpenWindow open(kViewZeroSize, settings);
            QCOMPARE(open.w.Order(), QStringList({"Modified date", "Name in a-z order"}));
            open.w.order->setCurrentRow(1);
            open.w.up->click();
            open.dialog.accept();
        }
        QCOMPARE(settings.Pos_Smart, (std::array<std::int32_t, 4>{2, 0, 1, 3}));
    }

    void SetMarksGivesTheEnginesMarksAndKeepsOtherViews() {
        TSettings settings;
        std::unique_ptr<TScanData> store = MakeStore();
        std::unique_ptr<TScanData> reference = MakeStore();
        // A hand-set mark of another view must outlive the smart marking.
        for (TScanData* s : {store.get(), reference.get()})
            QVERIFY(SetFileMark(
                *s, kViewSameName,
                TFileIndex{static_cast<std::int32_t>(FileAt(*s, u"/docs/", u"a.txt"))}, true));
        const std::set<std::string> sameNameBefore = Marked(*store, kViewSameName);

        bool ran = false;
        WhenModal(QStringLiteral("form_SmartMark"), [&](QWidget* window) {
            TWindow w(window);
            TWindow::Click(w.cleanGrid, QStringLiteral("/data/x/"), Qt::LeftButton);
            w.sendToKeep->click();
            // Groups wholly in To Clean lose all their files.
            w.keepInstance->setChecked(false);
            ran = true;
            w.ok->click();
        });
        QVERIFY(ExecuteSmartMark(nullptr, settings, *store, kViewSameSize));
        QVERIFY(ran);
        QVERIFY(!settings.bInstance);

        TSmartAreas areas(*reference);
        QCOMPARE(areas.BuildAreas(kViewSameSize), 0);
        for (std::uint32_t row = 0; row < areas.Count(); ++row)
            if (areas.FolderPath(row) == u"/data/x/")
                areas.ToggleCheck(row);
        QCOMPARE(areas.MoveChecked(kAreaKeep), 1u);
        areas.ApplyAreas();
        TSmartMarkSettings smart;
        smart.m_keepInstance = false;
        SmartMark(*reference, kViewSameSize, smart);

        const std::set<std::string> expected = Marked(*reference, kViewSameSize);
        QCOMPARE(Marked(*store, kViewSameSize), expected);
        // The 10-byte group keeps /data/x/, the others lie wholly in To Clean.
        QVERIFY(expected.count("/data/a.txt") && !expected.count("/data/x/a.txt"));
        QVERIFY(expected.count("/data/b.txt") && expected.count("/docs/c.txt"));
        QCOMPARE(Marked(*store, kViewSameName), sameNameBefore);
        QCOMPARE(test::MarkCountProblems(*store), std::string());
        QCOMPARE(store->Counters(kViewSameSize).m_markedFiles,
                 reference->Counters(kViewSameSize).m_markedFiles);
    }

    void CancelChangesNoMarksButStoresTheSettings() {
        TSettings settings;
        settings.sptlSmart = 400;
        std::unique_ptr<TScanData> store = MakeStore();
        MarkAll(*store, kViewSameSize, true);
        const std::set<std::string> before = Marked(*store, kViewSameSize);

        int shownShare = -1;
        WhenModal(QStringLiteral("form_SmartMark"), [&](QWidget* window) {
            TWindow w(window);
            shownShare = 1000 * w.splitter->sizes().value(0) /
                         (w.splitter->orientation() == Qt::Horizontal ? w.splitter->width()
                                                                      : w.splitter->height());
            TWindow::Click(w.cleanGrid, QStringLiteral("/docs/"), Qt::LeftButton);
            w.sendToKeep->click();
            w.rules->setChecked(false);
            w.older->setChecked(true);
            w.greaterPath->setChecked(true);
            w.changeView->click();
            QCOMPARE(w.splitter->orientation(), Qt::Vertical);
            w.cancel->click();
        });
        QVERIFY(!ExecuteSmartMark(nullptr, settings, *store, kViewSameSize));
        QVERIFY2(std::abs(shownShare - 400) <= 10, qPrintable(QString::number(shownShare)));
        QCOMPARE(Marked(*store, kViewSameSize), before);
        for (std::uint32_t i = 0; i < store->FolderCount(); ++i)
            QCOMPARE(int(store->Folder(i).m_keepFolder), 0);
        QVERIFY(!settings.bWashClean);
        QVERIFY(settings.bInstance);
        QVERIFY(!settings.bDateSmall);
        QVERIFY(!settings.bPathSmall);
        QVERIFY(settings.bNameSmall && settings.bSizeSmall);
        QVERIFY(!settings.b_Smart_Vert);
        QVERIFY(std::abs(settings.sptlSmart - 400) <= 10);
        const TPlacementRecord& placed =
            settings.placements[static_cast<std::size_t>(TPlacementWindow::Smart)];
        QVERIFY(placed.width > 0 && placed.height > 0);

        // The next opening starts from what was stored.
        WhenModal(QStringLiteral("form_SmartMark"), [&](QWidget* window) {
            TWindow w(window);
            QVERIFY(!w.rules->isChecked());
            QVERIFY(w.older->isChecked());
            QCOMPARE(w.splitter->orientation(), Qt::Vertical);
            window->close();
        });
        QVERIFY(!ExecuteSmartMark(nullptr, settings, *store, kViewSameSize));
        QCOMPARE(Marked(*store, kViewSameSize), before);
    }
};

VDX_UITEST_MAIN(SmartMarkTest)
#include "SmartMark_test.moc"
