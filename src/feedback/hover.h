#pragma once

namespace lumiver {

class Form1;

void wireFeedback(Form1& form);

} // namespace lumiver
