#pragma once

// What every program of the start-up benchmark does once its window is on
// screen: it prints the moment the window's first painting is done, on the
// system's monotonic clock that the benchmark started it by, and ends. The
// time from start to window is then measured the same way for every program,
// the loading of the program and its libraries included.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace bench {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }

    bool painted = false;
};

// Shows `window` and returns once it and all its controls have been painted
// for the first time: the window's own paint event comes first, and its
// controls are painted in the same pass, before the events of that pass
// have all been handled.
inline void showAndWaitForFirstPaint(QWidget& window) {
    FirstPaint watcher;
    window.installEventFilter(&watcher);
    window.show();
    while (!watcher.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.removeEventFilter(&watcher);
}

// Prints the monotonic clock in nanoseconds, the reading the benchmark takes.
inline void printShownTime() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%lld\n", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
}

} // namespace bench
