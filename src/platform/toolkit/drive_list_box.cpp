// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/drive_list_box.h"

#include <QSignalBlocker>

#include "platform/system/file_names.h"
#include "platform/toolkit/flat_combo_box.h"
#include "platform/toolkit/known_volumes.h"
#include "platform/toolkit/undo.h"
#include "platform/toolkit/window.h"

namespace lumiver {

DriveListBox::DriveListBox(Container& parent) : Control(parent, new FlatComboBox) {
    combo()->setFocusPolicy(Qt::StrongFocus);
    // The drives are read when the window loads, not while it is being built.
    window().whenLoading([this] {
        const std::vector<Volume>& volumes = readVolumes();
        fill(volumeOf(currentDirectory(), volumes), volumes);
    });
    // Change belongs to a change of the drive, whatever moved it (a pick in
    // the popup, the wheel, the keys); picking the drive shown changes
    // nothing. The program's own moves block the signal.
    QObject::connect(combo(), &QComboBox::currentIndexChanged, this, [this](int) {
        // Undone, the list shows the drive it showed before the pick.
        dispatch(Change, [this, before = shown_] { keepForUndo(before); });
        shown_ = combo()->currentIndex();
    });
}

void DriveListBox::keepForUndo(int index) {
    if (undo::wanted(this))
        undo::keep(this, [this, volumes = volumes_, index] { show(volumes, index); });
}

void DriveListBox::show(std::vector<Volume> volumes, int current) {
    volumes_ = std::move(volumes);
    const QSignalBlocker block(combo());
    combo()->clear();
    for (const Volume& v : volumes_)
        combo()->addItem(displayName(v.text()));
    combo()->setCurrentIndex(current);
    shown_ = current;
}

FlatComboBox* DriveListBox::combo() const { return static_cast<FlatComboBox*>(widget()); }

void DriveListBox::fill(const Volume& keep, std::vector<Volume> volumes) {
    keepForUndo(shown_);
    // The current entry stays even when its volume went away meanwhile.
    bool found = false;
    for (const Volume& v : volumes)
        found = found || v.root == keep.root;
    if (!found && !keep.root.isEmpty())
        volumes.push_back(Volume{keep.root, keep.label, false});
    int current = 0;
    for (int i = 0; i < int(volumes.size()); ++i) {
        if (volumes[size_t(i)].root == keep.root)
            current = i;
    }
    show(std::move(volumes), current);
}

QString DriveListBox::drive() const { return volume().text(); }

Volume DriveListBox::volume() const {
    const int i = combo()->currentIndex();
    return i >= 0 && i < int(volumes_.size()) ? volumes_[size_t(i)] : Volume{{}, {}, false};
}

void DriveListBox::setDrive(const QString& text) {
    for (int i = 0; i < int(volumes_.size()); ++i) {
        if (volumes_[size_t(i)].text() == text) {
            if (i != combo()->currentIndex()) {
                keepForUndo(shown_);
                const QSignalBlocker block(combo());
                combo()->setCurrentIndex(i);
                shown_ = i;
                dispatch(Change);
            }
            return;
        }
    }
}

void DriveListBox::showDriveOf(const QString& path) {
    const Volume volume = volumeOf(path);
    const auto show = [&] {
        for (int i = 0; i < int(volumes_.size()); ++i) {
            if (volumes_[size_t(i)].root == volume.root) {
                keepForUndo(shown_);
                const QSignalBlocker block(combo());
                combo()->setCurrentIndex(i);
                shown_ = i;
                return true;
            }
        }
        return false;
    };
    if (!show()) {
        fill(volume, knownVolumes());
        show();
    }
}

void DriveListBox::refresh() { fill(volume(), readVolumes()); }

void DriveListBox::setColors(const QColor& back, const QColor& fore) {
    combo()->setColors(back, fore);
}

} // namespace lumiver
