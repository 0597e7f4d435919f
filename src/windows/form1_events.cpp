// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/form1_events.h"

#include "platform/system/file_names.h"
#include "platform/toolkit/services.h"
#include "windows/form1.h"
#include "windows/kinds.h"

namespace lumiver {

void Form_Initialize(Form1& form) { repoint(form); }

void Form_Load(Form1& form) {
    form.Text1.setText(form.Dir2.path() + kSeparator);
    writeCounts(form);
    form.centreOnScreen();
    repoint(form);
}

void Form_Activate(Form1& form) { repoint(form); }

void mnuQuickMenu_Click(Form1& form) { form.Picture1.setVisible(false); }

void mnuCopyMenu_Click(Form1& form) { form.Picture1.setVisible(true); }

void Label3_Click(Form1& form) {
    form.unload();
    services().endApplication();
}

void wireWindowEvents(Form1& form) {
    form.Initialize = [&form] { Form_Initialize(form); };
    form.Load = [&form] { Form_Load(form); };
    form.Activate = [&form] { Form_Activate(form); };
    form.mnuQuickMenu.Click = [&form] { mnuQuickMenu_Click(form); };
    form.mnuCopyMenu.Click = [&form] { mnuCopyMenu_Click(form); };
    form.Label3.Click = [&form] { Label3_Click(form); };
    // A close request from the window manager or the taskbar quits, as
    // "Quit Program" does: the window has no other way out.
    form.CloseRequest = [&form] { Label3_Click(form); };
}

} // namespace lumiver
