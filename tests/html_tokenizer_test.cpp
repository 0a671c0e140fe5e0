#include "engine/web/html_tokenizer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/html_tokenizer_model.h"

namespace zarvinek::web {
namespace {

using namespace std::string_literals;

std::vector<std::string> Described(const std::vector<RecordedTag>& tags) {
  std::vector<std::string> lines;
  for (const RecordedTag& tag : tags)
    lines.push_back(Describe(tag));
  return lines;
}

struct Case {
  const char* what;
  std::string document;
  std::vector<std::string> tags;  // as Describe writes them
};

// Both tokenizers, the fast one and the model, must read each document so.
void ExpectTags(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Described(TokenizeAndRecord(c.document)), c.tags) << c.document;
    EXPECT_EQ(Described(TokenizeByModel(c.document)), c.tags) << c.document;
  }
}

TEST(HtmlTokenizerTest, LinesCountEveryKindOfLineBreakOnce) {
  ExpectTags({
      {"LF", "<a href=x>\n<b c=d>", {R"(<a href="x"@1> line 1)", R"(<b c="d"@2> line 2)"}},
      {"CR LF, lone CR, CR CR LF",
       "\r\n<a>\r<b>\r\r\n<c>",
       {"<a> line 2", "<b> line 3", "<c> line 5"}},
      {"a value begins where its first character is",
       "<a\n  href=\"x\"\n title=\"\ny\" alt=\"\"\n>",
       {"<a href=\"x\"@2 title=\"\ny\"@3 alt=\"\"@4> line 1"}},
      {"a value-less attribute has the line of its name",
       "<a\nhidden\nhref=x>",
       {R"(<a hidden=""@2 href="x"@3> line 1)"}},
      {"CR LF and CR inside a value become LF",
       "<a title=\"x\r\ny\rz\" href='w'>",
       {"<a title=\"x\ny\nz\"@1 href=\"w\"@3> line 1"}},
      {"a CR separates attributes", "<a\rb=c\r\nd>", {R"(<a b="c"@2 d=""@3> line 1)"}},
  });
}

TEST(HtmlTokenizerTest, TagOpenAndEndTagOpen) {
  ExpectTags({
      {"a '<' before a space, digit or the end is text", "< a> <1> a<b<", {}},
      {"a '<' inside a name belongs to it", "<a<b>", {"<a<b> line 1"}},
      {"'<?' opens a bogus comment to the first '>'", "<?x <a href=1>?><b>", {"<b> line 1"}},
      {"an end tag's quoted value may hold a '>'", "</a href='>'><b>", {"<b> line 1"}},
      {"'</>' is nothing, '</ ' a bogus comment", "</><c></ x><b>", {"<c> line 1", "<b> line 1"}},
      {"end tags are not reported", "<p></p></P x=y>", {"<p> line 1"}},
  });
}

