// SPDX-License-Identifier: GPL-3.0-or-later
// Memory after leaving a large folder: a child of the driver's own shows its
// window in an empty folder, opens a small folder and leaves it (what
// happens once is not counted), notes its private dirty memory, opens a
// folder of 300,000 game files, notes it again, goes back to the empty
// folder and notes it a last time. Lumiver's main window against the same
// window in plain Qt (plain_form.h), each in a process of its own.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTest>
#include <cstdio>

#include "benches.h"
#include "memory_probe.h"
#include "plain_form.h"
#include "settle.h"
#include "windows/form1.h"

namespace lumiver::bench {

namespace {

QString qpath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// What the window keeps once the work is over: deletions posted by the
// lists go through first.
long privateDirtyNow(const PaintCount& paints) {
    settle(paints);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return memoryNow().privateDirtyKib;
}

} // namespace

int memoryChild(Form1* form, const MemoryChildArgs& args) {
    PlainForm plain;
    QWidget* window = nullptr;
    std::function<void(const std::string&)> open;
    if (form) {
        window = form->topLevel();
        open = [form](const std::string& path) { form->Dir1.openFolder(qpath(path)); };
    } else {
        plain = buildPlainForm(readDescription(qpath(args.description)), PlainLists::Views);
        window = plain.window;
        window->show();
        (void)QTest::qWaitForWindowExposed(window);
        open = [&plain](const std::string& path) { showFolder(plain, qpath(path), true); };
    }
    const PaintCount paints(window);
    open(args.empty);
    settle(paints);
    open(args.warm);
    settle(paints);
    open(args.empty);
    const long before = privateDirtyNow(paints);
    open(args.folder);
    const long shown = privateDirtyNow(paints);
    open(args.empty);
    const long after = privateDirtyNow(paints);
    std::printf("before_kib %ld\nshown_kib %ld\nafter_kib %ld\n", before, shown, after);
    std::fflush(stdout);
    return before < 0 ? 1 : 0;
}

void benchFolderMemory(Report& report, const Context& ctx, const std::string& folder,
                       const std::string& empty) {
    const std::string warm = ctx.largeDir + "/memory-warm";
    makeGameFolder(warm, 1000, true);
    struct Change {
        double whileShown, afterLeaving;
    };
    auto run = [&](bool lumiver) {
        const ChildRun child =
            runChild({ctx.binDir + "/lumiver-bench", "--memory-child",
                      lumiver ? "lumiver" : "floor", ctx.formDescription, folder, warm, empty},
                     {"QT_QPA_PLATFORM=offscreen"}, empty, ctx.errorLog);
        auto kv = keyValues(child.out);
        if (child.status != 0 || !kv.count("after_kib"))
            throw std::runtime_error("the memory child failed (see " + ctx.errorLog + ")");
        const double before = std::stod(kv["before_kib"]);
        return Change{std::stod(kv["shown_kib"]) - before, std::stod(kv["after_kib"]) - before};
    };
    std::vector<double> shownL, shownF;
    const Paired after = alternate(
        ctx.quick ? 1 : 3,
        [&] {
            const Change c = run(true);
            shownL.push_back(c.whileShown);
            return c.afterLeaving;
        },
        [&] {
            const Change c = run(false);
            shownF.push_back(c.whileShown);
            return c.afterLeaving;
        });
    removeTree(warm);
    auto grown = [](double kib) { return (kib >= 0 ? "+" : "") + formatMiB(kib); };
    const double l = after.lumiverMedian(), f = after.floorMedian();
    report.add({"memory after leaving a folder of 300,000 files",
                grown(l),
                grown(f),
                {},
                "<= +2.0 MiB",
                atMost(l, 2048),
                "private dirty memory back in an empty folder against before opening one of "
                "300,000 game files, median of " +
                    std::to_string(after.lumiver.size()) +
                    " processes each; floor: the same window in plain Qt"});
    const double sl = median(shownL), sf = median(shownF);
    report.add({"  while that folder is shown",
                grown(sl),
                grown(sf),
                sl / sf,
                "-",
                Row::Verdict::Shown,
                {}});
}

} // namespace lumiver::bench
