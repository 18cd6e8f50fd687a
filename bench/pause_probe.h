#pragma once

// How long a window's thread stops answering: the longest lateness of a
// 10 ms timer while the work runs, and a wait that keeps the loop turning.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace stampora::bench {

// The longest gap between ticks of a 10 ms timer, beyond its 10 ms.
class PauseProbe {
public:
    PauseProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0)
                longest_ = std::max(longest_, static_cast<double>(now - last_) / 1e6 - 10.0);
            last_ = now;
        });
    }
    void start()
    {
        longest_ = 0;
        last_ = -1;
        clock_.start();
        timer_.start();
    }
    double stop()
    {
        timer_.stop();
        return longest_;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    double longest_ = 0;
};

inline void idle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace stampora::bench
