/*
 * Decides from an element, an attribute and their namespace whether the attribute's value holds a
 * link and how it is to be used. The namespace is settled first, because the same names mean
 * different things in SVG and HTML. For HTML, the attribute picks a short table of elements, and a
 * pair that is not in it has no role. Nothing is stored, and the attribute's value is not seen
 * here.
 */
#include "engine/web/link_attributes.h"

#include "platform/ascii_case.h"

namespace zarvinek::web {
namespace {

// The elements of each link attribute, with the role the pair plays.
struct Pair {
  std::string_view element;
  AttributeRole role;
};

// Takes the first pair whose element matches exactly, so names have to be lower case on both
// sides.
AttributeRole Find(std::string_view element, std::initializer_list<Pair> pairs) {
  for (const Pair& pair : pairs) {
    if (pair.element == element)
      return pair.role;
  }
  return AttributeRole::kNone;
}

AttributeRole RoleOfSvgAttribute(std::string_view element, std::string_view attribute) {
  using enum AttributeRole;
  // Both spellings get the same role; the choice between them on one tag is left to the caller.
  if (attribute != "href" && attribute != "xlink:href")
    return kNone;
  if (element == "a")
    return kFollowedLink;
  // "feimage" is in lower case because the tokenizer lower-cases tag names.
  return element == "image" || element == "use" || element == "feimage" ? kLink : kNone;
}

}  // namespace

AttributeRole RoleOfAttribute(std::string_view element, std::string_view attribute,
                              ElementNamespace space) {
  using enum AttributeRole;
  if (space == ElementNamespace::kSvg)
    return RoleOfSvgAttribute(element, attribute);
  if (space == ElementNamespace::kMathMl)
    return kNone;
  // Comes after the SVG branch, where `image` is an element of its own and has no `src` link.
  if (element == "image")
    element = "img";
  // Most attributes of a page (class, id, title, ...) are none of these:
  // the switch on the length turns them away after one comparison or two.
  switch (attribute.size()) {
    // Each case number is the length of the names compared under it; a name put under another
    // length would never match.
    case 3:
      if (attribute != "src")
        return kNone;
      return Find(element, {{"img", kLink},
                            {"script", kLink},
                            {"iframe", kFollowedLink},
                            {"frame", kFollowedLink},
                            {"source", kLink},
                            {"embed", kLink},
                            {"audio", kLink},
                            {"video", kLink},
                            {"track", kLink},
                            {"input", kLink}});
    case 4:
      if (attribute == "href") {
        return Find(
            element,
            {{"a", kFollowedLink}, {"link", kLink}, {"area", kFollowedLink}, {"base", kBase}});
      }
      if (attribute == "data")
        return element == "object" ? kLink : kNone;
      return kNone;
    case 6:
      if (attribute == "srcset")
        return Find(element, {{"img", kSrcset}, {"source", kSrcset}});
      if (attribute == "poster")
        return element == "video" ? kLink : kNone;
      if (attribute == "action")
        return element == "form" ? kLink : kNone;
      return kNone;
    case 11:
      return attribute == "imagesrcset" && element == "link" ? kSrcset : kNone;
    case 7:
      // The role is given without knowing `http-equiv`, which is another attribute of the tag, so
      // the caller has to look at both.
      return attribute == "content" && element == "meta" ? kRefresh : kNone;
    case 10:
      if (attribute != "formaction")
        return kNone;
      return Find(element, {{"button", kLink}, {"input", kLink}});
  }
  return kNone;
}

// The whole value has to match apart from case: "Refresh" does, "refresh " with a space does not.
bool IsRefreshPragma(std::string_view value) {
  return EqualFoldingAscii(value, "refresh");
}

}  // namespace zarvinek::web
