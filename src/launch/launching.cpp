// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/launching.h"

#include "launch/open_document.h"
#include "platform/system/error.h"
#include "platform/system/file_error.h"
#include "platform/system/file_names.h"
#include "platform/system/launch_line.h"
#include "platform/toolkit/services.h"
#include "windows/folder_truth.h"
#include "windows/form1.h"

namespace lumiver {

namespace {

constexpr int kMinimizedWithFocus = 2;

// The editor and the game are started the same way; only the program named
// in the source folder differs.
struct LevelLaunch {
    Label Form1::*label;
    const char* program;
    void (*click)(Form1&);
};
const LevelLaunch kLevelLaunches[] = {
    {&Form1::Label1, "JCS", Label1_Click},
    {&Form1::Label4, "Jazz2", Label4_Click},
};
enum LevelLaunchIndex { kInJcs, kInJazz2 };

// The community's site and the project's contact address, each the whole item
// of the line that starts it.
struct FixedLaunch {
    Label Form1::*label;
    const char* address;
    void (*click)(Form1&);
};
const FixedLaunch kFixedLaunches[] = {
    {&Form1::Label6, "https://www.jazz2online.com/", Label6_Click},
    {&Form1::Label7, "mailto:" LUMIVER_CONTACT, Label7_Click},
};
enum FixedLaunchIndex { kSite, kMail };

// A line that cannot be started (no such program in the folder, no wine for a
// Windows program, no desktop opener) is told to the user; the program goes on.
void launchLine(const StartLine& line) {
    try {
        services().launch(line, kMinimizedWithFocus);
    } catch (const Error& e) {
        services().messageBox(QString::fromStdString(e.what()));
    }
}

// What may start in the source folder starts only in the folder the lists
// read; when another folder stands under its name now, or it is gone, nothing
// starts and the window shows that folder as it is.
template <typename Start>
void startInSourceFolder(Form1& form, const QString& failed, Start start) {
    try {
        start();
    } catch (const FileError& e) {
        if (!answerSourceFolderFailure(form, e, "Nothing was started.", failed))
            services().messageBox(QString::fromStdString(e.what()));
    } catch (const Error& e) {
        services().messageBox(QString::fromStdString(e.what()));
    }
}

// "start " + the source directory text + the program + " " + the level's
// bare name. The line keeps where the program ends, so the launcher starts
// exactly that program in the source folder, whatever blanks the folder or
// the name hold, and hands it the name as one argument (none when no level is
// selected).
void launchLevel(Form1& form, const LevelLaunch& launch) {
    const QString program = form.Text4.text() + QLatin1StringView(launch.program);
    const StartLine line = StartLine::of(program, form.LevelName.text());
    // The folder the level list read, and so the level name, came from.
    const FolderId folder = form.Level.folder();
    startInSourceFolder(form, "Cannot start '" + isolatedName(program) + "'",
                        [&] { services().launch(line, kMinimizedWithFocus, folder); });
}

} // namespace

void Label1_Click(Form1& form) { launchLevel(form, kLevelLaunches[kInJcs]); }

void Label4_Click(Form1& form) { launchLevel(form, kLevelLaunches[kInJazz2]); }

void Label2_Click(Form1& form) {
    if (form.MusicName.text().isEmpty()) {
        services().messageBox("Select A Music File First");
        return;
    }
    const QString path = form.Text4.text() + form.MusicName.text();
    const FolderId folder = form.Music.folder();
    startInSourceFolder(form, "Cannot open '" + isolatedName(path) + "'",
                        [&] { OpenDocument(path, folder); });
}

void Label6_Click(Form1&) {
    launchLine(StartLine::of(QLatin1StringView(kFixedLaunches[kSite].address)));
}

void Label7_Click(Form1&) {
    launchLine(StartLine::of(QLatin1StringView(kFixedLaunches[kMail].address)));
}

void wireLaunching(Form1& form) {
    for (const LevelLaunch& launch : kLevelLaunches)
        (form.*launch.label).Click = [&form, click = launch.click] { click(form); };
    for (const FixedLaunch& launch : kFixedLaunches)
        (form.*launch.label).Click = [&form, click = launch.click] { click(form); };
    form.Label2.Click = [&form] { Label2_Click(form); };
}

} // namespace lumiver
