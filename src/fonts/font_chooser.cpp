// Placeholder until this part is built.
#include "fonts/font_chooser.hpp"

namespace mql {

void FontChooser(AppState&) {}

} // namespace mql
