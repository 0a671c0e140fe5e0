// One document of a check run, scanned: its file opened through the run's
// file system, its bytes fed to the HTML scanner, and every link found
// handed to the link check.
#pragma once

#include "engine/link_check.h"

namespace zarvinek {

/// Scans the document of `run.list.current` and checks every link in it
/// with `CheckLink`. When the document cannot be opened, asks the host to
/// retry ("Nelze otevřít vstupní HTML soubor '...'.") as often as it
/// answers Retry. Returns 0 when the document was read to its end, 2 when it
/// could not be opened and the host answered Cancel (nothing then changed).
/// REQUIRES: `run.list.current` is an entry.
int ScanDocument(RunContext& run);

}  // namespace zarvinek
