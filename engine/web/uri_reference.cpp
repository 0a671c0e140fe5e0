#include "engine/web/uri_reference.h"

#include <algorithm>

namespace zarvinek::web {
namespace {

bool IsSchemeStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsSchemeByte(char c) {
  return IsSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool IsScheme(std::string_view text) {
  if (text.empty() || !IsSchemeStart(text[0]))
    return false;
  for (char c : text) {
    if (!IsSchemeByte(c))
      return false;
  }
  return true;
}

// Removes the last segment of `output` and the '/' before it, if any.
void RemoveLastSegment(std::string& output) {
  std::size_t slash = output.rfind('/');
  output.resize(slash == std::string::npos ? 0 : slash);
}

// RFC 3986 section 5.2.3.
std::string MergePaths(const UriParts& base, std::string_view referencePath) {
  if (base.hasAuthority && base.path.empty()) {
    std::string merged(1, '/');
    merged += referencePath;
    return merged;
  }
  std::size_t slash = base.path.rfind('/');
  std::string merged(slash == std::string_view::npos ? std::string_view()
                                                     : base.path.substr(0, slash + 1));
  merged += referencePath;
  return merged;
}

}  // namespace

UriParts SplitUriReference(std::string_view reference) {
  // ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
  UriParts parts;
  std::string_view rest = reference;
  // Only a scheme by its bytes is one: in "a b:c" or "1:x" the colon
  // belongs to the path, as a browser reads it.
  std::size_t colon = rest.find_first_of(":/?#");
  if (colon != std::string_view::npos && rest[colon] == ':' && IsScheme(rest.substr(0, colon))) {
    parts.hasScheme = true;
    parts.scheme = rest.substr(0, colon);
    rest.remove_prefix(colon + 1);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    std::size_t end = std::min(rest.find_first_of("/?#"), rest.size());
    parts.hasAuthority = true;
    parts.authority = rest.substr(0, end);
    rest.remove_prefix(end);
  }
  std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    parts.hasFragment = true;
    parts.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  std::size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    parts.hasQuery = true;
    parts.query = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  parts.path = rest;
  return parts;
}

std::string RemoveDotSegments(std::string_view input) {
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../")) {
      input.remove_prefix(3);
      RemoveLastSegment(output);
    } else if (input == "/..") {
      input = "/";
      RemoveLastSegment(output);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      std::size_t end = input.find('/', 1);
      if (end == std::string_view::npos)
        end = input.size();
      output += input.substr(0, end);
      input.remove_prefix(end);
    }
  }
  return output;
}

std::string ResolveUriReference(std::string_view baseText, std::string_view referenceText) {
  const UriParts base = SplitUriReference(baseText);
  const UriParts reference = SplitUriReference(referenceText);
  std::string_view scheme;
  bool hasScheme = false, hasAuthority = false, hasQuery = false;
  std::string_view authority, query;
  std::string path;
  if (reference.hasScheme) {
    hasScheme = true;
    scheme = reference.scheme;
    hasAuthority = reference.hasAuthority;
    authority = reference.authority;
    path = RemoveDotSegments(reference.path);
    hasQuery = reference.hasQuery;
    query = reference.query;
  } else {
    hasScheme = base.hasScheme;
    scheme = base.scheme;
    if (reference.hasAuthority) {
      hasAuthority = true;
      authority = reference.authority;
      path = RemoveDotSegments(reference.path);
      hasQuery = reference.hasQuery;
      query = reference.query;
    } else {
      hasAuthority = base.hasAuthority;
      authority = base.authority;
      if (reference.path.empty()) {
        path = std::string(base.path);
        hasQuery = reference.hasQuery || base.hasQuery;
        query = reference.hasQuery ? reference.query : base.query;
      } else {
        if (reference.path.front() == '/')
          path = RemoveDotSegments(reference.path);
        else
          path = RemoveDotSegments(MergePaths(base, reference.path));
        hasQuery = reference.hasQuery;
        query = reference.query;
      }
    }
  }

  std::string result;
  if (hasScheme) {
    result += scheme;
    result += ':';
  }
  if (hasAuthority) {
    result += "//";
    result += authority;
  }
  result += path;
  if (hasQuery) {
    result += '?';
    result += query;
  }
  if (reference.hasFragment) {
    result += '#';
    result += reference.fragment;
  }
  return result;
}

}  // namespace zarvinek::web