TEST(HtmlTokenizerTest, NamesAndEveryFormOfValue) {
  ExpectTags({
      {"names are lower-cased, values are not",
       "<DIV ID=Main CLASS=x>",
       {R"(<div id="Main"@1 class="x"@1> line 1)"}},
      {"the first of a repeated attribute wins",
       "<a href=1 HREF=2 href=3 x>",
       {R"(<a href="1"@1 x=""@1> line 1)"}},
      {"a '=' can begin a name", "<a =b>", {R"(<a =b=""@1> line 1)"}},
      {"an unquoted value takes '=', quotes and '<'",
       "<a b=c=d e=f\"g h=i'j k=<>",
       {R"(<a b="c=d"@1 e="f"g"@1 h="i'j"@1 k="<"@1> line 1)"}},
      {"quotes of either kind hold the other",
       "<a b='c\"d' e=\"f'g\">",
       {R"(<a b="c"d"@1 e="f'g"@1> line 1)"}},
      {"a quote inside a name", "<a b\"c=d>", {R"(<a b"c="d"@1> line 1)"}},
      {"spaces around '='", "<a b = c\t=\td>", {R"(<a b="c"@1 ==""@1 d=""@1> line 1)"}},
      {"a missing value", "<a b=>", {R"(<a b=""@1> line 1)"}},
      {"no space after a quoted value", "<a b=\"c\"d=e>", {R"(<a b="c"@1 d="e"@1> line 1)"}},
      {"a value holding '>' when quoted", "<a b='>' c=\">\">", {R"(<a b=">"@1 c=">"@1> line 1)"}},
  });
}

TEST(HtmlTokenizerTest, SelfClosingFlagAndSolidus) {
  ExpectTags({
      {"'/>' after the name", "<br/>", {"<br /> line 1"}},
      {"'/>' after a quoted value", "<a b='c'/>", {R"(<a b="c"@1 /> line 1)"}},
      {"a '/' ends no unquoted value", "<a b=c/>", {R"(<a b="c/"@1> line 1)"}},
      {"a '/' before an attribute is no flag", "<a / b/c>", {R"(<a b=""@1 c=""@1> line 1)"}},
  });
}

TEST(HtmlTokenizerTest, NullBytesBecomeReplacementCharacters) {
  ExpectTags({
      {"in names and values",
       "<a\0b c\0=\0d e='\0'>"s,
       {"<a\xEF\xBF\xBD"
        "b c\xEF\xBF\xBD=\"\xEF\xBF\xBD"
        "d\"@1 e=\"\xEF\xBF\xBD\"@1> line 1"}},
  });
}

TEST(HtmlTokenizerTest, TagsCutOffByTheEndAreDropped) {
  ExpectTags({
      {"in a name", "<p><a", {"<p> line 1"}},
      {"after a name", "<p><a b", {"<p> line 1"}},
      {"in an unquoted value", "<p><a href=x", {"<p> line 1"}},
      {"in a quoted value", "<p><a href='x>", {"<p> line 1"}},
      {"after '/'", "<p><a/", {"<p> line 1"}},
  });
}

TEST(HtmlTokenizerTest, CommentsIncludingBogusAndAbruptOnes) {
  ExpectTags({
      {"a comment hides tags", "<!-- <a> --><b>", {"<b> line 1"}},
      {"'<!-->' ends at once", "<!--><a>", {"<a> line 1"}},
      {"'<!--->' ends at once", "<!---><a>", {"<a> line 1"}},
      {"'--!>' ends a comment", "<!-- --!><a>", {"<a> line 1"}},
      {"'-- >' does not", "<!-- -- ><b> --><a>", {"<a> line 1"}},
      {"'--!-' goes on", "<!----!-><b>--><a>", {"<a> line 1"}},
      {"a nested '<!--' changes nothing", "<!-- <!-- x --><a>", {"<a> line 1"}},
      {"dashes before the end", "<!-- x ----><a>", {"<a> line 1"}},
      {"an unended comment runs to the end", "<!-- <a>", {}},
      {"'<!' opens a bogus comment", "<!a <b><c>", {"<c> line 1"}},
      {"CDATA outside foreign content is a bogus comment", "<![CDATA[<a>]]><b>", {"<b> line 1"}},
  });
}

TEST(HtmlTokenizerTest, DoctypeEndsAtTheFirstGreaterThanSign) {
  ExpectTags({
      {"plain", "<!DOCTYPE html><a>", {"<a> line 1"}},
      {"empty, lower case", "<!doctype><a>", {"<a> line 1"}},
      {"even in a quoted identifier", "<!DOCTYPE html PUBLIC \"a>b\"><a>", {"<a> line 1"}},
      {"system identifier", "<!DoCtYpE html SYSTEM 'x'><a>", {"<a> line 1"}},
      {"bogus", "<!DOCTYPE html bogus \"<b>\"><a>", {"<a> line 1"}},
  });
}

TEST(HtmlTokenizerTest, RcdataAndRawtextEndOnlyAtTheirOwnEndTag) {
  ExpectTags({
      {"title", "<title><a href=x></title><b>", {"<title> line 1", "<b> line 1"}},
      {"textarea, end tag in capitals and with a space",
       "<textarea><a></TEXTAREA ><b>",
       {"<textarea> line 1", "<b> line 1"}},
      {"a longer name ends nothing",
       "<title></titlex><a></title><b>",
       {"<title> line 1", "<b> line 1"}},
      {"the end tag's attributes are read with their quotes",
       "<style>a</style foo='>'><b>",
       {"<style> line 1", "<b> line 1"}},
      {"xmp", "<xmp><a></xmp><b>", {"<xmp> line 1", "<b> line 1"}},
      {"iframe", "<iframe src=x><a></iframe><b>", {R"(<iframe src="x"@1> line 1)", "<b> line 1"}},
      {"noembed", "<noembed><a></noembed/><b>", {"<noembed> line 1", "<b> line 1"}},
      {"noframes", "<noframes><a></noframes\n><b>", {"<noframes> line 1", "<b> line 2"}},
      {"a reference never makes markup",
       "<title>&lt;/title></title><a>",
       {"<title> line 1", "<a> line 1"}},
      {"a comment is text in RAWTEXT",
       "<style><!--</style><a>-->",
       {"<style> line 1", "<a> line 1"}},
      {"cut off", "<title><a></tit", {"<title> line 1"}},
      {"plaintext never ends", "<plaintext></plaintext><a>", {"<plaintext> line 1"}},
  });
}

TEST(HtmlTokenizerTest, ScriptDataAndItsEscapes) {
  ExpectTags({
      {"a self-closing script still holds script data",
       "<script/><a></script><b>",
       {"<script /> line 1", "<b> line 1"}},
      {"end tag in any case", "<SCRIPT></ScRiPt\t><a>", {"<script> line 1", "<a> line 1"}},
      {"an escaped stretch still ends at </script>",
       "<script><!--</script><a>",
       {"<script> line 1", "<a> line 1"}},
      {"a double escaped one does not", "<script><!--<script><a></script><b>", {"<script> line 1"}},
      {"and comes back to escaped after </script>",
       "<script><!--<script></script></script><b>",
       {"<script> line 1", "<b> line 1"}},
      {"'-->' ends the escape",
       "<script><!-- --><a></script><b>",
       {"<script> line 1", "<b> line 1"}},
      {"'-->' ends a double escape, too",
       "<script><!--<script>--></script><b>",
       {"<script> line 1", "<b> line 1"}},
      {"only <script> double-escapes",
       "<script><!--<scripty></script><b>",
       {"<script> line 1", "<b> line 1"}},
      {"'<!-' is no escape", "<script>a<!-x</script><b>", {"<script> line 1", "<b> line 1"}},
      {"'<!--->' returns to script data at once",
       "<script><!--->x<script></script><b>",
       {"<script> line 1", "<b> line 1"}},
      {"dashes in an escape",
       "<script><!-- - --- -<script>-></script>--></script><b>",
       {"<script> line 1", "<b> line 1"}},
      {"cut off", "<script><!--<script>", {"<script> line 1"}},
  });
}

TEST(HtmlTokenizerTest, CharacterReferencesInValues) {
  ExpectTags({
      {"the common ones",
       R"(<a href="?a=1&amp;b=2&lt;&gt;&quot;&apos;">)",
       {R"(<a href="?a=1&b=2<>"'"@1> line 1)"}},
      {"in single quotes and unquoted",
       "<a b='&amp;' c=d&amp;e>",
       {R"(<a b="&"@1 c="d&e"@1> line 1)"}},
      {"the longest name, and old names without ';'",
       R"(<a x="&notit; &notin; &not &amp &ampx &amp= &copy">)",
       {"<a x=\"&notit; \xE2\x88\x89 \xC2\xAC & &ampx &amp= \xC2\xA9\"@1> line 1"}},
      {"an old name before the closing quote or the end of an unquoted value",
       "<a x=\"&amp\" y=&lt>",
       {R"(<a x="&"@1 y="<"@1> line 1)"}},
      {"unknown names and a lone '&'",
       R"(<a x="&foo; & &; &#">)",
       {R"(<a x="&foo; & &; &#"@1> line 1)"}},
      {"the longest name of all",
       R"(<a x="&CounterClockwiseContourIntegral;">)",
       {"<a x=\"\xE2\x88\xB3\"@1> line 1"}},
      {"names are case-sensitive", R"(<a x="&AMP;&Amp;">)", {R"(<a x="&&Amp;"@1> line 1)"}},
      {"a name with two characters",
       R"(<a x="&ll;&gg;">)",
       {"<a x=\"\xE2\x89\xAA\xE2\x89\xAB\"@1> line 1"}},
      {"decimal and hexadecimal",
       R"(<a x="&#65;&#x42;&#X43&#0068;">)",
       {R"(<a x="ABCD"@1> line 1)"}},
      {"numbers that are replaced",
       R"(<a x="&#0;&#x110000;&#xD800;&#99999999999999999999;">)",
       {"<a x=\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"@1> line 1"}},
      {"windows-1252 numbers, and those it leaves",
       R"(<a x="&#128;&#x81;&#x9F;&#13;">)",
       {"<a x=\"\xE2\x82\xAC\xC2\x81\xC5\xB8\r\"@1> line 1"}},
      {"no digits", R"(<a x="&#;&#x;&#xg;&#a">)", {R"(<a x="&#;&#x;&#xg;&#a"@1> line 1)"}},
      {"a reference is never markup",
       R"(<a x="&quot;" y='&apos;'>)",
       {R"(<a x="""@1 y="'"@1> line 1)"}},
      {"four-byte characters",
       R"(<a x="&#x1F600;&fopf;">)",
       {"<a x=\"\xF0\x9F\x98\x80\xF0\x9D\x95\x97\"@1> line 1"}},
      {"references in names are not decoded", "<a &amp;=x>", {R"(<a &amp;="x"@1> line 1)"}},
  });
}

TEST(HtmlTokenizerTest, BytesThatAreNotAsciiPassThrough) {
  ExpectTags({
      {"UTF-8 and stray bytes",
       "<a href=\"\xC3\xA9t\xE9\" \xC3\x89=\xFF>",
       {"<a href=\"\xC3\xA9t\xE9\"@1 \xC3\x89=\"\xFF\"@1> line 1"}},
      {"a '<' before a byte that is not ASCII is text", "<\xC3\xA9><a>", {"<a> line 1"}},
  });
}

// A tag of many thousands of attributes, each named twice: every second
// one dropped, and no time quadratic in their number.
TEST(HtmlTokenizerTest, ManyAttributesOfOneTag) {
  std::string document = "<a";
  constexpr int kNames = 20000;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < kNames; ++i)
      document += " n" + std::to_string(i) + "=" + std::to_string(pass);
  }
  document += ">";
  const std::vector<RecordedTag> tags = TokenizeAndRecord(document);
  ASSERT_EQ(tags.size(), 1u);
  ASSERT_EQ(tags[0].attributes.size(), std::size_t(kNames));
  for (int i = 0; i < kNames; ++i) {
    EXPECT_EQ(tags[0].attributes[i].name, "n" + std::to_string(i));
    EXPECT_EQ(tags[0].attributes[i].value, "0");
  }
}

// Documents put together from pieces that reach every state, read by both
// tokenizers.
TEST(HtmlTokenizerTest, AgreesWithTheModelOnGeneratedDocuments) {
  const std::vector<std::string> pieces = {
      "<a href=x>",
      "<A HREF='y' href=z>",
      "<img src=\"a&amp;b\" alt=&notit>",
      "</a>",
      "</p x='>'>",
      "<!-- c -->",
      "<!-->",
      "<!--->",
      "--!>",
      "-->",
      "<!",
      "<?",
      "<!DOCTYPE x>",
      "<![CDATA[",
      "]]>",
      "<script>",
      "</script>",
      "<!--",
      "<script >",
      "<title>",
      "</title>",
      "<style>",
      "</style>",
      "<textarea>",
      "</textarea>",
      "<xmp>",
      "<iframe>",
      "</iframe>",
      "<noframes>",
      "<noembed>",
      "</noembed>",
      "<plaintext>",
      "\r\n",
      "\r",
      "\n",
      " ",
      "\t",
      "=",
      "\"",
      "'",
      "/",
      ">",
      "<",
      "&",
      "&#",
      "&#x",
      "41;",
      "amp;",
      "lt",
      "x",
      "B",
      "\0"s,
      "\xC3\xA9",
      "/>",
      "<b/",
      "<p =q r = 's' t=\"u\">",
  };
  std::mt19937 random(20261224);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 40);
  for (int i = 0; i < 3000; ++i) {
    std::string document;
    for (int n = length(random); n > 0; --n)
      document += pieces[pick(random)];
    const std::vector<RecordedTag> fast = TokenizeAndRecord(document);
    const std::vector<RecordedTag> model = TokenizeByModel(document);
    ASSERT_EQ(Described(fast), Described(model)) << testing::PrintToString(document);
  }
}

}  // namespace
}  // namespace zarvinek::web
