// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Start-up probe shared by the Lumiver start-up program and its floor: an
// application object that watches event delivery from outside the program's
// code and prints, as "<name>_ns <clock>", when each watched window has
// finished its first paint pass (the last paint event of the first pass of
// paint events its widgets receive, after the widget painted), and when a
// given window is first hidden (the hand-over's first step). At the end it
// prints the memory it holds (memory_probe.h).

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "clock.h"
#include "memory_probe.h"

namespace lumiver::bench {

struct PaintWatch {
    std::function<QWidget*()> window;
    const char* name;
    // Runs once the pass is over; the last watch's ends the program.
    std::function<void()> then;
};

class PaintProbe : public QApplication {
public:
    PaintProbe(int& argc, char** argv) : QApplication(argc, argv) {
        // A window that never paints must not hang the benchmark.
        QTimer::singleShot(30000, this, [] {
            std::puts("timeout 1");
            std::fflush(stdout);
            std::_Exit(3);
        });
    }

    void watch(std::vector<PaintWatch> watches) { watches_ = std::move(watches); }
    void reportHideOf(std::function<QWidget*()> window, const char* name) {
        hideOf_ = std::move(window);
        hideName_ = name;
    }

    static void print(const char* name, std::int64_t ns) {
        std::printf("%s_ns %lld\n", name, static_cast<long long>(ns));
        std::fflush(stdout);
    }

    // Ends the program at once, as soon as everything has been printed.
    static void finish() {
        printMemory();
        std::_Exit(0);
    }

    bool notify(QObject* receiver, QEvent* event) override {
        if (step_ >= watches_.size())
            return QApplication::notify(receiver, event);
        ++depth_;
        bool paint = false;
        if (event->type() == QEvent::Paint && receiver->isWidgetType()) {
            QWidget* target = watches_[step_].window();
            paint = target && static_cast<QWidget*>(receiver)->window() == target;
            if (paint && !inPass_) {
                inPass_ = true;
                passDepth_ = depth_ - 1;
            }
        } else if (inPass_ && passDepth_ == 0 && depth_ == 1) {
            // No dispatch encloses the pass: the next other event ends it.
            endPass();
        }
        if (event->type() == QEvent::Hide && hideOf_ && !hideSeen_ && receiver == hideOf_()) {
            hideSeen_ = true;
            print(hideName_, nowNs());
        }
        const bool result = QApplication::notify(receiver, event);
        if (paint)
            lastPaintEnd_ = nowNs();
        --depth_;
        if (inPass_ && passDepth_ > 0 && depth_ < passDepth_)
            endPass();
        return result;
    }

private:
    void endPass() {
        inPass_ = false;
        const PaintWatch& w = watches_[step_++];
        print(w.name, lastPaintEnd_);
        if (w.then)
            w.then();
    }

    std::vector<PaintWatch> watches_;
    std::size_t step_ = 0;
    int depth_ = 0;
    int passDepth_ = 0;
    bool inPass_ = false;
    std::int64_t lastPaintEnd_ = 0;
    std::function<QWidget*()> hideOf_;
    const char* hideName_ = "";
    bool hideSeen_ = false;
};

} // namespace lumiver::bench
