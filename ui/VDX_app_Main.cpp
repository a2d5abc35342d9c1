// vardex: the desktop program. Sets up the application and the shared
// settings, shows the main window and runs the event loop; the main window
// saves the settings when it closes.

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "engine/VDX_unit_SearchRun.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "ui/VDX_form_Main.h"
#include "ui/VDX_unit_Screenshots.h"

namespace {

// The program's icon: the desktop theme's for an installed program, else the
// sizes built into the program (a build tree, a copy run from anywhere).
QIcon ProgramIcon() {
    QIcon builtIn;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/%1x%1/apps/vardex.png").arg(size),
                        QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("vardex"), builtIn);
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vardex"));
    QApplication::setApplicationVersion(QStringLiteral(VDX_VERSION));
    // Ties the windows to the menu entry vardex.desktop (the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("vardex"));
    QApplication::setWindowIcon(ProgramIcon());
    vdx::InstallHelpKeys(app);
    vdx::TSettings& settings = vdx::Settings();
    const QFont font = QApplication::font();
    vdx::InitGlobals(settings, vdx::ToU16(font.family()), font.pointSize());
    vdx::LoadSettings(settings);
    const QString shots = qEnvironmentVariable("VDX_SCREENSHOTS");
    const QString shotTree = qEnvironmentVariable("VDX_SCREENSHOT_TREE");
    if (!shots.isEmpty() && !shotTree.isEmpty() && settings.currentSet.Count() == 0) {
        auto path = std::make_unique<vdx::TSearchData>();
        path->SearchPath = vdx::ToU16(shotTree);
        settings.currentSet.AddOwned(std::move(path));
    }
    vdx::TSearchRun run;
    vdx::Tform_Main window(settings, run);
    window.show();
    // VDX_STARTUP_PROBE: print the time from the start to the window's first
    // shown event and quit (bench/run_startup_bench.sh).
    if (qEnvironmentVariableIsSet("VDX_STARTUP_PROBE")) {
        QTimer::singleShot(0, &window, [&window, &sinceStart] {
            std::fprintf(stderr, "vardex: main window shown after %lld ms\n",
                         static_cast<long long>(sinceStart.elapsed()));
            window.close();
        });
    }
    if (!shots.isEmpty())
        vdx::StartScreenshotTour(window, shots, shotTree);
    return app.exec();
}
