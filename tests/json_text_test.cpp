#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zarvinek {
namespace {

TEST(JsonTextTest, StringsKeepEveryByte) {
  struct Case {
    std::string bytes;
    std::string json;
  } cases[] = {
      {"", R"("")"},
      {"a/b c.html", R"("a/b c.html")"},
      {"say \"hi\"\\", R"("say \"hi\"\\")"},
      {"a\nb\tc\rd", R"("a\nb\tc\rd")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"stránky/€.html", "\"stránky/€.html\""},  // valid UTF-8 stays as it is
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      // Bytes of code page 1250 and other bytes that are not UTF-8: one
      // escape each, U+DC80 + byte.
      {"caf\xe9.html", R"("caf\udce9.html")"},
      {"\x80\xff", R"("\udc80\udcff")"},
      {"\xC3", R"("\udcc3")"},                      // a sequence cut short
      {"\xC0\xAF", R"("\udcc0\udcaf")"},            // an overlong '/'
      {"\xED\xA0\x80", R"("\udced\udca0\udc80")"},  // an encoded surrogate
      {"\xC3\xA9\xE9", "\"\xC3\xA9\\udce9\""},
      // Characters that drive or reorder a terminal: C1 controls and the
      // bidirectional embeddings, overrides and isolates.
      {"\xC2\x9B[2J\xC2\x85", R"("\u009b[2J\u0085")"},
      {"txt.\xE2\x80\xAEgpj.exe \xE2\x81\xA6\xE2\x81\xA9", R"("txt.\u202egpj.exe \u2066\u2069")"},
      {"\xE2\x80\xAF\xE2\x81\xA5\xC2\xA0",
       "\"\xE2\x80\xAF\xE2\x81\xA5\xC2\xA0\""},  // neighbours stay
  };
  for (const Case& c : cases) {
    std::string out;
    AppendJsonString(out, c.bytes);
    EXPECT_EQ(out, c.json) << c.bytes;
  }
}

TEST(JsonTextTest, PathsAsUriReferences) {
  struct Case {
    std::string path;
    std::string uri;
  } cases[] = {
      {"site/index.html", "site/index.html"},
      {"./site/a-b_c~d.html", "./site/a-b_c~d.html"},
      {"../up.html", "../up.html"},
      {"a b#c?d%e.html", "a%20b%23c%3Fd%25e.html"},
      {"c:/x.html", "c%3A/x.html"},  // no scheme where there is none
      {"stránky/caf\xe9.html", "str%C3%A1nky/caf%E9.html"},
      {"/usr/share/doc/x y.html", "file:///usr/share/doc/x%20y.html"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PathToUri(c.path), c.uri) << c.path;
}

// One chain of calls is built both ways. The writer places commas itself, and empty objects and
// arrays stay on one line even when indented.
TEST(JsonTextTest, WriterNestsCompactOrIndented) {
  auto build = [](bool indented) {
    JsonWriter json(indented);
    json.BeginObject()
        .Key("a")
        .Number(-3)
        .Key("b")
        .BeginArray()
        .Bool(true)
        .String("x")
        .BeginObject()
        .EndObject()
        .EndArray()
        .Key("c")
        .BeginArray()
        .EndArray()
        .EndObject();
    return json.text();
  };
  EXPECT_EQ(build(false), R"({"a":-3,"b":[true,"x",{}],"c":[]})");
  EXPECT_EQ(build(true),
            "{\n"
            "  \"a\": -3,\n"
            "  \"b\": [\n"
            "    true,\n"
            "    \"x\",\n"
            "    {}\n"
            "  ],\n"
            "  \"c\": []\n"
            "}");
}

}  // namespace
}  // namespace zarvinek
