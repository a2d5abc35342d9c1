// The environment variables viewer against the process environment: every
// entry in the environment's order, names as they are typed into a path,
// the edit boxes following the current row, and an empty environment.

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "tests/ui/support/VDX_uitest_Support.h"
#include "ui/VDX_form_Variables.h"

extern char** environ;

using namespace vdx;
using vdx::uitest::Find;
using vdx::uitest::WhenModal;

namespace {

// The raw environment, one "NAME=value" string each.
QStringList RawEnvironment() {
    QStringList entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries << QString::fromUtf8(*entry);
    return entries;
}

QStringList GridColumn(QTableView* grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

} // namespace

class VariablesTest : public QObject {
    Q_OBJECT
private slots:
    void TheGridListsTheProcessEnvironment() {
        qputenv("VDX_VIEWER_TEST", "a=b=c");
        qputenv("vdx_lower_Case", "/data/%HOME%");
        // The system's hidden entries that begin with "=" are listed too.
        static char hidden[] = "=VDX_HIDDEN=1";
        QCOMPARE(::putenv(hidden), 0);

        QStringList names;
        QStringList values;
        for (const QString& entry : RawEnvironment()) {
            const qsizetype equals = entry.indexOf(QLatin1Char('='));
            names << QLatin1Char('%') + entry.left(equals).toUpper() + QLatin1Char('%');
            values << entry.mid(equals + 1);
        }

        TSettings settings;
        InitGlobals(settings, u"DejaVu Sans", 9);
        WhenModal(QStringLiteral("form_Variables"), [&](QWidget* w) {
            auto* grid = Find<QTableView>(w, QStringLiteral("SG_Variables"));
            auto* name = Find<QLineEdit>(w, QStringLiteral("edtName"));
            auto* value = Find<QLineEdit>(w, QStringLiteral("edtValue"));
            QVERIFY(grid && name && value);
            QCOMPARE(w->windowTitle(), QStringLiteral("Environment variables list: %1 variables "
                                                      "total")
                                           .arg(names.size()));
            QCOMPARE(GridColumn(grid, 0), names);
            QCOMPARE(GridColumn(grid, 1), values);
            QVERIFY(names.contains(QStringLiteral("%VDX_LOWER_CASE%")));
            QVERIFY(names.contains(QStringLiteral("%%")));
            QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(),
                     QStringLiteral(" Variable name"));
            QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(),
                     QStringLiteral(" Value"));

            // The first row is current at the start; the boxes follow it.
            QCOMPARE(grid->currentIndex().row(), 0);
            QCOMPARE(name->text(), names.front());
            const int row = int(names.indexOf(QStringLiteral("%VDX_VIEWER_TEST%")));
            grid->setCurrentIndex(grid->model()->index(row, 1));
            QCOMPARE(name->text(), QStringLiteral("%VDX_VIEWER_TEST%"));
            QCOMPARE(value->text(), QStringLiteral("a=b=c"));
            const int hiddenRow = int(names.indexOf(QStringLiteral("%%")));
            grid->setCurrentIndex(grid->model()->index(hiddenRow, 0));
            QCOMPARE(value->text(), QStringLiteral("VDX_HIDDEN=1"));

            // The name column holds the widest name; the name box is as
            // wide as it, and the value column takes the rest.
            int widest = 0;
            for (const QString& text : names)
                widest = std::max(widest, grid->fontMetrics().horizontalAdvance(text));
            QVERIFY(grid->columnWidth(0) >= widest);
            QCOMPARE(name->width(), grid->columnWidth(0) + 3);
            QVERIFY(grid->horizontalHeader()->stretchLastSection());
            QCOMPARE(HelpContextOf(grid), 310);
            QCOMPARE(HelpContextOf(Find<QPushButton>(w, QStringLiteral("btnHelp"))), 48);
            QVERIFY(Find<QPushButton>(w, QStringLiteral("btnOk"))->isDefault());
            QCOMPARE(uitest::UnnamedControls(w), QStringList());
            QTest::keyClick(w, Qt::Key_Escape);
        });
        ExecuteVariables(nullptr, settings);
        QVERIFY(settings.placements[static_cast<std::size_t>(TPlacementWindow::Variables)].width >
                0);
    }

    void AnEmptyEnvironmentSaysSo() {
        const QStringList saved = RawEnvironment();
        QCOMPARE(::clearenv(), 0);
        TSettings settings;
        auto viewer = std::make_unique<Tform_Variables>(nullptr, settings);
        viewer->Prepare();
        const QString title = viewer->windowTitle();
        auto* grid = Find<QTableView>(viewer.get(), QStringLiteral("SG_Variables"));
        const int rows = grid->model()->rowCount();
        const QString name = Find<QLineEdit>(viewer.get(), QStringLiteral("edtName"))->text();
        viewer->show();
        const QImage shot = viewer->grab().toImage();
        viewer.reset();
        for (const QString& entry : saved) {
            const qsizetype equals = entry.indexOf(QLatin1Char('='));
            if (equals > 0)
                qputenv(entry.left(equals).toUtf8().constData(), entry.mid(equals + 1).toUtf8());
        }
        QCOMPARE(title, QStringLiteral("Environment variables list: 0 variables total"));
        QCOMPARE(rows, 0);
        QVERIFY(name.isEmpty());
        QVERIFY(!shot.isNull());
    }
};

VDX_UITEST_MAIN(VariablesTest)
#include "Variables_test.moc"
