// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: Lumiver's own start (bench-startup-lumiver) against the same
// windows in plain Qt (bench-handover-floor), the main window pre-built while
// the splash waits as Lumiver's is, and for reference against the same
// window built at the hand-over and against empty windows of the same sizes
// (bench-startup-floor). Every program is started through bench-spawn, on
// Xvfb when it is installed, else offscreen.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "benches.h"

extern char** environ;

namespace lumiver::bench {

namespace {

// An X server of our own for the start-up runs; none when Xvfb is missing.
class Xvfb {
public:
    explicit Xvfb(const std::string& errorLog) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                         "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int rc = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            pid_ = 0;
            ::close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
            char buf[16];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, std::size_t(n));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            stop();
            return;
        }
        display_ = number.substr(0, number.find('\n'));
        display_.insert(display_.begin(), ':');
    }
    ~Xvfb() { stop(); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return display_; }

private:
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = 0;
    }
    pid_t pid_ = 0;
    std::string display_;
};

struct Start {
    double toSplash = 0;               // process start to the splash painted
    double handOver = 0;               // splash hidden to the main window painted
    double peakKib = 0;                // ru_maxrss
    double privateKib = 0, pssKib = 0; // at the main window painted
};

Start startOnce(const Context& ctx, const std::vector<std::string>& command,
                const std::vector<std::string>& env, const std::string& cwd) {
    const std::string& program = command.front();
    std::vector<std::string> argv = {ctx.binDir + "/bench-spawn"};
    argv.insert(argv.end(), command.begin(), command.end());
    const ChildRun run = runChild(argv, env, cwd, ctx.errorLog);
    auto kv = keyValues(run.out);
    Start s;
    for (const char* key : {"spawn_ns", "splash_ns", "handover_start_ns", "main_ns", "maxrss_kib",
                            "private_dirty_kib", "pss_kib"})
        if (!kv.count(key))
            throw std::runtime_error(program + " printed no " + key + " (see " + ctx.errorLog +
                                     "):\n" + run.out);
    if (kv["exit_status"] != "0")
        throw std::runtime_error(program + " ended with status " + kv["exit_status"]);
    s.toSplash = std::stod(kv["splash_ns"]) - std::stod(kv["spawn_ns"]);
    s.handOver = std::stod(kv["main_ns"]) - std::stod(kv["handover_start_ns"]);
    s.peakKib = std::stod(kv["maxrss_kib"]);
    s.privateKib = std::stod(kv["private_dirty_kib"]);
    s.pssKib = std::stod(kv["pss_kib"]);
    return s;
}

// A start that ends once the first window has painted: process start to
// that paint.
double splashOnce(const Context& ctx, const std::vector<std::string>& command,
                  const std::vector<std::string>& env, const std::string& cwd) {
    std::vector<std::string> argv = {ctx.binDir + "/bench-spawn"};
    argv.insert(argv.end(), command.begin(), command.end());
    const ChildRun run = runChild(argv, env, cwd, ctx.errorLog);
    auto kv = keyValues(run.out);
    if (!kv.count("spawn_ns") || !kv.count("splash_ns") || kv["exit_status"] != "0")
        throw std::runtime_error(command.front() + " ended before its first paint (see " +
                                 ctx.errorLog + "):\n" + run.out);
    return std::stod(kv["splash_ns"]) - std::stod(kv["spawn_ns"]);
}

// The samples of one program over the full starts.
struct Starts {
    std::vector<double> handOver, peak, privateDirty, pss;
    void add(const Start& s) {
        handOver.push_back(s.handOver);
        peak.push_back(s.peakKib);
        privateDirty.push_back(s.privateKib);
        pss.push_back(s.pssKib);
    }
};

} // namespace

