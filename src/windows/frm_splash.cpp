// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frm_splash.h"

#include "windows/frm_splash_events.h"

namespace lumiver {

namespace {

const QColor kMagenta(255, 0, 255);
const QColor kBlue(0, 0, 255);
const QColor kPurple(192, 0, 192);
const QColor kPink(255, 192, 255);
// An invalid colour keeps the toolkit's default text colour.
const QColor kDefault;

const FontSpec kArialTitle{"Arial", 15.75, true, false};
const FontSpec kArialName{"Arial", 27.75, true, false};
const FontSpec kArialSmall{"Arial", 12, true, false};
const FontSpec kSansItalic{"MS Sans Serif", 13.5, false, true};
const FontSpec kComic{"Comic Sans MS", 9, true, false};

struct LabelDesign {
    Label frmSplash::*label;
    int left, top, width, height;
    const char* caption;
    FontSpec font;
    QColor color;
    Alignment alignment;
    bool autoSize;
};

} // namespace

frmSplash::frmSplash() {
    layOut();
    wireWindowEvents(*this);
}

void frmSplash::layOut() {
    setCaption(QString());
    setBorderless();
    setDialogFrame();
    setBackColor(kMagenta);
    setClientSize(7380, 4245);
    setKeyPreview(true);

    Frame1.setBounds(150, 120, 7080, 4050);
    Frame1.setBackColor(kBlue);

    // Both pictures are read while the labels are laid out.
    Image1.setBounds(120, 120, 6840, 3855);
    Image1.setStretch(true);
    Image1.setPicture(QStringLiteral(":/assets/splash-rabbit.gif"));
    // The small picture at its own size: 46 x 38 pixels.
    Image2.setBounds(5160, 3360, 690, 570);
    Image2.setStretch(false);
    Image2.setPicture(QStringLiteral(":/assets/splash-sprite.gif"));

    const LabelDesign labels[] = {
        {&frmSplash::lblCompanyProduct, 2280, 480, 1995, 360, "Orvid's", kArialTitle, kPurple,
         Alignment::Left, true},
        {&frmSplash::lblProductName, 1680, 840, 4590, 660, "Lumiver", kArialName, kPink,
         Alignment::Left, true},
        {&frmSplash::Label2, 3840, 1800, 2775, 375, "Easter Edition '01", kSansItalic, kMagenta,
         Alignment::Left, false},
        {&frmSplash::lblPlatform, 6030, 2460, 945, 360, "Win9x", kArialTitle, kDefault,
         Alignment::Right, true},
        {&frmSplash::lblA, 6510, 2820, 465, 285, "1.01", kArialSmall, kDefault, Alignment::Right,
         true},
        {&frmSplash::Label1, 6120, 3720, 975, 255, "Loading...", kComic, kDefault, Alignment::Left,
         false},
    };
    for (const LabelDesign& d : labels) {
        Label& l = this->*d.label;
        l.setBounds(d.left, d.top, d.width, d.height);
        l.setFont(d.font);
        l.setCaption(d.caption);
        if (d.color.isValid())
            l.setForeColor(d.color);
        l.setTransparent();
        l.setAlignment(d.alignment);
        // Sizing to the text keeps the design's left and top.
        l.setAutoSize(d.autoSize);
    }

    HScroll1.setMax(kCountTo);
    HScroll1.setVisible(false);

    // Over the backdrop, in design order.
    for (Control* c : std::initializer_list<Control*>{&lblCompanyProduct, &lblProductName, &Label2,
                                                      &lblPlatform, &lblA, &Image2, &Label1})
        c->bringToFront();

    // The old platform ticks no faster than its clock, so 1 ms means one tick
    // per clock period.
    Timer1.setInterval(1);
    Timer1.setEnabled(true);

    // Centred on the screen it opens on; the design's own position is unused.
    centreOnScreen();
}

} // namespace lumiver
