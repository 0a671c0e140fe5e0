/*
 * Turns the text of an http or https address into its encoded parts, or into nothing when a part
 * breaks a rule, and writes such parts back as text. The input is cleaned first and then cut from
 * left to right into scheme, user information, host, port and the rest, each cut working on what
 * the one before it left. A numeric or bracketed host is parsed to a number and written again in
 * one form, so that different spellings of an address compare equal. Path, query and fragment come
 * last and cannot fail: they are only folded and encoded.
 */
#include "engine/web/http_url.h"

#include <array>
#include <cstdint>

#include "platform/ascii_case.h"

namespace zarvinek::web {
namespace {

bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Gives -1 for anything but a hex digit, so callers test the sign before they use the value.
// ParseIpv4Number uses it for decimal and octal digits too and compares the result with its radix.
int HexValue(char c) {
  if (IsAsciiDigit(c))
    return c - '0';
  char lower = LowerAsciiLetter(c);
  if (lower >= 'a' && lower <= 'f')
    return lower - 'a' + 10;
  return -1;
}

// The characters that each part of a URL percent-encodes, beyond the C0
// controls and every byte above '~', which all parts encode.
constexpr std::string_view kFragmentSet = " \"<>`";
constexpr std::string_view kSpecialQuerySet = " \"#<>'";
constexpr std::string_view kPathSet = " \"#<>?`{}";
constexpr std::string_view kUserinfoSet = " \"#<>?^`{}/:;=@[\\]|";

// Adds to `out` without clearing it, which lets the path parser pass one byte at a time. No set
// holds '%', so an escape that is already written stays as it is: "%20" does not become "%2520".
void AppendEncoded(std::string& out, std::string_view text, std::string_view set) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    // Where char is signed, a byte above 0x7f is negative, and the shift below would index before
    // the start of kHex. As unsigned, 0xC3 gives 12 and 3, written "%C3".
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e || set.find(c) != std::string_view::npos) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
}

std::string Encoded(std::string_view text, std::string_view set) {
  std::string out;
  AppendEncoded(out, text, set);
  return out;
}

// What a browser drops before it reads an address: C0 controls and spaces
// at both ends, tabs and line breaks anywhere.
std::string Cleaned(std::string_view input) {
  auto isC0OrSpace = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!input.empty() && isC0OrSpace(input.front()))
    input.remove_prefix(1);
  while (!input.empty() && isC0OrSpace(input.back()))
    input.remove_suffix(1);
  std::string out;
  out.reserve(input.size());
  for (char c : input) {
    // Spaces inside the text stay: the path later encodes them as "%20", while a host that holds
    // one is refused.
    if (c != '\t' && c != '\n' && c != '\r')
      out += c;
  }
  return out;
}

// Decodes in one pass and does not read its own result again: "%2541" becomes "%41", not "A". A
// '%' without two hex digits after it is copied as it stands.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The first byte gives the length of the sequence. 0xc0 and 0xc1 could only begin overlong
    // forms, and a continuation byte cannot begin a character, so these get 0 and fail.
    std::size_t length = byte < 0x80                    ? 1
                         : byte >= 0xc2 && byte <= 0xdf ? 2
                         : byte >= 0xe0 && byte <= 0xef ? 3
                         : byte >= 0xf0 && byte <= 0xf4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size())
      return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80)
        return false;
    }
    // The fallback to the byte itself only keeps the index in range for a one-byte character at
    // the end. The four lead bytes tested below have a length of 3 or 4, so their second byte is
    // known to exist here.
    auto second = static_cast<unsigned char>(text[i + 1 < text.size() ? i + 1 : i]);
    if ((byte == 0xe0 && second < 0xa0) || (byte == 0xed && second > 0x9f) ||
        (byte == 0xf0 && second < 0x90) || (byte == 0xf4 && second > 0x8f))
      return false;  // overlong, a surrogate, or beyond U+10FFFF
    i += length;
  }
  return true;
}

// The characters that no domain may hold, beyond C0 controls and DEL.
bool IsForbiddenInDomain(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7f ||
         std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos;
}

// One part of an IPv4 address: decimal, octal after a leading 0, hex
// after 0x. Values beyond 32 bits are kept as "too large".
std::optional<std::uint64_t> ParseIpv4Number(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  int radix = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    text.remove_prefix(2);
  } else if (text.size() >= 2 && text[0] == '0') {
    radix = 8;
    text.remove_prefix(1);
  }
  // The cap lies above every limit that ParseIpv4 compares with, so a capped value is still
  // refused there. It is also low enough that multiplying by 16 and adding a digit cannot overflow
  // 64 bits, however long the text is.
  constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 40;
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = HexValue(c);
    // Refuses "08", where 8 is no octal digit. A bare "0x" has no digits left to loop over and
    // counts as 0.
    if (digit < 0 || digit >= radix)
      return std::nullopt;
    value = std::min(kTooLarge,
                     value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit));
  }
  return value;
}

