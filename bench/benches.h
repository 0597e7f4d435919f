// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support.h"

namespace lumiver {
class Form1;
}

namespace lumiver::bench {

// Each adds its figures to the report. The ones that take the main window
// run in the driver's own application, on the offscreen platform.
void benchStartup(Report& report, const Context& ctx, bool offscreenOnly);
void benchFolders(Report& report, const Context& ctx, Form1& form);
void benchHover(Report& report, const Context& ctx, Form1& form);
void benchCopy(Report& report, const Context& ctx);
void benchLaunch(Report& report, const Context& ctx, Form1& form);

// A folder of `files` empty files, a tenth or all of them game files, with
// names in mixed case so that sorting has work to do; returns how many of
// each kind it holds.
struct Counts {
    int levels = 0, music = 0, tilesets = 0;
    bool operator==(const Counts&) const = default;
};
Counts makeGameFolder(const std::string& path, int files, bool allGame);

// Memory after leaving `folder` (300,000 game files) for `empty`, in
// children of the driver's own; see memory_bench.cpp.
void benchFolderMemory(Report& report, const Context& ctx, const std::string& folder,
                       const std::string& empty);
struct MemoryChildArgs {
    std::string description, folder, warm, empty;
};
// The child: Lumiver's main window when `form` is given, else the plain one.
int memoryChild(Form1* form, const MemoryChildArgs& args);

// The driver's child mode under strace: re-points and moves the mouse
// between marker calls; see hover_bench.cpp.
int syscallChild(Form1& form);

// The main window's hover handlers are wired (the feature has landed).
bool hoverBuilt(const Form1& form);

// The message boxes the program asked for (none is shown; the driver's
// services record them).
std::vector<std::string>& shownMessages();

} // namespace lumiver::bench
