// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <functional>

#include "platform/toolkit/window.h"

namespace lumiver {

// A window that exists once, W: created and loaded on first use, and made
// anew after it was unloaded. W befriends SoleWindow<W> and keeps its
// constructor private, so get() is the only way to make one.
template <class W> class SoleWindow : public Window {
public:
    // The one W, created (and loaded) on first use.
    static W& get() {
        build();
        if (!instance_->loaded() && !instance_->unloaded())
            instance_->initialize();
        return *instance_;
    }
    // Builds the W ahead of its first use, without loading it: its controls
    // exist, are wired and polished, and it has read nothing. The next get()
    // creates it from there (Initialize, Load and their readings).
    static void prebuild() {
        if (instance_ && !instance_->unloaded())
            return;
        build();
        instance_->prepareAhead();
    }
    // The W if it exists and is loaded, without creating it.
    static W* existing() { return instance_ && instance_->loaded() ? instance_.data() : nullptr; }

    // Runs on each new W before it loads: where handlers from outside the
    // window's own folder are wired onto it.
    static inline std::function<void(W&)> wire;

private:
    static void build() {
        if (instance_ && !instance_->unloaded())
            return;
        W* window = new W;
        instance_ = window;
        if (wire)
            wire(*window);
    }
    static inline QPointer<W> instance_;
};

} // namespace lumiver
