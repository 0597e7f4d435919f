// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <vector>

#include "platform/toolkit/known_volumes.h"
#include "platform/toolkit/services.h"
#include "support/printing.h"

namespace lumiver {

class Form1;
class Control;
class Window;

namespace test {

// A temporary folder that also goes away when it holds names that are not
// UTF-8, which QTemporaryDir leaves behind.
class TempDir : public QTemporaryDir {
public:
    using QTemporaryDir::QTemporaryDir;
    ~TempDir();
};

// Where a temporary folder goes: the usual temporary folder, or for a folder
// of tens of thousands of entries a tmpfs (/dev/shm) when there is one to
// write to, where making and removing them costs a fraction of a disk's time.
enum class Medium { Disk, Memory };
// A template for QTemporaryDir on that medium.
QString tempTemplate(Medium medium);

// A temporary game folder. Names are raw bytes so that names which are not
// UTF-8 can be made too.
class GameFolder {
public:
    explicit GameFolder(Medium medium = Medium::Disk);
    // The folder's path, decoded as the program decodes names, in the
    // program's own form.
    QString path() const;
    QByteArray nativePath() const;
    // Creates a file of `size` bytes (filled with a pattern) and returns its path.
    QByteArray addFile(const QByteArray& name, qint64 size = 0);
    QByteArray addFolder(const QByteArray& name);
    bool exists(const QByteArray& name) const;

private:
    TempDir dir_;
};

// A test's path written with "/" in the program's own form: on Windows with
// "\" between the names.
QString platformPath(QString path);

// Makes `folder` the application's current directory, as if the program had
// started there. Call before any window exists: the windows read it when they
// are made. It stays for the following cases until another is entered.
void enterFolder(const QByteArray& folder);

// Records message boxes instead of showing them; everything else is real.
class RecordingServices : public SystemServices {
public:
    RecordingServices();
    ~RecordingServices() override;
    void messageBox(const QString& text) override;
    QStringList messages;
    // Runs while the (recorded) box would be up, before OK is pressed.
    std::function<void()> whileShown;
};

// Presses OK on the next real message box once it is up, running `beforeOk`
// first; returns its text through `seen`.
void answerNextMessageBox(QString* seen, std::function<void()> beforeOk = {});

// How a test answers the next question box (services().question): with
// either of its buttons, or with Escape, Return or a close request.
enum class Answer { Yes, No, Escape, Return, Close };

// What the question box showed.
struct QuestionSeen {
    bool shown = false;
    QString title, text;
    QStringList buttons; // in the order they stand
    QString defaultButton;
};

// Answers the next question box once it is up, as a user does;
// `beforeAnswer` runs while it is up.
void answerNextQuestion(Answer answer, QuestionSeen* seen = nullptr,
                        std::function<void()> beforeAnswer = {});

// A table of drives over temporary folders. `reads` counts how often the
// program read it.
class TestVolumeTable : public VolumeTable {
public:
    TestVolumeTable();
    ~TestVolumeTable() override;
    std::vector<Volume> volumes() override {
        ++reads;
        return entries;
    }
    std::vector<Volume> entries;
    std::atomic<int> reads{0};
    void setReady(const QString& root, bool ready);
};

// Creates and shows Form1 as the hand-over does, and waits until it is exposed.
Form1& showForm1();

// Real pointer events at the centre of a control or at a point of a window.
void moveTo(const Control& control);
void moveToSurface(Window& window, int xTwips, int yTwips);
void clickOn(const Control& control);

} // namespace test
} // namespace lumiver
