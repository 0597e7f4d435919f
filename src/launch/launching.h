#pragma once

namespace lumiver {

class Form1;

void wireLaunching(Form1& form);

} // namespace lumiver