// The result has at least one part, even for empty text, so callers may use back() unchecked. A
// dot at the end gives an empty last part. The parts are views into the caller's text.
std::vector<std::string_view> SplitOnDots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos)
      return parts;
    text.remove_prefix(dot + 1);
  }
}

// A host whose last label is a number is an IPv4 address or nothing:
// "example.123" is no name.
bool EndsInANumber(std::string_view host) {
  std::vector<std::string_view> parts = SplitOnDots(host);
  // One dot at the end is allowed and ignored: "1.2.3.4." still ends in the number 4.
  if (parts.back().empty()) {
    if (parts.size() == 1)
      return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  bool digits = !last.empty();
  for (char c : last)
    digits = digits && IsAsciiDigit(c);
  return digits || ParseIpv4Number(last).has_value();
}

std::optional<std::string> ParseIpv4(std::string_view host) {
  std::vector<std::string_view> parts = SplitOnDots(host);
  if (parts.back().empty() && parts.size() > 1)
    parts.pop_back();
  if (parts.size() > 4)
    return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    std::optional<std::uint64_t> number = ParseIpv4Number(part);
    if (!number)
      return std::nullopt;
    numbers.push_back(*number);
  }
  std::uint64_t address = numbers.back();
  // The last number fills all the bytes that the numbers before it leave over. With two numbers,
  // as in "127.1", it may use 8 * (5 - 2) = 24 bits; with four, only 8.
  if (address >= (std::uint64_t{1} << (8 * (5 - numbers.size()))))
    return std::nullopt;
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255)
      return std::nullopt;
    // The numbers before the last take one byte each from the top: in "127.1", 127 is shifted by
    // 24 and added to 1, which gives 127.0.0.1.
    address += numbers[i] << (8 * (3 - i));
  }
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    text += std::to_string((address >> shift) & 0xff);
    if (shift != 0)
      text += '.';
  }
  return text;
}

using Ipv6Pieces = std::array<std::uint16_t, 8>;

// The dotted IPv4 address at the end of an IPv6 one ("::ffff:1.2.3.4").
bool ParseEmbeddedIpv4(std::string_view text, std::size_t& at, Ipv6Pieces& pieces,
                       std::size_t& piece) {
  // The address fills two pieces, so at most six may come before it.
  if (piece > 6)
    return false;
  int numbersSeen = 0;
  while (at < text.size()) {
    if (numbersSeen > 0) {
      if (text[at] != '.' || numbersSeen >= 4)
        return false;
      ++at;
    }
    if (at == text.size() || !IsAsciiDigit(text[at]))
      return false;
    int value = -1;
    while (at < text.size() && IsAsciiDigit(text[at])) {
      int digit = text[at] - '0';
      if (value == 0)
        return false;  // a leading zero
      value = value < 0 ? digit : value * 10 + digit;
      if (value > 255)
        return false;
      ++at;
    }
    pieces[piece] = static_cast<std::uint16_t>(pieces[piece] * 0x100 + value);
    ++numbersSeen;
    if (numbersSeen == 2 || numbersSeen == 4)
      ++piece;
  }
  return numbersSeen == 4;
}

