// The twelve option boxes of a check, written once: the identifier of each,
// the caption that the window shows, the option of zarvinek-check that
// stands for it, and the field of CheckOptions that it sets. The window
// makes its boxes from this table, zarvinek-check parses and lists its
// options from it, and the run reads the boxes through it.
#pragma once

#include <array>
#include <string_view>

#include "engine/check_options.h"

namespace zarvinek {

/// The identifiers of the option boxes, as the window numbers its controls.
enum OptionBoxId : int {
  kBoxFollowLinks = 100,
  kBoxDepthLimit = 101,
  kBoxDirectoryFile = 102,
  kBoxRootLinks = 103,
  kBoxCaseSensitive = 104,
  kBoxStatistics = 105,
  kBoxProcessedFiles = 106,
  kBoxShowDepth = 107,
  kBoxUnchecked = 108,
  kBoxOk = 109,
  kBoxAlreadyChecked = 110,
  kBoxSameDocument = 111,
};

inline constexpr int kFirstOptionBox = kBoxFollowLinks;
inline constexpr std::size_t kOptionBoxCount = 12;

struct OptionBox {
  OptionBoxId id;
  /// The caption in UTF-8, as the window shows it (it holds it in code
  /// page 1250).
  std::string_view caption;
  /// The long option of zarvinek-check, without its "--".
  std::string_view flag;
  /// The flag of CheckOptions that the box sets; null for box 101, which
  /// makes the depth field count (depthLimit), and box 102, which stands
  /// for the chosen directory file (directoryFileName).
  bool CheckOptions::*field;
};

/// The boxes in the order of their identifiers, 100 to 111.
inline constexpr std::array<OptionBox, kOptionBoxCount> kOptionBoxes = {{
    {kBoxFollowLinks, "Zkontrolovat také dokumenty, na něž vede odkaz", "follow",
     &CheckOptions::followLinks},
    {kBoxDepthLimit, "Hloubku procházení omezit na:", "depth", nullptr},
    {kBoxDirectoryFile, "Při odkazu na adresář použít soubor…", "directory-file", nullptr},
    {kBoxRootLinks, "Kontrolovat také odkazy vedoucí do kořenového adresáře", "root-links",
     &CheckOptions::checkRootLinks},
    {kBoxCaseSensitive, "Rozlišovat malá a velká písmena v názvech souborů", "case-sensitive",
     &CheckOptions::caseSensitive},
    {kBoxStatistics, "Po skončení zobrazit celkovou statistiku", "stats",
     &CheckOptions::showStatistics},
    {kBoxProcessedFiles, "Zpracované soubory", "list-files", &CheckOptions::listProcessedFiles},
    {kBoxShowDepth, "Hloubka odkazů", "show-depth", &CheckOptions::showDepth},
    {kBoxUnchecked, "Nezkontrolované odkazy", "show-unchecked", &CheckOptions::showUnchecked},
    {kBoxOk, "Odkazy v pořádku", "show-ok", &CheckOptions::showOk},
    {kBoxAlreadyChecked, "Dříve zkontrolované odkazy", "show-already",
     &CheckOptions::showAlreadyChecked},
    {kBoxSameDocument, "Odkazy do téhož dokumentu", "show-same", &CheckOptions::showSameDocument},
}};

/// The row of box `id`.
constexpr const OptionBox& OptionBoxOf(OptionBoxId id) {
  return kOptionBoxes[static_cast<std::size_t>(id - kFirstOptionBox)];
}

static_assert(
    [] {
      for (std::size_t i = 0; i < kOptionBoxes.size(); ++i) {
        if (kOptionBoxes[i].id != static_cast<int>(kFirstOptionBox + i))
          return false;
      }
      return true;
    }(),
    "the boxes stand in the order of their identifiers");

}  // namespace zarvinek
