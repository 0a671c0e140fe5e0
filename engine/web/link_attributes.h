// Which attributes of which elements hold links, in web mode.
#pragma once

#include <string_view>

#include "engine/web/html_tokenizer.h"

namespace zarvinek::web {

enum class AttributeRole {
  kNone,
  /// A URL to check.
  kLink,
  /// A URL to check, whose document the run may go on to check: `href` of
  /// `a` and `area`, `src` of `frame` and `iframe`.
  kFollowedLink,
  /// A list of image candidates (`srcset`), each a URL to check.
  kSrcset,
  /// `href` of `base`: the base of the document's other links, not checked.
  kBase,
  /// `content` of `meta`: a URL when the same tag has
  /// http-equiv="refresh" (RefreshUrl reads it).
  kRefresh,
};

/// The role of attribute `attribute` on element `element`, both lower case
/// as the tokenizer gives them, of namespace `space`. HTML:
///   a, area: href (followed)          link: href, imagesrcset (srcset)
///   base: href (base)                 frame, iframe: src (followed)
///   img, image, source: src, srcset   (a browser makes `<image>` an `img`)
///   embed, script, audio, track, input: src           video: src, poster
///   object: data    form: action      button, input: formaction
///   meta: content (with http-equiv="refresh")
/// SVG:
///   a: href, xlink:href (followed)    image, use, feimage: href, xlink:href
/// MathML: none. An SVG element's xlink:href is read only when it has no
/// href: a browser takes href first (PageLinks sees to that).
AttributeRole RoleOfAttribute(std::string_view element, std::string_view attribute,
                              ElementNamespace space = ElementNamespace::kHtml);

/// True when the `http-equiv` value `value` asks for a refresh (any case).
bool IsRefreshPragma(std::string_view value);

}  // namespace zarvinek::web
