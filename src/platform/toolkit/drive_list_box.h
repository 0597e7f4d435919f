// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "platform/system/volumes.h"
#include "platform/toolkit/control.h"

namespace lumiver {

class FlatComboBox;

// A drop-down list of drive texts. Each entry keeps its volume's root path;
// the text is only shown, never parsed back. Change comes when, and only
// when, the user moves the list to another drive.
class DriveListBox : public Control {
public:
    explicit DriveListBox(Container& parent);

    // The current entry's drive text.
    QString drive() const;
    // The current entry's volume, as the list last read it.
    Volume volume() const;
    // Chooses the entry with that drive text, raising Change when it changes.
    void setDrive(const QString& text);
    // Shows the drive of `path` without raising Change: the list follows a
    // directory list that stayed where it was or moved onto another volume.
    // A volume the list does not hold yet brings the drives as last read.
    void showDriveOf(const QString& path);
    // Reads the drives and their labels again, keeping the current entry
    // (marked not ready when its volume is gone).
    void refresh();
    void setColors(const QColor& back, const QColor& fore);

    Handler Change;

private:
    FlatComboBox* combo() const;
    void fill(const Volume& keep, std::vector<Volume> volumes);
    void show(std::vector<Volume> volumes, int current);
    // How the list is with entry `index` current, kept for a handler's undo.
    void keepForUndo(int index);
    std::vector<Volume> volumes_;
    // The entry as the program last knew it: what a pick changed.
    int shown_ = -1;
};

} // namespace lumiver
