/*
 * Suggests an existing file for a target that is missing only because of the case of its ASCII
 * letters. Find rebuilds the path one component at a time, keeping each that exists as written and
 * asking NameFoldingCase for a replacement otherwise. Directory listings are cached, so later
 * lookups in the same directory only search a map.
 */
#include "cli/case_hint.h"

#include <vector>

#include "platform/ascii_case.h"

namespace zarvinek {
namespace {}  // namespace

bool CaseHintFinder::Exists(const std::string& path) {
  return files_.KindOf(path.empty() ? "." : path) != FileKind::kMissing;
}

const std::string* CaseHintFinder::NameFoldingCase(const std::string& directory,
                                                   std::string_view name) {
  const std::string_view path = directory.empty() ? std::string_view(".") : directory;
  std::optional<FileIdentity> identity = files_.IdentityOf(path);
  if (!identity)
    return nullptr;
  // The entry is made before the reading, so a directory that fails to list is not tried again
  // either.
  auto [names, isNew] = directories_.try_emplace(*identity);
  if (isNew) {
    // A directory that cannot be read (to its end) offers the names read.
    std::vector<DirectoryEntry> entries;
    std::string ignored;
    files_.ListDirectory(path, entries, ignored);
    for (DirectoryEntry& entry : entries) {
      auto [slot, added] = names->second.try_emplace(FoldedAscii(entry.name), entry.name);
      // The listing's order must not matter: of "Ok.html" and "OK.html" the second wins, as 'K'
      // sorts before 'k'.
      if (!added && entry.name < slot->second)
        slot->second = std::move(entry.name);
    }
  }
  auto found = names->second.find(FoldedAscii(name));
  return found == names->second.end() ? nullptr : &found->second;
}

std::optional<std::string> CaseHintFinder::Find(std::string_view target) {
  if (target.empty() || files_.KindOfEntry(target) != FileKind::kMissing)
    return std::nullopt;
  std::string hint;
  bool changed = false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = target.find('/', start);
    if (end == std::string_view::npos)
      end = target.size();
    std::string_view component = target.substr(start, end - start);
    // The prefix up to here ends in its slash or is empty, so a replacement name can simply be
    // appended.
    std::size_t directoryLength = hint.size();
    hint.append(component);
    if (!component.empty() && component != "." && component != ".." && !Exists(hint)) {
      std::string directory = hint.substr(0, directoryLength);
      const std::string* name = NameFoldingCase(directory, component);
      if (name == nullptr)
        return std::nullopt;
      hint = directory + *name;
      changed = true;
    }
    if (end == target.size())
      break;
    hint += '/';
    start = end + 1;
  }
  if (!changed || files_.KindOf(hint) != FileKind::kRegular)
    return std::nullopt;
  return hint;
}

}  // namespace zarvinek
