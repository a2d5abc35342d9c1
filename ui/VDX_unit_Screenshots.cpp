#include "ui/VDX_unit_Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "ui/VDX_form_Main.h"
#include "ui/VDX_unit_ResultsArea.h"

namespace vdx {

namespace {

// One step of the tour: trigger something, wait for a window, shoot it, and
// close it (unless the step leaves that to the window itself).
struct TStep {
    QString action;                // the main window's action to trigger; "" for none
    std::function<void()> trigger; // or this, when set
    QString windowName;            // the window to wait for and shoot; "" for the main window
    QString file;                  // the PNG's name
    std::function<void(QWidget*)> afterShot; // what closes or drives the window
};

constexpr int kTickMs = 50;

class TTour : public QObject {
public:
    TTour(Tform_Main& window, QString folder, std::vector<TStep> steps)
        : QObject(&window), m_window(window), m_folder(std::move(folder)),
          m_steps(std::move(steps)) {
        m_timer.setInterval(kTickMs);
        // An accessibility client walking each window needs it to stay a
        // while (scripts/accessibility); unset, the tour runs as fast as the
        // screenshots allow.
        m_pauseTicks = qEnvironmentVariableIntValue("VDX_SCREENSHOT_SETTLE_MS") / kTickMs;
        connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
    }
    void Start() {
        QDir().mkpath(m_folder);
        m_timer.start();
    }

private:
    void Shoot(QWidget* widget, const QString& file) {
        widget->grab().save(m_folder + QLatin1Char('/') + file);
    }
    QWidget* Visible(const QString& name) const {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible())
                return top;
        return nullptr;
    }
    void Tick() {
        if (m_index >= m_steps.size()) {
            m_timer.stop();
            m_window.close();
            return;
        }
        TStep& step = m_steps[m_index];
        if (!m_triggered) {
            m_triggered = true;
            m_waited = 0;
            if (step.windowName.isEmpty() && m_pauseTicks == 0) {
                Shoot(&m_window, step.file);
                Next();
                return;
            }
            if (step.trigger) {
                QTimer::singleShot(0, this, step.trigger);
            } else if (!step.action.isEmpty()) {
                if (QAction* action = m_window.Action(step.action)) {
                    // The action opens a modal window: trigger it from the
                    // event loop so this timer keeps ticking inside exec().
                    QTimer::singleShot(0, action, &QAction::trigger);
                }
            }
            return;
        }
        QWidget* target = step.windowName.isEmpty() ? &m_window : Visible(step.windowName);
        if (target) {
            // Give the window a moment to lay itself out and paint (the
            // progress windows close by themselves: shoot them at once).
            const bool closesItself = step.windowName.startsWith(QStringLiteral("form_Progress"));
            if (m_settle == 0 && m_pauseTicks > 0) {
                // Tells the client which window to walk while the tour waits.
                std::printf("tour: %s %s\n", step.file.toUtf8().constData(),
                            target->windowTitle().toUtf8().constData());
                std::fflush(stdout);
            }
            if (++m_settle < (closesItself ? 2 : std::max(6, m_pauseTicks)))
                return;
            Shoot(target, step.file);
            if (step.afterShot)
                step.afterShot(target);
            Next();
            return;
        }
        if (++m_waited > 400) // 20 s: the window never came
            Next();
    }
    void Next() {
        ++m_index;
        m_triggered = false;
        m_settle = 0;
    }

    Tform_Main& m_window;
    QString m_folder;
    std::vector<TStep> m_steps;
    QTimer m_timer;
    std::size_t m_index = 0;
    bool m_triggered = false;
    int m_waited = 0;
    int m_settle = 0;
    int m_pauseTicks = 0;
};

} // namespace

