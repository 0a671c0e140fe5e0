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
      {"intro", true},
      {"Intro", false},
      {"part%20two", true},
      {"part two", true},
      {"old-style", true},
      {"not-an-anchor", false},
      {"caf%C3%A9", true},
      {"café", true},
      {"written", false},
      {"commented", false},
      {"100%25", true},
      {"100%", true},
      {"", true},
      {"top", true},
      {"ToP", true},
      {"missing", false},
      // From the first ":~:" on, directives to the browser: the text to
      // scroll to, or one it does not know.
      {":~:text=hello", true},
      {"intro:~:text=hello", true},
      {"missing:~:text=intro", false},
      {":~:unknown", true},
      {"intro:~:text=a:~:b", true},
      {"intro%3A~%3Atext=x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(anchors.Holds(c.fragment), c.held) << c.fragment;
}

// "did you mean ...?": the nearest id within a few edits, never a name
// that differs only in its numbers, and the same one whatever the order of
// the page.
TEST(PageAnchorsTest, NearestNameToAFragment) {
  PageAnchors anchors = PageAnchors::Of(
      "<p id=connect><p id=contents><p id=index-1><p id=index-2><p id=install-linux>"
      "<p id=zeta><p id=beta><a name=caf%C3%A9></a>");
  struct Case {
    std::string fragment;
    std::string nearest;
  };
  std::vector<Case> cases = {
      {"conect", "connect"},              // a letter left out
      {"connetc", "connect"},             // two swapped
      {"Connect", "connect"},             // case
      {"content", "contents"},            //
      {"index-19", ""},                   // another number, not a typo
      {"index-3", ""},                    //
      {"instal-linx", "install-linux"},   // two edits in a long name
      {"seta", "beta"},                   // a tie: the first in byte order
      {"completely-different", ""},       //
      {"", ""},                           //
      {"installing-on-linux-today", ""},  // too far
  };
  for (const Case& c : cases)
    EXPECT_EQ(anchors.Nearest(c.fragment), c.nearest) << c.fragment;
}

}  // namespace
}  // namespace zarvinek::web
