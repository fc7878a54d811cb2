#pragma once

namespace mql {

// The key that ended an edit, the same for the prompt box and the line editor.
// LineBreak: a line break inside a paste (the line editor only, and only
// while pasted line breaks are kept).
enum class EditExit { Enter, Escape, Up, Down, LineBreak };

} // namespace mql
