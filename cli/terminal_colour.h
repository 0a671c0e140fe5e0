// Colour on a terminal: a red '!', dim places. Off unless standard output
// is a terminal that takes it and the user has not asked for none.
#pragma once

#include <string>
#include <string_view>

namespace zarvinek {

/// What --color asks.
enum class ColourMode { kAuto, kAlways, kNever };

/// Whether to colour standard output: always with kAlways, never with
/// kNever; with kAuto only when it is a terminal, NO_COLOR is unset or
/// empty, and TERM is set and not "dumb". `noColor` and `term` are those
/// variables (null when unset).
bool ColourWanted(ColourMode mode, bool outIsTerminal, const char* noColor, const char* term);

/// Wraps texts in the escape codes of their colour, or leaves them as they
/// are when colour is off.
struct TerminalColour {
  bool on = false;

  std::string Red(std::string_view text) const { return Wrapped("\x1b[31m", text); }
  std::string Bold(std::string_view text) const { return Wrapped("\x1b[1m", text); }
  std::string Dim(std::string_view text) const { return Wrapped("\x1b[2m", text); }

 private:
  std::string Wrapped(std::string_view start, std::string_view text) const {
    if (!on)
      return std::string(text);
    std::string wrapped(start);
    wrapped.append(text).append("\x1b[0m");
    return wrapped;
  }
};

}  // namespace zarvinek