// Fills the pieces from the left and notes in `compress` the index just after the "::"; the pieces
// behind it are moved to the end once their number is known.
std::optional<Ipv6Pieces> ParseIpv6(std::string_view text) {
  Ipv6Pieces pieces{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t at = 0;
  if (at < text.size() && text[at] == ':') {
    if (text.substr(at, 2) != "::")
      return std::nullopt;
    at += 2;
    compress = ++piece;
  }
  while (at < text.size()) {
    // This check also keeps the writes to `pieces` in bounds, since each further piece passes
    // through here.
    if (piece == 8)
      return std::nullopt;
    if (text[at] == ':') {
      if (compress)
        return std::nullopt;
      ++at;
      // Stepping over one piece leaves it zero, so "::" stands for at least one zero piece. A
      // second "::" is refused above, as the lengths of the two would be ambiguous.
      compress = ++piece;
      continue;
    }
    int value = 0;
    std::size_t length = 0;
    while (length < 4 && at < text.size() && HexValue(text[at]) >= 0) {
      value = value * 16 + HexValue(text[at]);
      ++at;
      ++length;
    }
    if (at < text.size() && text[at] == '.') {
      if (length == 0)
        return std::nullopt;
      // The digits before the dot were read as hex. Going back lets them be read again as decimal;
      // that call consumes the text to its end, hence the break after it.
      at -= length;
      if (!ParseEmbeddedIpv4(text, at, pieces, piece))
        return std::nullopt;
      break;
    }
    if (at < text.size() && text[at] == ':') {
      ++at;
      // A single ':' at the end is refused, while in "1::" a second one follows and the loop takes
      // it as the compression.
      if (at == text.size())
        return std::nullopt;
    } else if (at < text.size()) {
      return std::nullopt;
    }
    pieces[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // Moves the pieces after the "::" to the end, last one first, and swaps zeros into their
    // place. For "::1", compress is 1 and piece is 2, so the one swap exchanges pieces[1] and
    // pieces[7].
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(pieces[piece], pieces[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return pieces;
}

// Lower-case hex pieces, the first longest run of two or more zero pieces
// written "::".
std::string SerializedIpv6(const Ipv6Pieces& pieces) {
  std::size_t runStart = 8;
  // Starting at 1 with a strict comparison below means that a single zero piece is never shortened
  // and that the first of two equal runs wins. A runStart of 8 means no run.
  std::size_t runLength = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t end = i;
    while (end < 8 && pieces[end] == 0)
      ++end;
    if (end - i > runLength) {
      runStart = i;
      runLength = end - i;
    }
    i = end == i ? i + 1 : end;
  }
  constexpr char kHex[] = "0123456789abcdef";
  std::string text = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == runStart) {
      // After an earlier piece its ':' is already written, so one more completes the "::"; at the
      // start both are needed. 1:0:0:0:0:0:0:2 becomes "1:" + ":" + "2".
      text += i == 0 ? "::" : ":";
      i += runLength - 1;
      continue;
    }
    std::string digits;
    for (std::uint16_t value = pieces[i]; value != 0 || digits.empty(); value >>= 4)
      digits.insert(digits.begin(), kHex[value & 0xf]);
    text += digits;
    if (i != 7)
      text += ':';
  }
  text += ']';
  return text;
}

std::optional<std::string> ParseHost(std::string_view input) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']'))
      return std::nullopt;
    std::optional<Ipv6Pieces> pieces = ParseIpv6(input.substr(1, input.size() - 2));
    if (!pieces)
      return std::nullopt;
    return SerializedIpv6(*pieces);
  }
  // Decoding has to come before the checks and the lower-casing: "%2F" is then refused as '/', and
  // "%41" becomes "a".
  std::string domain = PercentDecoded(input);
  if (!IsValidUtf8(domain))
    return std::nullopt;
  domain = LoweredAscii(domain);
  if (domain.empty())
    return std::nullopt;
  for (char c : domain) {
    if (IsForbiddenInDomain(c))
      return std::nullopt;
  }
  if (EndsInANumber(domain))
    return ParseIpv4(domain);
  return domain;
}

bool IsSingleDot(std::string_view segment) {
  return segment == "." || EqualFoldingAscii(segment, "%2e");
}

bool IsDoubleDot(std::string_view segment) {
  return segment == ".." || EqualFoldingAscii(segment, ".%2e") ||
         EqualFoldingAscii(segment, "%2e.") || EqualFoldingAscii(segment, "%2e%2e");
}

// The path from `text` (after the authority) into `url`, then the query
// and the fragment.
void ParsePathQueryFragment(std::string_view text, HttpUrl& url) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '/' || text[at] == '\\'))
    ++at;
  std::string segment;
  for (;; ++at) {
    char c = at < text.size() ? text[at] : '\0';
    // The end is told by the position, not by `c`, so a NUL byte within the text is encoded like
    // other control characters.
    bool end = at == text.size() || c == '?' || c == '#';
    bool slash = !end && (c == '/' || c == '\\');
    if (!end && !slash) {
      AppendEncoded(segment, std::string_view(&c, 1), kPathSet);
      continue;
    }
    if (IsDoubleDot(segment)) {
      // A ".." at the root has nothing to remove and is dropped.
      if (!url.path.empty())
        url.path.pop_back();
      // A dot segment at the end leaves an empty last segment, which keeps the final slash:
      // "/a/b/.." becomes "/a/". Since every way to the end adds a segment, the path has at least
      // one.
      if (!slash)
        url.path.emplace_back();
    } else if (IsSingleDot(segment)) {
      if (!slash)
        url.path.emplace_back();
    } else {
      url.path.push_back(segment);
    }
    segment.clear();
    if (end)
      break;
  }
  std::string_view rest = text.substr(at);
  std::size_t hash = rest.find('#');
  // A '?' after the '#' belongs to the fragment, so only one at the very start opens a query. For
  // "?q#f" the hash is at 2 and the query has 2 - 1 = 1 byte. A lone '?' gives an empty query,
  // which is not the same as none.
  if (rest.starts_with('?'))
    url.query =
        Encoded(rest.substr(1, hash == std::string_view::npos ? hash : hash - 1), kSpecialQuerySet);
  if (hash != std::string_view::npos)
    url.fragment = Encoded(rest.substr(hash + 1), kFragmentSet);
}

}  // namespace

