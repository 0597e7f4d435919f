// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumiver {

// Qt's own texts (the standard buttons, the text boxes' menus) in the
// language of the default locale, from Qt's translations of its base module;
// Lumiver's own texts stay as they are. Replaces what an earlier call
// installed; where Qt has no translation for that language, its texts stay
// English. Call after QApplication exists.
void installQtTranslations();

} // namespace lumiver
