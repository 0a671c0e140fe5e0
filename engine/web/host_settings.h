// Settings of the external check for some hosts only: the tables
// [hosts."github.com"] of zarvinek.toml, for the sites that limit how
// often they may be asked or answer robots with statuses of their own.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/web/status_set.h"

#include "engine/message_text.h"

namespace zarvinek::web {

/// What a host table sets; what it leaves unset comes from the run's
/// options.
struct HostSettings {
  std::optional<int> maxPerHost;
  std::optional<StatusSet> accepted;
  /// Request headers ("Name: value") for these hosts alone, besides those
  /// that the run sends them. They may hold secrets: nothing writes them.
  std::vector<std::string> headers;
};

/// The settings of the hosts that `pattern` matches. A pattern is a host
/// name ("github.com", matching that name only), or "*." before one
/// ("*.github.io", matching every name below it but not the name itself),
/// or an IP address (an IPv6 address in brackets); the name is compared
/// without regard to the case of a-z, whatever the scheme and the port.
struct HostRule {
  std::string pattern;  // in lower case
  HostSettings settings;
};

/// Whether `pattern` is a pattern as HostRule describes it; false with
/// `error` set otherwise. `lowered` gets it in lower case.
bool IsHostPattern(std::string_view pattern, std::string& lowered, MessageText& error);

/// The rule of `host` (its name in lower case, an IPv6 address in
/// brackets): the one whose pattern is the name itself, or else the "*."
/// pattern of the longest name that `host` lies below; null when no rule
/// matches. The order of the rules does not matter.
const HostRule* RuleOfHost(std::span<const HostRule> rules, std::string_view host);

}  // namespace zarvinek::web
