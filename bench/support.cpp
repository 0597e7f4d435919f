// SPDX-License-Identifier: GPL-3.0-or-later
#include "support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/magic.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumiver::bench {

void Report::add(Row row) { rows_.push_back(std::move(row)); }

void Report::notBuilt(const std::string& figure, const std::string& target) {
    Row row;
    row.figure = figure;
    row.lumiver = "n/a (not built yet)";
    row.target = target;
    row.verdict = Row::Verdict::NotBuilt;
    rows_.push_back(std::move(row));
}

void Report::print() const {
    const char* const heads[] = {"figure", "Lumiver", "floor", "ratio", "target", ""};
    std::vector<std::vector<std::string>> cells;
    for (const Row& r : rows_) {
        char ratio[32] = "";
        if (r.ratio)
            std::snprintf(ratio, sizeof ratio, "%.2f", *r.ratio);
        const char* verdict = r.verdict == Row::Verdict::Met      ? "ok"
                              : r.verdict == Row::Verdict::Missed ? "MISSED"
                                                                  : "";
        cells.push_back({r.figure, r.lumiver, r.floor, ratio, r.target, verdict});
    }
    std::size_t width[6] = {};
    for (int c = 0; c < 6; ++c) {
        width[c] = std::strlen(heads[c]);
        for (const auto& line : cells)
            width[c] = std::max(width[c], line[std::size_t(c)].size());
    }
    auto printLine = [&](const std::vector<std::string>& line) {
        std::string out;
        for (int c = 0; c < 6; ++c) {
            std::string cell = line[std::size_t(c)];
            if (c < 5)
                cell.resize(width[c] + 2, ' ');
            out += cell;
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        std::printf("%s\n", out.c_str());
    };
    printLine({heads, heads + 6});
    std::size_t total = 0;
    for (std::size_t w : width)
        total += w + 2;
    std::printf("%s\n", std::string(total - 2, '-').c_str());
    for (const auto& line : cells)
        printLine(line);
    bool notes = false;
    for (const Row& r : rows_) {
        if (r.note.empty())
            continue;
        if (!notes)
            std::printf("\n");
        notes = true;
        std::printf("%s: %s\n", r.figure.c_str(), r.note.c_str());
    }
    std::fflush(stdout);
}

bool Report::allMet() const {
    return std::none_of(rows_.begin(), rows_.end(),
                        [](const Row& r) { return r.verdict == Row::Verdict::Missed; });
}

Row::Verdict atMost(double value, double limit) {
    return value <= limit ? Row::Verdict::Met : Row::Verdict::Missed;
}

std::string formatTime(double ns) {
    char buf[32];
    if (ns < 1e3)
        std::snprintf(buf, sizeof buf, "%.0f ns", ns);
    else if (ns < 1e6)
        std::snprintf(buf, sizeof buf, "%.1f us", ns / 1e3);
    else if (ns < 1e9)
        std::snprintf(buf, sizeof buf, "%.1f ms", ns / 1e6);
    else
        std::snprintf(buf, sizeof buf, "%.2f s", ns / 1e9);
    return buf;
}

std::string formatRate(double perSecond) {
    char buf[32];
    if (perSecond >= 1e6)
        std::snprintf(buf, sizeof buf, "%.2f M/s", perSecond / 1e6);
    else
        std::snprintf(buf, sizeof buf, "%.0f k/s", perSecond / 1e3);
    return buf;
}

std::string formatMiB(double kib) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MiB", kib / 1024);
    return buf;
}

std::string formatCount(double n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", n);
    return buf;
}

double median(std::vector<double> samples) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

bool& showSamples() {
    static bool on = false;
    return on;
}

Paired alternate(int rounds, const std::function<double()>& lumiver,
                 const std::function<double()>& floor) {
    Paired p;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            p.floor.push_back(floor());
            p.lumiver.push_back(lumiver());
        } else {
            p.lumiver.push_back(lumiver());
            p.floor.push_back(floor());
        }
    }
    if (showSamples()) {
        for (const auto* side : {&p.lumiver, &p.floor}) {
            std::fprintf(stderr, "  %s:", side == &p.lumiver ? "Lumiver" : "floor  ");
            for (double v : *side)
                std::fprintf(stderr, " %.4g", v);
            std::fprintf(stderr, "\n");
        }
    }
    return p;
}

ChildRun runChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& cwd, const std::string& errorLog) {
    // The environment: ours, with the given variables replacing or added.
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        const std::string name = var.substr(0, var.find('='));
        const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& v) {
            return v.substr(0, v.find('=')) == name;
        });
        if (!replaced)
            vars.push_back(var);
    }
    vars.insert(vars.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (!errorLog.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ChildRun run;
    if (rc != 0) {
        ::close(out[0]);
        run.status = 127;
        return run;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        run.out.append(buf, std::size_t(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

std::map<std::string, std::string> keyValues(const std::string& text) {
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos)
            out[line.substr(0, blank)] = line.substr(blank + 1);
        start = end + 1;
    }
    return out;
}

void writeFile(const std::string& path, const std::string& content, int mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    const bool ok = ::write(fd, content.data(), content.size()) == ssize_t(content.size());
    ::fchmod(fd, mode_t(mode));
    ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot write " + path);
}

void makeFolder(const std::string& path) { std::filesystem::create_directories(path); }

std::string tmpfsFolder(const std::string& fallback) {
    struct statfs fs {};
    if (::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC &&
        ::access("/dev/shm", W_OK) == 0) {
        char name[] = "/dev/shm/lumiver-bench-XXXXXX";
        if (::mkdtemp(name))
            return name;
    }
    makeFolder(fallback);
    return fallback;
}

void removeTree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace lumiver::bench
