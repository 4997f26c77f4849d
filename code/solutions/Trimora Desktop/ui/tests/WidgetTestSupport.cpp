/*
 * Registers one Qt application with gtest before the tests run and gives them ways to act on a
 * window whose opening call blocks. A test first queues a step, then opens the window; the timer
 * fires inside the window's own event loop and hands the step the active modal widget. The key,
 * picture and search helpers are then used from within that step.
 */
#include "WidgetTestSupport.h"

#include <cstdlib>

#include <QApplication>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "strings/DesktopStringResources.h"
#include "ui/style/ProgramStyle.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The last argument 0 keeps a platform that the environment already names.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps referring to argc and argv for as long as it lives, so they are
        // static rather than locals of SetUp.
        static int argc = 1;
        static char name[] = "trimora_ui_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        installProgramStyle();
        setStringResources(std::make_shared<DesktopStringResources>());
    }
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};
// The variable exists for its initializer, which registers the environment before main runs. gtest
// takes ownership of the object and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

void whenModal(std::function<void(QWidget&)> step) {
    QTimer::singleShot(0, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        // A failed assertion leaves only this lambda, so the test's blocking call is not ended by
        // it.
        ASSERT_NE(modal, nullptr);
        step(*modal);
    });
}

void whenModalMatches(std::function<bool(QWidget&)> matches, std::function<void(QWidget&)> step) {
    auto* timer = new QTimer;
    // Captures by value, because the timer fires after this function has returned.
    QObject::connect(timer, &QTimer::timeout, [timer, matches, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !matches(*modal))
            return;
        // Stopped first: the step may run a modal loop of its own.
        timer->stop();
        // Deleted later because this code runs inside the timer's own signal.
        timer->deleteLater();
        step(*modal);
    });
    timer->start(50);
}

void pressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // A widget inside the window leads to its top-level window; the handle is null until that
    // window has been created natively.
    QWindow* handle = window.window()->windowHandle();
    ASSERT_NE(handle, nullptr);
    QTest::keyClick(handle, key, modifiers);
}

void screenshot(QWidget& window, const char* name) {
    if (const char* dir = std::getenv("TRM_SCREENSHOT_DIR")) {
        QApplication::processEvents();
        window.grab().save(QString::fromUtf8(dir) + u'/' + QString::fromUtf8(name) + u".png"_qs);
    }
}

QTextEdit* findTextView(QWidget& window, const QString& part) {
    for (QTextEdit* view : window.findChildren<QTextEdit*>())
        if (view->toPlainText().contains(part))
            return view;
    return nullptr;
}
