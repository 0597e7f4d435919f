// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/unprivileged.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs one test case again in a copy of this test program that has given up root.
// runCaseUnprivileged, in the root process, starts the copy with a filter for the case and two
// environment variables; becomeUnprivilegedIfAsked, in the copy, reads them, drops root and adds a
// ResultRecorder. The recorder's file is the channel back: the parent waits for the copy to end,
// parses the file and reports its failures as its own. The writing and reading sides must agree on
// the format.
extern char** environ;

namespace lumiver::test {

namespace {

// What the program started for one case finds in its environment: the user
// to become ("uid:gid") and the file its case's result goes to.
constexpr char kUserVariable[] = "LUMIVER_TEST_AS_USER";
constexpr char kResultVariable[] = "LUMIVER_TEST_RESULT";

struct User {
    uid_t uid;
    gid_t gid;
    std::string name;
};

// The system's unprivileged user; 65534 where it has no entry.
User unprivilegedUser() {
    // An entry with uid 0 is passed over, since the copy refuses to run as uid 0.
    if (const passwd* pw = ::getpwnam("nobody"); pw && pw->pw_uid != 0)
        return {pw->pw_uid, pw->pw_gid, "nobody"};
    return {65534, 65534, "uid 65534"};
}

// The result file: the case's outcome on the first line, then each failure
// or skip as its kind, file, line and the length of its message, each on a
// line, followed by the message itself.
void writeResult(const QByteArray& path, const QByteArray& content) {
    QFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

// Collects the case's failures and skips in memory and writes them out when the case ends. A copy
// that dies midway therefore leaves no result, which the parent reports as not finished.
class ResultRecorder : public ::testing::EmptyTestEventListener {
public:
    explicit ResultRecorder(QByteArray path) : path_(std::move(path)) {}

private:
    void OnTestStart(const ::testing::TestInfo&) override { parts_.clear(); }
    void OnTestPartResult(const ::testing::TestPartResult& part) override {
        if (!part.skipped() && !part.failed())
            return;
        const QByteArray message(part.message());
        parts_ += (part.skipped() ? "skip\n" : "fail\n") +
                  QByteArray(part.file_name() ? part.file_name() : "") + "\n" +
                  QByteArray::number(part.line_number()) + "\n" +
                  QByteArray::number(message.size()) + "\n" + message;
    }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const ::testing::TestResult& r = *info.result();
        const char* outcome = r.Failed() ? "failed\n" : r.Skipped() ? "skipped\n" : "passed\n";
        writeResult(path_, outcome + parts_);
    }

    QByteArray path_;
    QByteArray parts_;
};

struct Part {
    bool skip;
    std::string file;
    int line;
    std::string message;
};

// read stays false when the file is missing or has no first line, which tells a copy that died
// early from one whose case finished.
struct Result {
    bool read = false;
    std::string outcome;
    std::vector<Part> parts;
};

Result readResult(const QByteArray& path) {
    QFile file(QString::fromLocal8Bit(path));
    Result result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray all = file.readAll();
    qsizetype at = 0;
    // Returns the next line and moves past its newline. With no newline left it jumps to the end,
    // so the loop below stops on a cut-off file.
    auto line = [&]() -> QByteArray {
        const qsizetype end = all.indexOf('\n', at);
        if (end < 0) {
            at = all.size();
            return {};
        }
        const QByteArray l = all.mid(at, end - at);
        at = end + 1;
        return l;
    };
    result.outcome = line().toStdString();
    result.read = !result.outcome.empty();
    while (at < all.size()) {
        Part part;
        part.skip = line() == "skip";
        part.file = line().toStdString();
        part.line = line().toInt();
        const qsizetype length = line().toLongLong();
        // Taken by length, not by line: after a length of 6, at moves on 6 bytes and stands on the
        // next part's kind.
        part.message = all.mid(at, length).toStdString();
        at += length;
        result.parts.push_back(std::move(part));
    }
    return result;
}

std::string describe(int status) {
    if (WIFEXITED(status))
        return "status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("signal ") + ::strsignal(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// The link names the running binary whatever argv[0] or the working folder is. readlink adds no
// NUL, so its count sets the length; the result is empty on failure.
QByteArray thisProgram() {
    QByteArray path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    return n > 0 ? path.left(n) : QByteArray();
}

} // namespace

UnprivilegedRun runCaseUnprivileged() {
    if (::geteuid() != 0)
        return {};
    // From here on ranElsewhere is true on each return, even after an error, so the case's body
    // does not run as root.
    UnprivilegedRun run{true, {}};
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const User user = unprivilegedUser();
    const QByteArray program = thisProgram();
    if (!info || program.isEmpty()) {
        ADD_FAILURE() << "cannot find the running case or this test program";
        return run;
    }

    // A folder the copy may write its result into, and nothing else.
    QByteArray folder("/tmp/lumiver-unprivileged-XXXXXX");
    // mkdtemp fills in the X's in place and makes the folder root's own with mode 0700, so it has
    // to be handed to the user.
    if (!::mkdtemp(folder.data()) || ::chown(folder.constData(), user.uid, user.gid) != 0) {
        ADD_FAILURE() << "cannot make a folder for " << user.name << ": " << std::strerror(errno);
        return run;
    }
    const QByteArray resultPath = folder + "/result";

    const std::string filter =
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::vector<char*> argv{const_cast<char*>(program.constData()),
                            const_cast<char*>(filter.c_str()), nullptr};
    const std::string userSetting = std::string(kUserVariable) + "=" + std::to_string(user.uid) +
                                    ":" + std::to_string(user.gid);
    const std::string resultSetting = std::string(kResultVariable) + "=" + resultPath.toStdString();
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        // Inherited values of the two settings are dropped, so the copy finds just the ones added
        // below.
        if (std::strncmp(*e, kUserVariable, std::strlen(kUserVariable)) != 0 &&
            std::strncmp(*e, kResultVariable, std::strlen(kResultVariable)) != 0)
            envp.push_back(*e);
    }
    // These point into the strings above, which must live until posix_spawn has returned.
    envp.push_back(const_cast<char*>(userSetting.c_str()));
    envp.push_back(const_cast<char*>(resultSetting.c_str()));
    envp.push_back(nullptr);

