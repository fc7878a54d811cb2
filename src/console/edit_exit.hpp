#pragma once

namespace mql {

// The key that ended an edit, the same for the prompt box and the line editor.
enum class EditExit { Enter, Escape, Up, Down };

} // namespace mql
