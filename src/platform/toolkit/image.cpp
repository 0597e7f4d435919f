// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/image.h"
#include "platform/toolkit/palette.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <future>
#include <system_error>

#include "platform/system/thread_start.h"
#include "platform/toolkit/window.h"

namespace lumiver {

namespace {

// A picture read away from the interface thread: as read, and scaled to the
// size the control will show it at.
struct ReadPicture {
    QImage image;
    QImage scaled;
};

ReadPicture readPicture(const QString& path, QSize scaledTo) {
    ReadPicture read;
    QImage image(path);
    if (image.isNull())
        return read;
    // The pixel layout a pixmap keeps, so that handing it over copies nothing.
    read.image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32);
    // The same scaling a stretched label does when it first paints.
    if (scaledTo.isValid() && !scaledTo.isEmpty() && scaledTo != read.image.size())
        read.scaled = read.image.scaled(scaledTo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return read;
}

} // namespace

class PictureLabel : public QLabel {
public:
    void startReading(const QString& path) {
        settle();
        path_ = path;
        released_ = false;
        try {
            if (threadsMayEnd()) {
                reading_ = std::async(std::launch::async, readPicture, path, shownSize());
                return;
            }
        } catch (const std::system_error&) {
        }
        // No thread to be had (or none that may end): read when the picture
        // is needed.
        reading_ = std::async(std::launch::deferred, readPicture, path, shownSize());
    }

    // A picture given directly is kept as it is.
    void give(const QPixmap& picture) {
        dropReading();
        path_.clear();
        released_ = false;
        setPixmap(picture);
    }

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::Show:
            releaseAsked_ = false;
            if (released_) {
                // Read again for the control's size now; the file is where
                // it was (a resource, say).
                released_ = false;
                place(readPicture(path_, shownSize()));
            }
            settle();
            break;
        case QEvent::Paint:
            settle();
            break;
        case QEvent::Hide:
            // Hidden, a picture read from a file gives its pixels back (a
            // stretched one is held at the control's size); a window
            // minimised keeps them. Freeing them takes a while, so the
            // window shown in this one's place paints first.
            if (!e->spontaneous() && !path_.isEmpty() && !released_ && !releaseAsked_) {
                releaseAsked_ = true;
                afterShownWindowsPainted(this, [this] {
                    if (!releaseAsked_ || isVisible() || path_.isEmpty())
                        return;
                    releaseAsked_ = false;
                    dropReading();
                    setPixmap(QPixmap());
                    released_ = true;
                });
            }
            break;
        default:
            break;
        }
        return QLabel::event(e);
    }

private:
    // The size a stretched label scales its picture to; none for a picture
    // shown at its own size.
    QSize shownSize() const {
        return hasScaledContents() ? contentsRect().size() * devicePixelRatio() : QSize();
    }

    // Puts a picture still being read in place.
    void settle() {
        if (reading_.valid())
            place(reading_.get());
    }

    void place(ReadPicture read) {
        // Shown at another size than foreseen, the label scales the picture
        // as read itself.
        const bool fits = !read.scaled.isNull() && read.scaled.size() == shownSize();
        setPixmap(QPixmap::fromImage(fits ? std::move(read.scaled) : std::move(read.image)));
    }

    void dropReading() {
        if (reading_.valid())
            reading_.wait();
        reading_ = {};
    }

    std::future<ReadPicture> reading_;
    QString path_;
    bool released_ = false;
    bool releaseAsked_ = false; // hidden: its pixels go once the windows shown have painted
};

Image::Image(Container& parent) : Control(parent, new PictureLabel) {
    label()->setFocusPolicy(Qt::NoFocus);
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

PictureLabel* Image::label() const { return static_cast<PictureLabel*>(widget()); }

void Image::setPicture(const QPixmap& picture) { label()->give(picture); }

void Image::setPicture(const QString& path) { label()->startReading(path); }

void Image::setStretch(bool stretch) { label()->setScaledContents(stretch); }

void Image::setBorder(bool border) {
    label()->setFrameShape(border ? QFrame::Box : QFrame::NoFrame);
    label()->setFrameShadow(QFrame::Plain);
    label()->setLineWidth(1);
    setPaletteColors(label(), {{QPalette::WindowText, Qt::black}});
}

} // namespace lumiver
