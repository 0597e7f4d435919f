// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace lumiver::test {

// An Xvfb server on a display number of this test process's own, for runs of
// the real program that need a window system the test can look into.
class VirtualDisplay {
public:
    VirtualDisplay(int width = 1280, int height = 1024);
    ~VirtualDisplay();
    // ":N", or empty when the server did not come up.
    const QString& name() const { return name_; }

    // Runs an X client tool on this display; its standard output, or nothing
    // when it failed.
    std::optional<QString> tool(const QString& program, const QStringList& args) const;

    struct Shown {
        QString id;
        QRect geometry;
        QString caption;
        bool splashType = false; // the window manager is told it is a splash
    };
    // The visible top-level windows of process `pid` (needs xdotool, xprop).
    std::vector<Shown> windowsOf(qint64 pid) const;

    // The environment of the real program run on this display, with a home,
    // a settings and a runtime folder of its own below `root` (home, config
    // and run, made by the caller).
    QProcessEnvironment programEnvironment(const QString& root) const;

    // Why runs on a virtual display cannot be done here, or empty.
    static QString missingTools();

private:
    void start(int number, int width, int height);
    void stop();
    QProcess server_;
    QString name_;
};

} // namespace lumiver::test
