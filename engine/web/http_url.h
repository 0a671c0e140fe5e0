// An http or https URL read as a browser reads the address of a link (the
// WHATWG URL standard's basic URL parser, for these two special schemes and
// without a base): so that what is checked over the network is the URL a
// browser would go to, not what another parser makes of the same text.
//
// A browser reads '\' as '/', so "http://a\@b/" goes to host a, never to b;
// it percent-encodes what a URL cannot hold ("/my file.pdf" asks for
// "/my%20file.pdf"); it drops tabs and line breaks anywhere and C0 controls
// and spaces at the ends; it lower-cases the scheme and the host, reads
// "0x7f.1" as 127.0.0.1, leaves out the scheme's own port and folds "." and
// ".." (also written "%2e") out of the path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvinek::web {

/// The parts of a parsed URL, each already percent-encoded as the URL
/// holds it.
struct HttpUrl {
  std::string scheme;  // "http" or "https"
  std::string username;
  std::string password;
  /// A lower-case domain, a dotted IPv4 address, or an IPv6 address in
  /// brackets. A domain with bytes beyond ASCII keeps them as UTF-8 (only
  /// its ASCII letters lower-cased): its conversion to an A-label is left to
  /// the HTTP library that asks it.
  std::string host;
  /// The port, absent when none was given or it is the scheme's own.
  std::optional<int> port;
  std::vector<std::string> path;  // the segments; at least one
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  /// The URL as text: scheme "://" [username [":" password] "@"] host
  /// [":" port] "/" path ["?" query] ["#" fragment].
  std::string Serialized() const;
};

/// Parses `input` as an absolute http or https URL (any case of the scheme).
/// Absent for text that a browser would not go to: another scheme or none,
/// no host, a host with a character that a host cannot hold, an IPv4 or
/// IPv6 address that is not one, a port that is not a number up to 65535, a
/// user name without a host after its '@'.
std::optional<HttpUrl> ParseHttpUrl(std::string_view input);

/// Whether an external link is one that the external check asks of a
/// server: a network path ('//host/...'), or the scheme http or https.
bool IsHttpLink(std::string_view url);

}  // namespace zarvinek::web
