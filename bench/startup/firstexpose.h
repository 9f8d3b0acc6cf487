// For the programs that bench_startup starts: at the first expose of the
// window, the time on the monotonic clock goes to descriptor 3 and the
// process ends there.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <ctime>
#include <unistd.h>

class FirstExpose : public QObject {
public:
    explicit FirstExpose(QWidget* window) { window->windowHandle()->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            timespec t {};
            clock_gettime(CLOCK_MONOTONIC, &t);
            const double seconds = double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
            _exit(write(3, &seconds, sizeof seconds) == sizeof seconds ? 0 : 2);
        }
        return false;
    }
};
