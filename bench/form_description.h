// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A description of a window's controls as standard Qt widgets, one line each,
// so that the floors can build the same controls in plain Qt: kind,
// geometry, visibility, font, colours, text. Written from Lumiver's real
// windows (describe_form.h), read by the floors (plain_form.h). Fields are
// tab-separated; "begin"/"end" lines enclose a container's children. The
// first line is the window itself:
//   window clientWidth clientHeight caption back menus icons
// (menus and icon pictures joined by "|"), then one line per control:
//   kind x y w h visible family pointSize bold italic fore back autoFill align role text
// A font size in pixels is written as its negative.
// kind: label, image, edit, list, combo, box.
// role: what the control shows of the folders, for the floors to fill it:
//   files:PATTERNS  a file list       count:PATTERNS  the count of that list
//   dirs            the source folder's directory list
//   dirtext         the source folder's path with a separator appended
//   dest-dirs, dest-dirtext  the same for the destination
//   drives          a drive list
//   -               nothing
// An image's text is its picture: the program's own resource (":/assets/...",
// which the floors carry too) or, when none matches, a file saved beside the
// description.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumiver::bench {

struct ControlLine {
    QString kind;
    int x = 0, y = 0, w = 0, h = 0;
    bool visible = true;
    QString family;
    double pointSize = 0;
    bool bold = false, italic = false;
    QString fore, back;
    bool autoFill = false;
    int align = 0;
    QString role;
    QString text;

    QString toLine() const {
        return QStringList{kind,
                           QString::number(x),
                           QString::number(y),
                           QString::number(w),
                           QString::number(h),
                           visible ? "1" : "0",
                           family,
                           QString::number(pointSize),
                           bold ? "1" : "0",
                           italic ? "1" : "0",
                           fore,
                           back,
                           autoFill ? "1" : "0",
                           QString::number(align),
                           role,
                           text}
            .join('\t');
    }
    static ControlLine fromLine(const QString& line) {
        const QStringList f = line.split('\t');
        ControlLine c;
        if (f.size() < 16)
            return c;
        c.kind = f[0];
        c.x = f[1].toInt();
        c.y = f[2].toInt();
        c.w = f[3].toInt();
        c.h = f[4].toInt();
        c.visible = f[5] == "1";
        c.family = f[6];
        c.pointSize = f[7].toDouble();
        c.bold = f[8] == "1";
        c.italic = f[9] == "1";
        c.fore = f[10];
        c.back = f[11];
        c.autoFill = f[12] == "1";
        c.align = f[13].toInt();
        c.role = f[14];
        c.text = f[15];
        return c;
    }
};

} // namespace lumiver::bench
