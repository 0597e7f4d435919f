// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>

namespace lumiver {

// A folder the program is asked to start in, opened and checked, so that the
// working folder moves to exactly the folder that was checked.
class StartFolder {
public:
    // Opens `path` and checks that it can be listed; can block as long as
    // the folder's file system takes to answer.
    static StartFolder open(const QByteArray& path);

    StartFolder();
    ~StartFolder();
    StartFolder(StartFolder&&) noexcept;
    StartFolder& operator=(StartFolder&&) noexcept;

    // Why it cannot be listed: empty when it can.
    const std::string& why() const { return why_; }
    // Makes it the process's working folder; why not, empty when it is.
    std::string enter();

private:
    struct Opened;
    std::unique_ptr<Opened> opened_;
    std::string why_;
};

// The process's working folder now, for a message; empty when unknown.
QString workingFolder();

} // namespace lumiver
