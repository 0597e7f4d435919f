// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/drive_list_box.h"

#include <QSignalBlocker>

#include "platform/file_names.h"
#include "platform/flat_combo_box.h"
#include "platform/window.h"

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
    QObject::connect(combo(), &QComboBox::currentIndexChanged, this,
                     [this](int) { dispatch(Change); });
}

FlatComboBox* DriveListBox::combo() const { return static_cast<FlatComboBox*>(widget()); }

void DriveListBox::fill(const Volume& keep, std::vector<Volume> volumes) {
    volumes_ = std::move(volumes);
    // The current entry stays even when its volume went away meanwhile.
    bool found = false;
    for (const Volume& v : volumes_)
        found = found || v.root == keep.root;
    if (!found && !keep.root.isEmpty())
        volumes_.push_back(Volume{keep.root, keep.label, false});
    const QSignalBlocker block(combo());
    combo()->clear();
    int current = 0;
    for (int i = 0; i < int(volumes_.size()); ++i) {
        combo()->addItem(displayName(volumes_[size_t(i)].text()));
        if (volumes_[size_t(i)].root == keep.root)
            current = i;
    }
    combo()->setCurrentIndex(current);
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
                const QSignalBlocker block(combo());
                combo()->setCurrentIndex(i);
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
                const QSignalBlocker block(combo());
                combo()->setCurrentIndex(i);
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