void benchStartup(Report& report, const Context& ctx, bool offscreenOnly) {
    // A small game folder as the working folder, as when started from one.
    const std::string game = ctx.workDir + "/startup-game";
    makeFolder(game + "/Tiles");
    for (const char* name : {"castle1.j2l", "castle2.j2l", "carrot1.j2l", "boss1.j2b", "intro.it",
                             "castle1.j2t", "carrot1.j2t", "readme.txt"})
        writeFile(game + "/" + name, std::string(4096, 'x'));

    std::optional<Xvfb> x;
    if (!offscreenOnly)
        x.emplace(ctx.errorLog);
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen"};
    std::string where = "the offscreen platform";
    if (x && !x->display().empty()) {
        env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x->display()};
        where = "Xvfb (display " + x->display() + ")";
    }

    const std::string lumiver = ctx.binDir + "/bench-startup-lumiver";
    const std::string empty = ctx.binDir + "/bench-startup-floor";
    const std::string plain = ctx.binDir + "/bench-handover-floor";
    // A first run of each fills the page cache and the font cache; Lumiver's
    // also describes its windows for the floors with the same controls.
    const std::string described = ctx.workDir + "/form-description";
    makeFolder(described);
    startOnce(ctx, {lumiver, "--describe", described}, env, game);
    const std::string form = described + "/form.txt", splash = described + "/splash.txt";
    const std::vector<std::string> builtAtHandOver = {plain, form};
    const std::vector<std::string> prebuilt = {plain, "--splash", splash, "--prebuild", form};
    for (const auto& command : {std::vector<std::string>{empty}, builtAtHandOver, prebuilt})
        startOnce(ctx, command, env, game);

    Starts l, e, c, p;
    alternate(
        ctx.quick ? 2 : 7,
        [&] {
            const Start s = startOnce(ctx, {lumiver}, env, game);
            l.add(s);
            return s.handOver;
        },
        [&] {
            const Start s = startOnce(ctx, prebuilt, env, game);
            p.add(s);
            e.add(startOnce(ctx, {empty}, env, game));
            c.add(startOnce(ctx, builtAtHandOver, env, game));
            return s.handOver;
        });
    // The first paint varies from start to start by more than the figure
    // itself: starts that end at that paint take a fraction of a second, so
    // many of them make the median steady.
    std::vector<double> splashEmpty;
    const Paired toSplash = alternate(
        ctx.quick ? 5 : 41,
        [&] {
            return splashOnce(ctx, {lumiver, "--until-splash"}, env, game);
        },
        [&] {
            splashEmpty.push_back(splashOnce(ctx, {empty, "--until-splash"}, env, game));
            return splashOnce(ctx, {plain, "--splash", splash, "--until-splash"}, env, game);
        });

    auto row = [&](const char* figure, double lv, double fv, double target,
                   std::string (*format)(double), const std::string& note) {
        Row r{figure, format(lv), format(fv), lv / fv, "-", Row::Verdict::Shown, note};
        if (target > 0) {
            char limit[16];
            std::snprintf(limit, sizeof limit, "<= %.1f", target);
            r.target = limit;
            r.verdict = atMost(lv / fv, target);
        }
        report.add(r);
    };
    const double splashL = toSplash.lumiverMedian();
    row("start-up: process start to splash painted", splashL, toSplash.floorMedian(), 1.1,
        formatTime,
        "median of " + std::to_string(toSplash.lumiver.size()) + " starts each, on " + where +
            "; floor: the same splash in plain Qt, its pictures read from resources");
    row("  the same against an empty window", splashL, median(splashEmpty), 0, formatTime, {});
    const double handL = median(l.handOver);
    row("start-up: hand-over to main window painted (pre-built)", handL, median(p.handOver), 1.1,
        formatTime,
        "median of " + std::to_string(l.handOver.size()) +
            " starts each; floor: the same window in plain Qt, built while its splash waits, "
            "filled at the hand-over (one mount table reading, one folder pass)");
    row("  the same against the same window built then", handL, median(c.handOver), 0, formatTime,
        "floor: built and filled at the hand-over (QListWidget, QDir with name filters)");
    row("  the same against empty windows", handL, median(e.handOver), 0, formatTime, {});
    const double privateL = median(l.privateDirty);
    row("start-up: private dirty memory", privateL, median(p.privateDirty), 1.3, formatMiB,
        "/proc/PID/smaps_rollup once the main window has painted; floor: the pre-built plain Qt "
        "program");
    row("  the same against the same window after an empty splash", privateL,
        median(c.privateDirty), 0, formatMiB, {});
    row("  PSS against the pre-built", median(l.pss), median(p.pss), 0, formatMiB,
        "PSS shares each library page among the processes that map it, other programs' too");
    row("  peak (ru_maxrss) against the pre-built", median(l.peak), median(p.peak), 0, formatMiB,
        {});
    row("  peak (ru_maxrss) against empty windows", median(l.peak), median(e.peak), 0, formatMiB,
        {});
}

} // namespace lumiver::bench
