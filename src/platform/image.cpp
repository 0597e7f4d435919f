#include "platform/image.h"

#include <QLabel>

namespace lumiver {

Image::Image(Container& parent) : Control(parent, new QLabel) {
    label()->setFocusPolicy(Qt::NoFocus);
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QLabel* Image::label() const { return static_cast<QLabel*>(widget()); }

void Image::setPicture(const QPixmap& picture) { label()->setPixmap(picture); }

void Image::setStretch(bool stretch) { label()->setScaledContents(stretch); }

void Image::setBorder(bool border) {
    label()->setFrameShape(border ? QFrame::Box : QFrame::NoFrame);
    label()->setFrameShadow(QFrame::Plain);
    label()->setLineWidth(1);
    QPalette pal = label()->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    label()->setPalette(pal);
}

} // namespace lumiver