void StartScreenshotTour(Tform_Main& window, const QString& folder, const QString& searchFolder) {
    // Closes a dialog with its Cancel button (or reject), clicks a named button.
    const auto cancel = [](QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    };
    const auto click = [](const char* button) {
        return [button](QWidget* w) {
            if (auto* b = w->findChild<QPushButton*>(QString::fromLatin1(button)))
                b->click();
        };
    };
    // Presses a button from the event loop: one that opens a modal window
    // must not run inside the tour's tick, or the tour stops there.
    const auto later = [](QWidget* w, const char* button) {
        if (auto* b = w->findChild<QPushButton*>(QString::fromLatin1(button)))
            QTimer::singleShot(0, b, &QPushButton::click);
    };
    // Answers a message box with its default button.
    const auto answer = [](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            if (QPushButton* button = box->defaultButton())
                QTimer::singleShot(0, button, &QPushButton::click);
    };
    std::vector<TStep> steps;
    steps.push_back({QString(), {}, QString(), QStringLiteral("form_Main.png"), nullptr});
    steps.push_back({QStringLiteral("actSet_AddPath"),
                     {},
                     QStringLiteral("form_AddPath"),
                     QStringLiteral("form_AddPath.png"),
                     cancel});
    if (!searchFolder.isEmpty()) {
        // The search's window, the scan information, the comparison's window
        // and the scan information after it.
        steps.push_back({QStringLiteral("actStartSearch"),
                         {},
                         QStringLiteral("form_ProgressScan"),
                         QStringLiteral("form_ProgressScan.png"),
                         nullptr});
        steps.push_back({QString(), [] {}, QStringLiteral("form_ScanInfo"),
                         QStringLiteral("form_ScanInfo.png"), click("btnContentCmp")});
        steps.push_back({QString(), [] {}, QStringLiteral("form_ProgressContent"),
                         QStringLiteral("form_ProgressContent.png"), nullptr});
        steps.push_back({QString(), [] {}, QStringLiteral("form_ScanInfo"),
                         QStringLiteral("form_ScanInfo_content.png"), click("btnClose")});
        steps.push_back(
            {QString(), {}, QString(), QStringLiteral("form_Main_results.png"), nullptr});
        // Every view, then a marked group of Same size with a file row
        // current, the smart marking window both ways, the report's dialog.
        const char* const views[] = {"actView_SN", "actView_SS", "actView_SNS",
                                     "actView_SC", "actView_FC", "actView_ZS"};
        for (int view = 0; view < 6; ++view)
            steps.push_back({QString::fromLatin1(views[view]),
                             {},
                             QStringLiteral("form_Main"),
                             QStringLiteral("form_Main_view%1.png").arg(view),
                             nullptr});
        steps.push_back({QString(),
                         [&window] {
                             window.Action(QStringLiteral("actView_SS"))->trigger();
                             window.Results()->SelectRow(2);
                             window.Action(QStringLiteral("actResAct_MarkGroup"))->trigger();
                             window.Results()->SelectRow(7);
                             window.Results()->ToggleCurrentMark();
                         },
                         QStringLiteral("form_Main"), QStringLiteral("form_Main_marked.png"),
                         nullptr});
        steps.push_back({QStringLiteral("actResAct_SmartMark"),
                         {},
                         QStringLiteral("form_SmartMark"),
                         QStringLiteral("form_SmartMark.png"),
                         click("btnChangeView")});
        steps.push_back({QString(), [] {}, QStringLiteral("form_SmartMark"),
                         QStringLiteral("form_SmartMark_stacked.png"), cancel});
        steps.push_back({QStringLiteral("actResAct_Report"),
                         {},
                         QStringLiteral("dlgSaveReport"),
                         QStringLiteral("dlgSaveReport.png"),
                         cancel});

        // Delete with the first Same size group wholly marked: the window,
        // the safety alert, its files, the confirmation, each cancelled;
        // the Copy and Move windows.
        const auto toggleRow7 = [&window] {
            window.Action(QStringLiteral("actView_SS"))->trigger();
            window.Results()->SelectRow(7);
            window.Results()->ToggleCurrentMark();
        };
        steps.push_back({QString(),
                         [&window, toggleRow7] {
                             toggleRow7();
                             window.Action(QStringLiteral("actResAct_Delete"))->trigger();
                         },
                         QStringLiteral("form_Delete"), QStringLiteral("form_Delete.png"),
                         [later](QWidget* w) { later(w, "btnDeleteFiles"); }});
        steps.push_back({QString(), [] {}, QStringLiteral("form_SecurityAlert"),
                         QStringLiteral("form_SecurityAlert.png"),
                         [later](QWidget* w) { later(w, "btnShowFiles"); }});
        steps.push_back({QString(), [] {}, QStringLiteral("form_AlertFiles"),
                         QStringLiteral("form_AlertFiles.png"), cancel});
        steps.push_back({QString(), [] {}, QStringLiteral("form_SecurityAlert"),
                         QStringLiteral("form_SecurityAlert_back.png"),
                         [later](QWidget* w) { later(w, "btnDeleteAnyway"); }});
        steps.push_back({QString(), [] {}, QStringLiteral("form_DeleteConfirm"),
                         QStringLiteral("form_DeleteConfirm.png"), cancel});
        steps.push_back({QString(), [] {}, QStringLiteral("form_Delete"),
                         QStringLiteral("form_Delete_back.png"), cancel});
        steps.push_back({QStringLiteral("actResAct_CopyTo"),
                         {},
                         QStringLiteral("form_CopyTo"),
                         QStringLiteral("form_CopyTo.png"),
                         cancel});
        steps.push_back({QStringLiteral("actResAct_MoveTo"),
                         {},
                         QStringLiteral("form_CopyTo"),
                         QStringLiteral("form_MoveTo.png"),
                         cancel});

        // A real deletion of all of that group but one file (no alert), to
        // the trash: its progress and its summary.
        steps.push_back({QString(),
                         [&window, toggleRow7] {
                             toggleRow7();
                             window.Action(QStringLiteral("actResAct_Delete"))->trigger();
                         },
                         QStringLiteral("form_Delete"), QStringLiteral("form_Delete_start.png"),
                         [later](QWidget* w) { later(w, "btnDeleteFiles"); }});
        steps.push_back({QString(), [] {}, QStringLiteral("form_DeleteConfirm"),
                         QStringLiteral("form_DeleteConfirm_start.png"),
                         [later](QWidget* w) { later(w, "btnStartDelete"); }});
        steps.push_back({QString(), [] {}, QStringLiteral("form_ProgressDelete"),
                         QStringLiteral("form_ProgressDelete.png"), nullptr});
        steps.push_back({QString(), [] {}, QStringLiteral("form_OperationInfo"),
                         QStringLiteral("form_OperationInfo_delete.png"), click("btnClose")});

        // A copy of the zero-size files into a folder beside the tree.
        const QString copies = QDir(searchFolder).absoluteFilePath(QStringLiteral("../copies"));
        steps.push_back({QString(),
                         [&window, copies] {
                             QDir().mkpath(copies);
                             window.Action(QStringLiteral("actView_ZS"))->trigger();
                             window.Action(QStringLiteral("actResAct_MarkAll"))->trigger();
                             window.Action(QStringLiteral("actResAct_CopyTo"))->trigger();
                         },
                         QStringLiteral("form_CopyTo"), QStringLiteral("form_CopyTo_start.png"),
                         [later, copies](QWidget* w) {
                             if (auto* target =
                                     w->findChild<QComboBox*>(QStringLiteral("cmbMainFolder")))
                                 target->setEditText(copies);
                             later(w, "btnCopyFiles");
                         }});
        steps.push_back({QString(), [] {}, QStringLiteral("dlgMessage"),
                         QStringLiteral("dlgMessage_copy.png"), answer});
        steps.push_back({QString(), [] {}, QStringLiteral("form_ProgressCopy"),
                         QStringLiteral("form_ProgressCopy.png"), nullptr});
        steps.push_back({QString(), [] {}, QStringLiteral("form_OperationInfo"),
                         QStringLiteral("form_OperationInfo_copy.png"), click("btnClose")});
    }
    if (!searchFolder.isEmpty()) {
        // The remove-empty tool on the tree: the window, its folder tree,
        // the window again with the choice, and the remover's window once it
        // is done. A button that opens a modal window is pressed from the
        // event loop, so that the tour keeps ticking inside its exec().
        steps.push_back({QStringLiteral("actRemoveEmpty"),
                         {},
                         QStringLiteral("form_RemoveEmpty"),
                         QStringLiteral("form_RemoveEmpty.png"),
                         [searchFolder, later](QWidget* w) {
                             if (auto* mainFolder =
                                     w->findChild<QComboBox*>(QStringLiteral("cmbMainFolder")))
                                 mainFolder->setEditText(searchFolder);
                             later(w, "btnSelectInclude");
                         }});
        steps.push_back({QString(), [] {}, QStringLiteral("form_FilterTree"),
                         QStringLiteral("form_FilterTree.png"), cancel});
        steps.push_back({QString(), [] {}, QStringLiteral("form_RemoveEmpty"),
                         QStringLiteral("form_RemoveEmpty_chosen.png"),
                         [later](QWidget* w) { later(w, "btnStart"); }});
        steps.push_back({QString(), [] {}, QStringLiteral("form_RemoveEmpty_Progress"),
                         QStringLiteral("form_RemoveEmpty_Progress.png"),
                         [](QWidget* w) {
                             // Closes once the remover is done.
                             auto* button = w->findChild<QPushButton*>(QStringLiteral("btnCancel"));
                             auto* timer = new QTimer(w);
                             QObject::connect(timer, &QTimer::timeout, w, [button, w] {
                                 if (button && button->text().remove(QLatin1Char('&')) ==
                                                   QStringLiteral("Close"))
                                     w->close();
                             });
                             timer->start(50);
                         }});
    }
    // The utility windows.
    steps.push_back({QStringLiteral("actOptions"),
                     {},
                     QStringLiteral("form_Options"),
                     QStringLiteral("form_Options.png"),
                     cancel});
    steps.push_back({QStringLiteral("actOptions_Report"),
                     {},
                     QStringLiteral("form_Options"),
                     QStringLiteral("form_Options_report.png"),
                     cancel});
    steps.push_back(
        {QString(),
         [&window] {
             QCoreApplication::postEvent(&window,
                                         new QEvent(static_cast<QEvent::Type>(kMsgOptionsLogPage)));
         },
         QStringLiteral("form_Options"), QStringLiteral("form_Options_log.png"), cancel});
    steps.push_back({QStringLiteral("actLogViewer"),
                     {},
                     QStringLiteral("form_LogViewer"),
                     QStringLiteral("form_LogViewer.png"),
                     click("btnClose")});
    steps.push_back({QStringLiteral("actEnvironmentVars"),
                     {},
                     QStringLiteral("form_Variables"),
                     QStringLiteral("form_Variables.png"),
                     click("btnOk")});
    steps.push_back({QStringLiteral("actHlp_About"),
                     {},
                     QStringLiteral("form_About"),
                     QStringLiteral("form_About.png"),
                     click("btnOk")});
    steps.push_back({QStringLiteral("actHlp_Contents"),
                     {},
                     QStringLiteral("form_Help"),
                     QStringLiteral("form_Help.png"),
                     [](QWidget* w) { w->close(); }});
    steps.push_back({QStringLiteral("actStore_Save"),
                     {},
                     QStringLiteral("form_StoreSet"),
                     QStringLiteral("form_StoreSet.png"),
                     cancel});
    steps.push_back({QStringLiteral("actSet_Columns"),
                     {},
                     QStringLiteral("form_Columns"),
                     QStringLiteral("form_Columns.png"),
                     cancel});
    steps.push_back({QString(), [&window] { window.CustomizeToolBar(TToolBarKind::Result); },
                     QStringLiteral("form_ToolCustom"), QStringLiteral("form_ToolCustom.png"),
                     cancel});
    auto* tour = new TTour(window, folder, std::move(steps));
    QTimer::singleShot(500, tour, [tour] { tour->Start(); });
}

} // namespace vdx
