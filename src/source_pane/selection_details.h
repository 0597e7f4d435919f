#pragma once

namespace lumiver {

class Form1;

void wireSelectionDetails(Form1& form);

} // namespace lumiver
