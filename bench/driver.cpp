// SPDX-License-Identifier: GPL-3.0-or-later
// lumiver-bench: runs every benchmark and prints one table (bench/run builds
// it in Release and starts it). Exits 1 when a figure misses its target.
//   --work DIR     scratch folder (created, and removed at the end)
//   --quick        fewer rounds, to try the driver out; figures are rough
//   --samples      every sample on stderr, Lumiver's and the floor's
//   --offscreen    start-up on the offscreen platform even where Xvfb exists
//   --only LIST    some of: startup,folders,hover,copy,launch (comma-separated)
// Large folders are made on tmpfs (/dev/shm) where there is one.
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

#include "app/compose.h"
#include "benches.h"
#include "describe_form.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/services.h"
#include "windows/form1.h"

namespace lumiver::bench {

std::vector<std::string>& shownMessages() {
    static std::vector<std::string> messages;
    return messages;
}

namespace {

// The real services, except that a message box is noted instead of shown:
// nothing may wait for a person.
class BenchServices : public SystemServices {
public:
    BenchServices() { installServices(this); }
    ~BenchServices() override { installServices(nullptr); }
    void messageBox(const QString& text) override { shownMessages().push_back(text.toStdString()); }
};

std::string ownFolder() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    std::string path(buf, std::size_t(n));
    return path.substr(0, path.rfind('/'));
}

// Qt's own remarks (the offscreen platform cannot raise a window, and so on)
// go to the log, not between the progress lines.
FILE* qtLog = nullptr;
void logQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (qtLog)
        std::fprintf(qtLog, "%s\n", qPrintable(text));
}

Form1& showMainWindow(const std::string& folder) {
    // The main window lists its working folder once, when it is made.
    if (::chdir(folder.c_str()) != 0)
        throw std::runtime_error("cannot enter " + folder);
    Form1& form = Form1::get();
    form.setVisible(true);
    (void)QTest::qWaitForWindowExposed(form.topLevel());
    QCoreApplication::processEvents();
    return form;
}

} // namespace
} // namespace lumiver::bench

int main(int argc, char** argv) {
    using namespace lumiver::bench;
    Context ctx;
    ctx.binDir = ownFolder();
    bool offscreenOnly = false, syscallsChild = false;
    std::string memoryChildOf;
    MemoryChildArgs memoryArgs;
    std::string only = "startup,folders,hover,copy,launch";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--work" && i + 1 < argc)
            ctx.workDir = argv[++i];
        else if (a == "--quick")
            ctx.quick = true;
        else if (a == "--samples")
            showSamples() = true;
        else if (a == "--offscreen")
            offscreenOnly = true;
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--syscalls-child")
            syscallsChild = true;
        else if (a == "--memory-child" && i + 5 < argc) {
            memoryChildOf = argv[++i];
            memoryArgs = {argv[i + 1], argv[i + 2], argv[i + 3], argv[i + 4]};
            i += 4;
        } else {
            std::fprintf(stderr,
                         "usage: lumiver-bench [--work DIR] [--quick] [--samples] [--offscreen] "
                         "[--only startup,folders,hover,copy,launch]\n");
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");

    if (syscallsChild) {
        // Under strace, in the game folder the driver made for it.
        QApplication app(argc, argv);
        lumiver::Application::initialize();
        lumiver::composeApplication();
        BenchServices services;
        char cwd[4096];
        return syscallChild(showMainWindow(::getcwd(cwd, sizeof cwd) ? cwd : "."));
    }

    if (!memoryChildOf.empty()) {
        // In the empty folder the driver made for it.
        QApplication app(argc, argv);
        if (memoryChildOf != "lumiver")
            return memoryChild(nullptr, memoryArgs);
        lumiver::Application::initialize();
        lumiver::composeApplication();
        BenchServices services;
        return memoryChild(&showMainWindow(memoryArgs.empty), memoryArgs);
    }

    if (ctx.workDir.empty())
        ctx.workDir = ctx.binDir + "/bench-work";
    if (ctx.workDir[0] != '/') {
        char cwd[4096];
        ctx.workDir = std::string(::getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + ctx.workDir;
    }
    removeTree(ctx.workDir);
    makeFolder(ctx.workDir);
    ctx.errorLog = ctx.binDir + "/bench.log";
    writeFile(ctx.errorLog, "");

    qtLog = std::fopen(ctx.errorLog.c_str(), "a");
    qInstallMessageHandler(logQtMessage);

    Report report;
    auto phase = [&](const char* name, const std::function<void()>& run) {
        const std::string list = std::string(",").append(only).append(",");
        if (list.find(std::string(",").append(name).append(",")) == std::string::npos)
            return;
        std::fprintf(stderr, "lumiver-bench: %s...\n", name);
        try {
            run();
        } catch (const std::exception& e) {
            report.add({std::string(name) + ": did not finish",
                        "failed",
                        {},
                        {},
                        {},
                        Row::Verdict::Missed,
                        e.what()});
        }
    };

    // Before this process grows: the children are started through
    // bench-spawn anyway, but their clock readings should not wait on us.
    phase("startup", [&] { benchStartup(report, ctx, offscreenOnly); });

    QApplication app(argc, argv);
    lumiver::Application::initialize();
    lumiver::composeApplication();
    BenchServices services;
    const std::string home = ctx.workDir + "/form-game";
    makeFolder(home);
    for (const char* name : {"castle1.j2l", "castle1.j2t", "boss1.j2b"})
        writeFile(home + "/" + name, "x");
    lumiver::Form1& form = showMainWindow(home);
    const std::string described = ctx.workDir + "/driver-description";
    makeFolder(described);
    describeWindow(form, &form, QString::fromStdString(described), "form");
    ctx.formDescription = described + "/form.txt";
    ctx.largeDir = tmpfsFolder(ctx.workDir + "/large");

    phase("folders", [&] { benchFolders(report, ctx, form); });
    phase("hover", [&] { benchHover(report, ctx, form); });
    phase("copy", [&] { benchCopy(report, ctx); });
    phase("launch", [&] { benchLaunch(report, ctx, form); });

    std::printf("\n");
    report.print();
    if (::chdir("/") == 0) {
        removeTree(ctx.largeDir);
        removeTree(ctx.workDir);
    }
    const bool met = report.allMet();
    std::printf("\n%s\n", met ? "All targets met." : "Some targets were MISSED.");
    std::fflush(stdout);
    return met ? 0 : 1;
}
