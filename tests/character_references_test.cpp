#include "engine/web/character_references.h"

#include <gtest/gtest.h>

#include <string>

namespace zarvinek::web {
namespace {

// The lookup's binary search and its bound on names without ';' hold only
// for a table in byte order whose old names are short.
TEST(CharacterReferencesTest, TableIsSortedAndItsNamesAreWhatTheLookupExpects) {
  const auto table = NamedCharacterReferences();
  ASSERT_EQ(table.size(), 2231u);
  for (std::size_t i = 1; i < table.size(); ++i)
    EXPECT_LT(table[i - 1].name, table[i].name);
  for (const NamedCharacterReference& reference : table) {
    if (reference.name.back() != ';') {
      EXPECT_LE(reference.name.size(), kLongestNameWithoutSemicolon) << reference.name;
    }
    EXPECT_LE(reference.name.size(), 32u) << reference.name;
  }
}

TEST(CharacterReferencesTest, LongestNameTheTextBeginsWith) {
  struct Case {
    std::string text;
    const char* name;  // nullptr: none
  };
  const Case cases[] = {
      {"amp;x", "amp;"},      {"amp", "amp"},        {"ampx", "amp"},
      {"notin;", "notin;"},   {"notit;", "not"},     {"notin", "not"},
      {"Amp;", nullptr},      {"x;", nullptr},       {"", nullptr},
      {";", nullptr},         {"lt;", "lt;"},        {"gt", "gt"},
      {"frac12;", "frac12;"}, {"frac123", "frac12"}, {std::string(40, 'a'), nullptr},
  };
  for (const Case& c : cases) {
    const NamedCharacterReference* found = LongestNamedCharacterReference(c.text);
    if (c.name == nullptr) {
      EXPECT_EQ(found, nullptr) << c.text;
    } else {
      ASSERT_NE(found, nullptr) << c.text;
      EXPECT_EQ(found->name, c.name) << c.text;
    }
  }
}

}  // namespace
}  // namespace zarvinek::web
