#include "tests/ui/support/VDX_uitest_Support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "persistence/VDX_unit_Settings.h"

namespace vdx::uitest {

namespace {

QString& HomePath() {
    static QString path;
    return path;
}

} // namespace

QString MakeTestHome() {
    // Deliberately kept for the whole run; the folder is removed at exit.
    static std::unique_ptr<QTemporaryDir> dir;
    dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vdx-uitest-XXXXXX"));
    HomePath() = dir->path();
    const QByteArray home = HomePath().toLocal8Bit();
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    QDir().mkpath(HomePath() + QStringLiteral("/.config"));
    QDir().mkpath(HomePath() + QStringLiteral("/.local/share"));
    QDir().mkpath(HomePath() + QStringLiteral("/Documents"));
    return HomePath();
}

QString TestHome() {
    return HomePath();
}

std::unique_ptr<TSettings> LoadedSettings() {
    auto settings = std::make_unique<TSettings>();
    InitGlobals(*settings, u"DejaVu Sans", 9);
    LoadSettings(*settings);
    return settings;
}

TMessageBoxAnswers::TMessageBoxAnswers() {
    SetMessageBoxHook([this](const TMessageBoxRequest& request) {
        m_shown.push_back(request);
        if (m_answers.empty()) {
            ++m_unexpected;
            switch (request.buttons) {
            case TMsgButtons::Ok:
                return static_cast<int>(kIdOk);
            case TMsgButtons::YesNo:
                return static_cast<int>(kIdNo);
            default:
                return static_cast<int>(kIdCancel);
            }
        }
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
}

TMessageBoxAnswers::~TMessageBoxAnswers() {
    SetMessageBoxHook({});
}

QStringList UnnamedControls(const QWidget* root) {
    QStringList names;
    for (const QWidget* w : root->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus && !w->objectName().isEmpty() &&
            !w->objectName().startsWith(QLatin1String("qt_")) && w->accessibleName().isEmpty())
            names << w->objectName();
    // The edit of an editable combo box is a node of its own to a client.
    for (const QComboBox* combo : root->findChildren<QComboBox*>())
        if (combo->lineEdit() && !combo->objectName().isEmpty() &&
            combo->lineEdit()->accessibleName().isEmpty())
            names << combo->objectName() + QStringLiteral(" (edit)");
    return names;
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // A window just shown gets the focus once it has been activated.
    const bool focused =
        QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 2000);
    QWidget* target = focused ? QApplication::focusWidget() : QApplication::activeModalWidget();
    if (!target)
        return;
    QPointer<QWidget> window = target->window();
    QTest::keyClick(target, key, modifiers);
    // A mnemonic holds its button down and clicks when it comes up again.
    const auto buttonDown = [&window] {
        if (!window)
            return false;
        const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
        return std::any_of(buttons.begin(), buttons.end(),
                           [](const QAbstractButton* b) { return b->isDown(); });
    };
    for (int waited = 0; buttonDown() && waited < 2000; waited += 10)
        QTest::qWait(10);
}

QString FocusName() {
    const QWidget* focus = QApplication::focusWidget();
    // A spin box hands its focus to its inner line edit: name the control.
    while (focus && focus->parentWidget() && focus->parentWidget()->focusProxy() == focus)
        focus = focus->parentWidget();
    return focus ? focus->objectName() : QString();
}

QStringList TabWalk(int count, bool backwards) {
    QStringList names;
    for (int i = 0; i < count; ++i) {
        PressKey(backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                 backwards ? Qt::ShiftModifier : Qt::NoModifier);
        names << FocusName();
    }
    return names;
}

void THoldingCaller::CallSync(const std::function<void()>& routine) {
    m_inner->CallSync(routine);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_held || (m_holdWhen && !m_holdWhen()))
        return;
    m_held = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open; });
}

bool THoldingCaller::Held() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

void THoldingCaller::Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
}

TEditorStandIn::TEditorStandIn() : m_previous(SetShellLauncher(this)) {}

TEditorStandIn::~TEditorStandIn() {
    SetShellLauncher(m_previous);
}

QString TextOf(QWidget* window, const char* name) {
    if (auto* label = Find<QLabel>(window, QString::fromLatin1(name)))
        return label->text();
    if (auto* box = Find<QGroupBox>(window, QString::fromLatin1(name)))
        return box->title();
    return QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

void ClickButton(QWidget* window, const char* name) {
    auto* button = Find<QPushButton>(window, QString::fromLatin1(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

void WhenModal(const QString& objectName, std::function<void(QWidget*)> action, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    auto elapsed = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, elapsed, objectName, action, timeoutMs] {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (modal && modal->objectName() == objectName && modal->isVisible()) {
                             timer->stop();
                             timer->deleteLater();
                             action(modal);
                             return;
                         }
                         *elapsed += 10;
                         if (*elapsed >= timeoutMs) {
                             timer->stop();
                             timer->deleteLater();
                         }
                     });
    timer->start();
}

} // namespace vdx::uitest
