// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

// Work the first window waits for, started on threads of its own so that it
// runs while QApplication starts and the first window's controls are built.

// Reading the font configuration is the largest single cost before the first
// window can paint text. It is started before QApplication exists and joined
// before Qt asks for any font, so the two never overlap.
void startFontPrefetch();
void finishFontPrefetch();

// Once QApplication exists: Qt's list of installed fonts, made on first use,
// and the connection to the desktop's session bus, which Qt's bridge to
// screen readers opens, and waits for, at the first control it announces.
// Qt's own locks keep every other use waiting until each is done; the
// threads end with QApplication.
void startDesktopPrefetch();
void finishDesktopPrefetch();

} // namespace lumiver
