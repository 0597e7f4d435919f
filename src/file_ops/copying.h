#pragma once

namespace lumiver {

class Form1;

void wireCopying(Form1& form);

} // namespace lumiver
