// Placeholder until this part is built.
#include "fonts/font_catalogue.hpp"

namespace mql {

void EnterFontsDirectory(AppState&) {}
void ListFonts(AppState&) {}

} // namespace mql
