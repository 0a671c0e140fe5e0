#include "engine/web/page_anchors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvinek::web {
namespace {

TEST(PageAnchorsTest, IdsOfEveryElementAndNamesOfLinksOnly) {
  PageAnchors anchors = PageAnchors::Of(
      "<!DOCTYPE html><h1 id=intro>x</h1><section ID='part two'></section>"
      "<a name=old-style></a><div name=not-an-anchor></div><p id=\"caf&eacute;\">"
      "<script>document.write('<p id=written>')</script><!-- <p id=commented> -->"
      "<img id=\"100%\">");
  struct Case {
    std::string fragment;  // as written after '#'
    bool held;
  };
  std::vector<Case> cases = {
      {"intro", true},      {"Intro", false},    {"part%20two", true},
      {"part two", true},   {"old-style", true}, {"not-an-anchor", false},
      {"caf%C3%A9", true},  {"café", true},      {"written", false},
      {"commented", false}, {"100%25", true},    {"100%", true},
      {"", true},           {"top", true},       {"ToP", true},
      {"missing", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(anchors.Holds(c.fragment), c.held) << c.fragment;
}

}  // namespace
}  // namespace zarvinek::web
