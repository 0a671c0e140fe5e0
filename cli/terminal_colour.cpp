/*
 * Settles a forced mode at once; under kAuto a terminal, no text in noColor and a usable TERM are
 * all needed, so one failing sign turns colour off.
 */
#include "cli/terminal_colour.h"

namespace zarvinek {

bool ColourWanted(ColourMode mode, bool outIsTerminal, const char* noColor, const char* term) {
  switch (mode) {
    case ColourMode::kAlways:
      return true;
    case ColourMode::kNever:
      return false;
    case ColourMode::kAuto:
      break;
  }
  if (!outIsTerminal || (noColor != nullptr && *noColor != '\0'))
    return false;
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

}  // namespace zarvinek
