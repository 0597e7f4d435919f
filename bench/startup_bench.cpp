// Start-up: Lumiver's own start (bench-startup-lumiver) against a bare Qt
// program with empty windows of the same sizes (bench-startup-floor), both
// started through bench-spawn, on Xvfb when it is installed, else offscreen.
#include <cerrno>
#include <csignal>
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
    double toSplash = 0;   // process start to the splash painted
    double handOver = 0;   // splash hidden to the main window painted
    double peakKib = 0;    // ru_maxrss
    bool notBuilt = false; // the splash is not in the program yet
};

Start startOnce(const Context& ctx, const std::string& program, const std::vector<std::string>& env,
                const std::string& cwd) {
    const ChildRun run = runChild({ctx.binDir + "/bench-spawn", program}, env, cwd, ctx.errorLog);
    auto kv = keyValues(run.out);
    Start s;
    if (kv.count("not_built")) {
        s.notBuilt = true;
        return s;
    }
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

} // namespace

void benchStartup(Report& report, const Context& ctx, bool offscreenOnly) {
    const char* kToSplash = "start-up: process start to splash painted";
    const char* kHandOver = "start-up: hand-over to main window painted";
    const char* kMemory = "start-up: peak memory (ru_maxrss)";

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
    // A first run of each fills the page cache and the font cache.
    if (startOnce(ctx, lumiver, env, game).notBuilt) {
        report.notBuilt(kToSplash, "<= 1.5");
        report.notBuilt(kHandOver, "<= 1.5");
        report.notBuilt(kMemory, "<= 1.5");
        return;
    }
    startOnce(ctx, floor, env, game);

    std::vector<double> handL, handF, memL, memF;
    const Paired toSplash = alternate(
        ctx.quick ? 2 : 7,
        [&] {
            const Start s = startOnce(ctx, lumiver, env, game);
            handL.push_back(s.handOver);
            memL.push_back(s.peakKib);
            return s.toSplash;
        },
        [&] {
            const Start s = startOnce(ctx, floor, env, game);
            handF.push_back(s.handOver);
            memF.push_back(s.peakKib);
            return s.toSplash;
        });

    auto timeRow = [&](const char* figure, double l, double f, const std::string& note) {
        Row row{figure, formatTime(l), formatTime(f), l / f, "<= 1.5", atMost(l / f, 1.5), note};
        report.add(row);
    };
    timeRow(kToSplash, toSplash.lumiverMedian(), toSplash.floorMedian(),
            "median of " + std::to_string(toSplash.lumiver.size()) + " starts each, on " + where);
    timeRow(kHandOver, median(handL), median(handF), {});
    const double l = median(memL), f = median(memF);
    report.add({kMemory, formatMiB(l), formatMiB(f), l / f, "<= 1.5", atMost(l / f, 1.5), {}});
}

} // namespace lumiver::bench
