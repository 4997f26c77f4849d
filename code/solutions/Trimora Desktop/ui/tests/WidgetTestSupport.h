// What the widget tests share: one application for the whole test program (offscreen unless a
// display was asked for) in the program's style, steps run inside the next modal loop, and
// pictures of the windows.
#pragma once

#include <functional>

#include <QString>
#include <QWidget>

// Runs the step inside the next modal loop, on the modal window.
void whenModal(std::function<void(QWidget&)> step);

// Runs the step once the active modal window matches (looked for every 50 ms).
void whenModalMatches(std::function<bool(QWidget&)> matches, std::function<void(QWidget&)> step);

// Runs the step once the active modal window is a T: for a window that opens after others, such
// as the results after the progress window.
template <typename T>
void whenModalIs(std::function<void(T&)> step) {
    whenModalMatches([](QWidget& window) { return dynamic_cast<T*>(&window) != nullptr; },
                     [step](QWidget& window) { step(dynamic_cast<T&>(window)); });
}

// Presses and releases the key as a user does: through the window system to the window, which
// hands it to the widget that has the focus.
void pressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// With TRM_SCREENSHOT_DIR set (a developer under Xvfb), the window is saved as a picture.
void screenshot(QWidget& window, const char* name);

class QTextEdit;
// The first text view of the window (a message's text) whose text contains the part.
QTextEdit* findTextView(QWidget& window, const QString& part);

template <typename T>
T* findByText(QWidget& window, const QString& text) {
    for (T* w : window.findChildren<T*>()) {
        if (w->text() == text)
            return w;
    }
    return nullptr;
}