    // It starts where ctest starts the test programs, beside them, which the
    // unprivileged user can enter; this program's working folder may be a
    // private one of an earlier case.
    const QByteArray besideProgram = program.left(program.lastIndexOf('/'));
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addchdir_np(&actions, besideProgram.constData());
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    bool hung = false;
    if (spawned == 0) {
        // Bounded below ctest's own time-out, so that a hung copy is ended
        // here rather than left behind.
        const QDeadlineTimer deadline(100000);
        pid_t ended;
        // 0 means the copy still runs. An interrupted wait is tried again, and a killed copy is
        // waited for too, so that no zombie stays.
        while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 || (ended < 0 && errno == EINTR)) {
            if (deadline.hasExpired()) {
                hung = true;
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            ::usleep(10000);
        }
    }
    const Result result = readResult(resultPath);
    ::unlink(resultPath.constData());
    ::rmdir(folder.constData());

    if (spawned != 0) {
        ADD_FAILURE() << "cannot start this test program again: " << std::strerror(spawned);
        return run;
    }
    const std::string as = "run as " + user.name;
    for (const Part& part : result.parts) {
        if (part.skip)
            run.skipped = as + ": " + part.message;
        else
            ADD_FAILURE_AT(part.file.c_str(), part.line) << as << ": " << part.message;
    }
    // A hang is checked first, as a killed copy may also have left no result. The exit status
    // counts against a passed case, for instance when the copy crashes on its way out; a failed
    // case has its failures reported above.
    if (hung)
        ADD_FAILURE() << "the case " << as << " did not end within 100 s and was killed";
    else if (!result.read)
        ADD_FAILURE() << "the case " << as << " ended with " << describe(status)
                      << " before it finished";
    else if (result.outcome == "passed" && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        ADD_FAILURE() << "the case " << as << " ended with " << describe(status);
    if (result.outcome == "skipped" && run.skipped.empty())
        run.skipped = as + ": skipped";
    return run;
}

bool becomeUnprivilegedIfAsked() {
    const QByteArray wanted = qgetenv(kUserVariable);
    if (wanted.isEmpty())
        return true;
    const QByteArray resultPath = qgetenv(kResultVariable);
    // Removed so that programs started by the case do not inherit them.
    qunsetenv(kUserVariable);
    qunsetenv(kResultVariable);
    const QList<QByteArray> ids = wanted.split(':');
    const uid_t uid = ids.value(0).toUInt();
    const gid_t gid = ids.value(1).toUInt();
    uid_t ruid, euid, suid;
    // The order matters: groups and gid go first, because without uid 0 the process may no longer
    // change them. All three uids are set so that no saved one leads back, and setuid(0) has to
    // fail to prove it.
    if (ids.size() != 2 || uid == 0 || ::setgroups(0, nullptr) != 0 ||
        ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0 ||
        ::getresuid(&ruid, &euid, &suid) != 0 || ruid != uid || euid != uid || suid != uid ||
        ::setuid(0) == 0) {
        const std::string why =
            "cannot give up root for uid " + wanted.toStdString() + ": " + std::strerror(errno);
        std::fprintf(stderr, "%s\n", why.c_str());
        writeResult(resultPath, "skipped\nskip\n\n0\n" + QByteArray::number(qsizetype(why.size())) +
                                    "\n" + QByteArray::fromStdString(why));
        return false;
    }
    // Root's home is closed to this user: a home of its own, gone at the end.
    static QTemporaryDir home(QStringLiteral("/tmp/lumiver-unprivileged-home-XXXXXX"));
    if (home.isValid()) {
        const QByteArray path = QFile::encodeName(home.path());
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
            qputenv(name, path);
        // A working folder this user may enter, should the one it was
        // started in be closed to it.
        if (::access(".", R_OK | X_OK) != 0 && ::chdir(path.constData()) != 0)
            std::fprintf(stderr, "cannot enter %s\n", path.constData());
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResultRecorder(resultPath));
    return true;
}

} // namespace lumiver::test