std::optional<HttpUrl> ParseHttpUrl(std::string_view input) {
  // The views below point into this copy, so it has to live until the end of the function.
  const std::string text = Cleaned(input);
  std::string_view rest = text;
  std::size_t schemeEnd = 0;
  while (schemeEnd < rest.size() &&
         (IsAsciiAlpha(rest[schemeEnd]) ||
          (schemeEnd > 0 && (IsAsciiDigit(rest[schemeEnd]) || rest[schemeEnd] == '+' ||
                             rest[schemeEnd] == '-' || rest[schemeEnd] == '.'))))
    ++schemeEnd;
  if (schemeEnd == 0 || schemeEnd == rest.size() || rest[schemeEnd] != ':')
    return std::nullopt;
  HttpUrl url;
  url.scheme = LoweredAscii(rest.substr(0, schemeEnd));
  if (url.scheme != "http" && url.scheme != "https")
    return std::nullopt;
  rest.remove_prefix(schemeEnd + 1);
  // Any run of slashes and backslashes leads to the authority; a missing
  // one too ("http:example.org").
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\'))
    rest.remove_prefix(1);

  // The authority has to be cut off before '@' and ':' are looked for, since both may also stand
  // in a path or query.
  std::size_t authorityEnd = std::min(rest.find_first_of("/?#\\"), rest.size());
  std::string_view authority = rest.substr(0, authorityEnd);
  // Everything before the last '@' is the user's; the first ':' in it
  // ends the name.
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    // With the last '@' as the border, "u@v@h" has the host "h" and the user name "u%40v".
    std::string_view userinfo = authority.substr(0, at);
    std::size_t colon = userinfo.find(':');
    url.username = Encoded(userinfo.substr(0, colon), kUserinfoSet);
    if (colon != std::string_view::npos)
      url.password = Encoded(userinfo.substr(colon + 1), kUserinfoSet);
    authority.remove_prefix(at + 1);
    if (authority.empty())
      return std::nullopt;
  }

  // The colons inside an IPv6 address are skipped: in "[::1]:8080" only the one after the bracket
  // starts the port.
  std::size_t portStart = std::string_view::npos;
  bool inBrackets = false;
  for (std::size_t i = 0; i < authority.size(); ++i) {
    if (authority[i] == '[')
      inBrackets = true;
    else if (authority[i] == ']')
      inBrackets = false;
    else if (authority[i] == ':' && !inBrackets) {
      portStart = i;
      break;
    }
  }
  std::string_view hostText = authority.substr(0, portStart);
  if (hostText.empty())
    return std::nullopt;
  std::optional<std::string> host = ParseHost(hostText);
  if (!host)
    return std::nullopt;
  url.host = std::move(*host);
  if (portStart != std::string_view::npos) {
    std::string_view port = authority.substr(portStart + 1);
    std::int64_t value = 0;
    for (char c : port) {
      if (!IsAsciiDigit(c))
        return std::nullopt;
      // The cap keeps a long run of digits from overflowing and is still above 65535, so it is
      // refused below. Leading zeros do no harm: "0080" is 80.
      value = std::min<std::int64_t>(value * 10 + (c - '0'), 1 << 20);
    }
    if (value > 65535)
      return std::nullopt;
    int defaultPort = url.scheme == "https" ? 443 : 80;
    // A colon with no digits after it counts as no port. Port 443 is left out for https but kept
    // for http.
    if (!port.empty() && value != defaultPort)
      url.port = static_cast<int>(value);
  }
  ParsePathQueryFragment(rest.substr(authorityEnd), url);
  return url;
}

// Nothing is encoded here, as the parts already are. Each segment brings its own slash, so a path
// of one empty segment is written "/". An empty query or fragment that is present still writes its
// '?' or '#'.
std::string HttpUrl::Serialized() const {
  std::string text = scheme;
  text += "://";
  if (!username.empty() || !password.empty()) {
    text += username;
    if (!password.empty())
      text.append(":").append(password);
    text += '@';
  }
  text += host;
  if (port)
    text.append(":").append(std::to_string(*port));
  for (const std::string& segment : path)
    text.append("/").append(segment);
  if (query)
    text.append("?").append(*query);
  if (fragment)
    text.append("#").append(*fragment);
  return text;
}

// Looks only at the beginning and does not parse the rest: "http:" is true here, though
// ParseHttpUrl refuses it for want of a host.
bool IsHttpLink(std::string_view url) {
  if (url.starts_with("//"))
    return true;
  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos)
    return false;
  std::string scheme = LoweredAscii(url.substr(0, colon));
  return scheme == "http" || scheme == "https";
}

}  // namespace zarvinek::web
