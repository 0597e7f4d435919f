// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: Lumiver's own start (bench-startup-lumiver) against a bare Qt
// program with empty windows of the same sizes (bench-startup-floor), both
// started through bench-spawn, on Xvfb when it is installed, else offscreen.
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
    double toSplash = 0; // process start to the splash painted
    double handOver = 0; // splash hidden to the main window painted
    double peakKib = 0;  // ru_maxrss
};

Start startOnce(const Context& ctx, const std::vector<std::string>& command,
                const std::vector<std::string>& env, const std::string& cwd) {
    const std::string& program = command.front();
    std::vector<std::string> argv = {ctx.binDir + "/bench-spawn"};
    argv.insert(argv.end(), command.begin(), command.end());
    const ChildRun run = runChild(argv, env, cwd, ctx.errorLog);
    auto kv = keyValues(run.out);
    Start s;
    for (const char* key : {"spawn_ns", "splash_ns", "handover_start_ns", "main_ns", "maxrss_kib"})
        if (!kv.count(key))
            throw std::runtime_error(program + " printed no " + key + " (see " + ctx.errorLog +
                                     "):\n" + run.out);
    if (kv["exit_status"] != "0")
        throw std::runtime_error(program + " ended with status " + kv["exit_status"]);
    s.toSplash = std::stod(kv["splash_ns"]) - std::stod(kv["spawn_ns"]);
    s.handOver = std::stod(kv["main_ns"]) - std::stod(kv["handover_start_ns"]);
    s.peakKib = std::stod(kv["maxrss_kib"]);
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

std::string formatLimit(double limit) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", limit);
    return text;
}

} // namespace

void benchStartup(Report& report, const Context& ctx, bool offscreenOnly) {
    const char* kToSplash = "start-up: process start to splash painted";
    const char* kToSplashSame = "  the same against the same controls";
    const char* kHandOver = "start-up: hand-over to main window painted";
    const char* kHandOverEmpty = "  the same against empty windows";
    const char* kMemory = "start-up: peak memory (ru_maxrss)";
    const char* kMemorySame = "  the same against the same controls";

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
    const std::string floor = ctx.binDir + "/bench-startup-floor";
    const std::string controls = ctx.binDir + "/bench-handover-floor";
    // A first run of each fills the page cache and the font cache; Lumiver's
    // also describes its main window for the same-controls floor.
    const std::string described = ctx.workDir + "/form-description";
    makeFolder(described);
    startOnce(ctx, {lumiver, "--describe", described}, env, game);
    const std::vector<std::string> controlsCommand = {controls, described + "/form.txt"};
    startOnce(ctx, {floor}, env, game);
    startOnce(ctx, controlsCommand, env, game);

    std::vector<double> handL, handF, handC, memL, memF, memC;
    alternate(
        ctx.quick ? 2 : 7,
        [&] {
            const Start s = startOnce(ctx, {lumiver}, env, game);
            handL.push_back(s.handOver);
            memL.push_back(s.peakKib);
            return s.handOver;
        },
        [&] {
            const Start s = startOnce(ctx, {floor}, env, game);
            handF.push_back(s.handOver);
            memF.push_back(s.peakKib);
            const Start c = startOnce(ctx, controlsCommand, env, game);
            handC.push_back(c.handOver);
            memC.push_back(c.peakKib);
            return s.handOver;
        });
    // The first paint varies from start to start by more than the figure
    // itself: starts that end at that paint take a fraction of a second, so
    // many of them make the median steady.
    std::vector<double> splashC;
    const Paired toSplash = alternate(
        ctx.quick ? 5 : 41,
        [&] {
            return splashOnce(ctx, {lumiver, "--until-splash"}, env, game);
        },
        [&] {
            splashC.push_back(
                splashOnce(ctx, {controls, "--splash", described + "/splash.txt"}, env, game));
            return splashOnce(ctx, {floor, "--until-splash"}, env, game);
        });

    auto timeRow = [&](const char* figure, double l, double f, double target,
                       const std::string& note) {
        Row row{figure,
                formatTime(l),
                formatTime(f),
                l / f,
                "<= " + formatLimit(target),
                atMost(l / f, target),
                note};
        report.add(row);
    };
    timeRow(kToSplash, toSplash.lumiverMedian(), toSplash.floorMedian(), 1.3,
            "median of " + std::to_string(toSplash.lumiver.size()) + " starts each, on " + where);
    const double sc = median(splashC);
    report.add({kToSplashSame, formatTime(toSplash.lumiverMedian()), formatTime(sc),
                toSplash.lumiverMedian() / sc, "-", Row::Verdict::Shown,
                "floor: the splash's controls in plain Qt (texts, fonts, pictures)"});
    timeRow(kHandOver, median(handL), median(handC), 1.0,
            "floor: the same controls in plain Qt, made and filled at the hand-over");
    const double e = median(handF);
    report.add({kHandOverEmpty, formatTime(median(handL)), formatTime(e), median(handL) / e, "-",
                Row::Verdict::Shown, "floor: one empty window"});
    const double l = median(memL), f = median(memF);
    report.add({kMemory, formatMiB(l), formatMiB(f), l / f, "<= 1.3", atMost(l / f, 1.3), {}});
    const double c = median(memC);
    report.add({kMemorySame, formatMiB(l), formatMiB(c), l / c, "-", Row::Verdict::Shown,
                "floor: the main window's controls in plain Qt, after an empty splash"});
}

} // namespace lumiver::bench
