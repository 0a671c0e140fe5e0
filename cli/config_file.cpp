#include "cli/config_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <chrono>
#include <string>
#include <utility>

#include <toml++/toml.h>

#include "cli/language.h"
#include "engine/web/host_settings.h"
#include "platform/system_resources.h"

namespace zarvinek {
namespace {

// A configuration file holds a few dozen lines. The TOML parser descends
// into every level of a dotted key, a table's name, an array or an inline
// table on the stack (50,000 levels overflow it), so a file must be small
// and nest little before it is parsed.
constexpr std::size_t kLargestFile = std::size_t{1} << 20;
constexpr std::string_view kLargestFileText = "1 MiB";
constexpr std::int64_t kDeepestNesting = 64;

// Reads the file into `text`, but never more than `most` + 1 bytes, so that
// a larger file is told apart without being read whole.
bool ReadAtMost(FileSystem& files, const std::string& path, std::size_t most, std::string& text) {
  std::unique_ptr<ReadableFile> file = files.OpenForReading(path);
  if (file == nullptr)
    return false;
  text.clear();
  std::vector<std::uint8_t> buffer(64 * 1024);
  while (text.size() <= most) {
    std::ptrdiff_t got = file->Read(buffer);
    if (got < 0)
      return false;
    if (got == 0)
      break;
    text.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(got));
  }
  return true;
}

// The line where keys and values nest deeper than `deepest`, or 0 where they
// nowhere do. Counted generously and without parsing: each part of a dotted
// key or of a table's name is a level (a number's point counts too), and so
// is each bracket or brace still open; a new key (after a line end or a
// comma) starts again at the level of the array or table that holds it.
// Strings and comments are passed over.
std::int64_t LineNestedTooDeep(std::string_view text, std::int64_t deepest) {
  std::int64_t line = 1;
  std::int64_t depth = 0;
  std::vector<std::int64_t> outer;  // the depth before each bracket still open
  auto base = [&] { return outer.empty() ? 0 : outer.back() + 1; };
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"' || c == '\'') {
      // To the closing quote: a multi-line string ("""...""" or
      // '''...''') goes over line ends, any other ends at the line's end
      // at the latest; in a basic string a backslash escapes the next byte.
      std::string_view quote =
          text.substr(i, 3) == std::string(3, c) ? text.substr(i, 3) : text.substr(i, 1);
      i += quote.size();
      while (i < text.size() && text.compare(i, quote.size(), quote) != 0) {
        if (text[i] == '\n') {
          if (quote.size() == 1)
            break;
          ++line;
        } else if (c == '"' && text[i] == '\\' && i + 1 < text.size()) {
          ++i;
          if (text[i] == '\n')
            ++line;
        }
        ++i;
      }
      if (i < text.size() && text[i] != '\n')
        i += quote.size();
      continue;
    }
    switch (c) {
      case '#':
        while (i + 1 < text.size() && text[i + 1] != '\n')
          ++i;
        break;
      case '\n':
        ++line;
        depth = base();
        break;
      case ',':
        depth = base();
        break;
      case '.':
        ++depth;
        break;
      case '[':
      case '{':
        outer.push_back(depth);
        ++depth;
        break;
      case ']':
      case '}':
        if (!outer.empty()) {
          depth = outer.back();
          outer.pop_back();
        }
        break;
      default:
        break;
    }
    if (depth > deepest)
      return line;
    ++i;
  }
  return 0;
}

struct Entry {
  std::string_view key;
  const toml::node* value;
  std::int64_t line;
};

std::string Where(const std::string& path, std::int64_t line) {
  return path + ":" + std::to_string(line);
}

const OptionKey* FindKey(std::string_view name) {
  for (const OptionKey& key : ConfigurableOptions()) {
    if (key.name == name)
      return &key;
  }
  return nullptr;
}

std::string_view TypeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return Translated("a text");
    case toml::node_type::integer:
      return Translated("a whole number");
    case toml::node_type::floating_point:
      return Translated("a number with a fraction");
    case toml::node_type::boolean:
      return Translated("true or false");
    case toml::node_type::array:
      return Translated("an array");
    case toml::node_type::table:
      return Translated("a table");
    default:
      return Translated("a date or time");
  }
}

// The argument that a text or a whole number stands for.
bool ArgumentOf(const toml::node& node, std::string& argument) {
  if (const toml::value<std::string>* text = node.as_string()) {
    argument = text->get();
    return true;
  }
  if (const toml::value<std::int64_t>* number = node.as_integer()) {
    argument = std::to_string(number->get());
    return true;
  }
  return false;
}

bool ApplyEntry(const Entry& entry, const OptionKey& key, const std::string& source,
                CommandLine& commandLine, std::string& error) {
  auto refuse = [&](std::string_view wanted) {
    error = TranslatedText("%s: key '%s' takes %s, not %s",
                           {source, entry.key, wanted, TypeName(*entry.value)});
    return false;
  };
  auto apply = [&](const std::string& argument) {
    std::string refused;
    if (ApplyOption(key.name, argument, source, commandLine, refused))
      return true;
    error = TranslatedText("%s: key '%s': %s", {source, entry.key, refused});
    return false;
  };
  if (key.argument.empty()) {
    const toml::value<bool>* flag = entry.value->as_boolean();
    if (flag == nullptr)
      return refuse(Translated("true or false"));
    if (flag->get())
      return apply({});
    // Turned off: nothing to apply, but --print-config says where.
    commandLine.settings.push_back({std::string(key.name), "false", source});
    return true;
  }
  std::string wanted = TranslatedText("a text or a whole number (%s)", {key.argument});
  if (const toml::array* array = entry.value->as_array()) {
    if (!key.repeatable)
      return refuse(wanted);
    for (const toml::node& element : *array) {
      std::string argument;
      if (!ArgumentOf(element, argument)) {
        error = TranslatedText("%s: key '%s' takes an array of texts, not of %s",
                               {source, entry.key, TypeName(element)});
        return false;
      }
      if (!apply(argument))
        return false;
    }
    return true;
  }
  std::string argument;
  if (!ArgumentOf(*entry.value, argument))
    return refuse(key.repeatable ? TranslatedText("%s or an array of them", {wanted}) : wanted);
  return apply(argument);
}

// The key of the settings for some hosts: [hosts."github.com"].
constexpr std::string_view kHostsKey = "hosts";

// The headers of a host table: a text or an array of texts, each read as
// --header reads it, and only from a file that --config names.
bool ApplyHostHeaders(const toml::node& value, const std::string& source, bool fromAFoundFile,
                      web::HostSettings& settings, std::string& error) {
  if (fromAFoundFile) {
    error = TranslatedText(
        "%s: key 'header' gives a header that the run sends to servers, which a %s found in the "
        "working directory may not set: name the file with --config",
        {source, kConfigFileName});
    return false;
  }
  std::vector<const toml::node*> values;
  if (const toml::array* array = value.as_array()) {
    for (const toml::node& element : *array)
      values.push_back(&element);
  } else {
    values.push_back(&value);
  }
  for (const toml::node* header : values) {
    if (header->as_string() == nullptr) {
      error = TranslatedText(
          "%s: key 'header' takes a text or an array of texts ('NAME: VALUE'), not %s",
          {source, TypeName(*header)});
      return false;
    }
    CommandLine scratch;
    std::string refused;
    if (!ApplyOption("header", header->as_string()->get(), source, scratch, refused)) {
      error = TranslatedText("%s: key '%s': %s", {source, "header", refused});
      return false;
    }
    settings.headers.push_back(scratch.external.check.headers.back());
  }
  return true;
}

// One setting of a host table, read as the option of the same name reads
// it (the same limits, the same messages).
bool ApplyHostSetting(std::string_view key, const toml::node& value, const std::string& source,
                      bool fromAFoundFile, web::HostSettings& settings, std::string& error) {
  auto refuse = [&](std::string_view wanted) {
    error = TranslatedText("%s: key '%s' takes %s, not %s", {source, key, wanted, TypeName(value)});
    return false;
  };
  // Through a command line of its own: the option's checks, not a copy.
  CommandLine scratch;
  std::string argument;
  if (key == "max-per-host") {
    if (value.as_integer() == nullptr)
      return refuse(Translated("a whole number (N)"));
  } else if (key == "accept") {
    if (value.as_string() == nullptr)
      return refuse(Translated("a text (STATUSES)"));
  } else if (key == "header") {
    return ApplyHostHeaders(value, source, fromAFoundFile, settings, error);
  } else {
    error = TranslatedText(
        "%s: unknown key '%s' in a host table: it may hold max-per-host, accept and header",
        {source, key});
    return false;
  }
  ArgumentOf(value, argument);
  std::string refused;
  if (!ApplyOption(key, argument, source, scratch, refused)) {
    error = TranslatedText("%s: key '%s': %s", {source, key, refused});
    return false;
  }
  if (key == "max-per-host")
    settings.maxPerHost = scratch.external.check.maxPerHost;
  else
    settings.accepted = scratch.external.check.accepted;
  return true;
}

// The table of host tables: each key a host pattern, each value a table
// of max-per-host and accept. The rules are added in the order of the file.
bool ApplyHostTables(const Entry& entry, const std::string& path, CommandLine& commandLine,
                     std::string& error) {
  const toml::table* hosts = entry.value->as_table();
  if (hosts == nullptr) {
    error = TranslatedText(
        "%s: key 'hosts' takes tables of settings for some hosts ([hosts.\"github.com\"]), not %s",
        {Where(path, entry.line), TypeName(*entry.value)});
    return false;
  }
  // In the order of the file: the parser's table is in the order of its keys.
  std::vector<std::pair<const toml::key*, const toml::node*>> tables;
  for (auto&& [pattern, settings] : *hosts)
    tables.emplace_back(&pattern, &settings);
  std::stable_sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) {
    return a.first->source().begin.line < b.first->source().begin.line;
  });
  for (const auto& [key, node] : tables) {
    const toml::key& pattern = *key;
    const toml::node& settings = *node;
    std::string source = Where(path, static_cast<std::int64_t>(pattern.source().begin.line));
    web::HostRule rule;
    MessageText refused;
    if (!web::IsHostPattern(pattern.str(), rule.pattern, refused)) {
      error = source + ": " + TranslatedMessage(refused);
      return false;
    }
    const toml::table* table = settings.as_table();
    if (table == nullptr) {
      error = TranslatedText(
          "%s: the host '%s' takes a table of settings (max-per-host, accept, header), not %s",
          {source, pattern.str(), TypeName(settings)});
      return false;
    }
    for (auto&& [key, value] : *table) {
      std::string where = Where(path, static_cast<std::int64_t>(key.source().begin.line));
      if (!ApplyHostSetting(key.str(), value, where, !commandLine.configPath, rule.settings, error))
        return false;
    }
    std::vector<web::HostRule>& rules = commandLine.external.check.hostRules;
    auto same = std::find_if(rules.begin(), rules.end(),
                             [&](const web::HostRule& r) { return r.pattern == rule.pattern; });
    if (same != rules.end()) {
      error = TranslatedText("%s: the host '%s' has a table already", {source, rule.pattern});
      return false;
    }
    commandLine.hostSources.push_back(source);
    rules.push_back(std::move(rule));
  }
  return true;
}

// A TOML basic string holding `text`.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// A whole number as the file would hold it; anything else as a text.
void AppendValue(std::string& out, std::string_view argument) {
  bool number =
      !argument.empty() && argument.size() <= 18 && argument[0] != '0' &&
      std::all_of(argument.begin(), argument.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (number || argument == "0")
    out += argument;
  else
    AppendQuoted(out, argument);
}

// A number of seconds as the options take it: "20", "0.5".
std::string SecondsText(std::chrono::milliseconds duration) {
  std::string text = std::to_string(duration.count() / 1000);
  if (std::int64_t fraction = duration.count() % 1000; fraction != 0) {
    std::string digits = std::to_string(1000 + fraction).substr(1);
    while (digits.back() == '0')
      digits.pop_back();
    text.append(".").append(digits);
  }
  return text;
}

// A duration as --cache-max-age takes it, in its largest whole unit.
std::string DurationText(std::chrono::seconds duration) {
  std::int64_t seconds = duration.count();
  for (const auto& [unit, length] :
       {std::pair<char, std::int64_t>{'w', 7 * 86400}, {'d', 86400}, {'h', 3600}, {'m', 60}}) {
    if (seconds > 0 && seconds % length == 0)
      return std::to_string(seconds / length) + unit;
  }
  return std::to_string(seconds) + "s";
}

// What a run takes for the option `key` when nothing sets it, as a
// configuration file writes it; empty for an option that is then not given
// at all (a path, a pattern, the depth of a run that follows every link).
std::string DefaultValue(const CommandLine& commandLine, std::string_view key) {
  const web::ExternalCheckOptions& check = commandLine.external.check;
  std::string text;
  if (key == "format" || key == "summary" || key == "color" || key == "group-by" ||
      key == "user-agent") {
    std::string_view word = key == "format"       ? "text"
                            : key == "group-by"   ? "none"
                            : key == "user-agent" ? std::string_view(check.userAgent)
                                                  : "auto";
    AppendQuoted(text, word);
  } else if (key == "jobs") {
    text = std::to_string(DefaultJobs());
  } else if (key == "timeout") {
    text = SecondsText(check.timeout);
  } else if (key == "max-retry-wait") {
    text = SecondsText(check.maxRetryWait);
  } else if (key == "max-connections") {
    text = std::to_string(check.maxConnections);
  } else if (key == "max-per-host") {
    text = std::to_string(check.maxPerHost);
  } else if (key == "cache-max-age") {
    AppendQuoted(text, DurationText(check.cacheMaxAge));
  } else if (key == "index-file") {
    text = "[\"index.html\", \"index.htm\"]";
  } else if (key == "exclude" || key == "exclude-path" || key == "header" ||
             key == "fallback-extension" || key == "remap") {
    text = "[]";
  }
  return text;
}

std::string SourceText(const std::string& source) {
  return source.empty() ? "command line" : source;
}

// A flag that a configuration file turned off (`follow = false`) checks
// no box; an option with an argument may well be given "false".
bool IsFlagTurnedOff(const OptionSetting& setting) {
  if (setting.argument != "false")
    return false;
  for (const OptionKey& key : ConfigurableOptions()) {
    if (key.name == setting.name)
      return key.argument.empty();
  }
  return false;
}

// The setting of another option that checks the one box of the flag `name`
// (--depth checks that of --follow, --show-all those of the four --show-
// options), so that the flag is on whatever its own key says; the last
// one given, or null.
const OptionSetting* ImpliedBy(const CommandLine& commandLine, std::string_view name) {
  std::vector<int> own = BoxesOfOption(name);
  if (own.size() != 1 || commandLine.checkedBoxes.count(own[0]) == 0)
    return nullptr;
  const OptionSetting* implied = nullptr;
  for (const OptionSetting& setting : commandLine.settings) {
    if (setting.name == name || IsFlagTurnedOff(setting))
      continue;
    std::vector<int> boxes = BoxesOfOption(setting.name);
    if (std::find(boxes.begin(), boxes.end(), own[0]) != boxes.end())
      implied = &setting;
  }
  return implied;
}

}  // namespace

bool ApplyConfigFile(CommandLine& commandLine, FileSystem& files, std::string& read,
                     std::string& error) {
  read.clear();
  if (commandLine.noConfig) {
    if (commandLine.configPath) {
      error = Translated("--config and --no-config contradict each other");
      return false;
    }
    return true;
  }
  std::string path = commandLine.configPath.value_or(std::string(kConfigFileName));
  if (!commandLine.configPath && files.KindOfEntry(path) == FileKind::kMissing)
    return true;
  std::string text;
  if (!ReadAtMost(files, path, kLargestFile, text)) {
    if (files.KindOf(path) == FileKind::kMissing)
      error = TranslatedText("cannot read the configuration file '%s': it does not exist", {path});
    else if (files.IsDirectory(path))
      error = TranslatedText("cannot read the configuration file '%s': it is a directory", {path});
    else
      error = TranslatedText("cannot read the configuration file '%s'", {path});
    return false;
  }
  if (text.size() > kLargestFile) {
    error =
        TranslatedText("%s: the file is larger than %s, the most that a configuration file may be",
                       {path, kLargestFileText});
    return false;
  }
  if (std::int64_t line = LineNestedTooDeep(text, kDeepestNesting); line != 0) {
    error = TranslatedText(
        "%s: keys and values nest more than %d levels deep, the most that a configuration file may "
        "nest them",
        {Where(path, line), std::int64_t{kDeepestNesting}});
    return false;
  }
  toml::table table;
  try {
    table = toml::parse(text, path);
  } catch (const toml::parse_error& failure) {
    error = Where(path, failure.source().begin.line) + ": " + std::string(failure.description());
    return false;
  }
  read = path;

  std::vector<Entry> entries;
  for (auto&& [key, value] : table)
    entries.push_back({key.str(), &value, static_cast<std::int64_t>(key.source().begin.line)});
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.line < b.line; });

  std::set<std::string> given;  // on the command line, which wins
  for (const OptionSetting& setting : commandLine.settings) {
    if (setting.source.empty())
      given.insert(setting.name);
  }
  for (const Entry& entry : entries) {
    std::string source = Where(path, entry.line);
    if (entry.key == kHostsKey) {
      if (!ApplyHostTables(entry, path, commandLine, error))
        return false;
      continue;
    }
    const OptionKey* key = FindKey(entry.key);
    if (key == nullptr) {
      error = TranslatedText("%s: unknown key '%s'", {source, entry.key});
      return false;
    }
    // A file that only happened to lie in the working directory may have
    // been put there by anyone: what it may not choose is an error, also
    // where the command line gives the option, so that it is noticed.
    if (!commandLine.configPath && !key->notFromAFoundFile.empty()) {
      error = TranslatedText(
          "%s: key '%s' %s, which a %s found in the working directory may not set: give --%s on "
          "the command line, or name the file with --config",
          {source, entry.key, Translated(key->notFromAFoundFile.data()), kConfigFileName,
           key->name});
      return false;
    }
    if (given.count(std::string(key->name)) != 0)
      continue;
    if (!ApplyEntry(entry, *key, source, commandLine, error))
      return false;
  }
  return true;
}

std::string ConfigText(const CommandLine& commandLine, const std::string& read) {
  std::string text = read.empty() ? "# No configuration file was read.\n"
                                  : "# The configuration file read: " + read + "\n";
  for (const OptionKey& key : ConfigurableOptions()) {
    std::vector<const OptionSetting*> settings;
    for (const OptionSetting& setting : commandLine.settings) {
      if (setting.name == key.name)
        settings.push_back(&setting);
    }
    if (key.argument.empty() &&
        std::none_of(settings.begin(), settings.end(),
                     [](const OptionSetting* s) { return s->argument != "false"; })) {
      if (const OptionSetting* other = ImpliedBy(commandLine, key.name)) {
        text.append(key.name).append(" = true  # implied by ").append(other->name);
        text.append(", ").append(SourceText(other->source)).append("\n");
        continue;
      }
    }
    if (settings.empty()) {
      std::string value = key.argument.empty() ? "false" : DefaultValue(commandLine, key.name);
      if (key.name == "depth")  // the depth of --follow: every link
        text.append("# depth: none, no limit  # default\n");
      else if (value.empty())
        text.append("# ").append(key.name).append(": none  # default\n");
      else
        text.append(key.name).append(" = ").append(value).append("  # default\n");
      continue;
    }
    text.append(key.name).append(" = ");
    std::vector<std::string> sources;
    auto addSource = [&](const std::string& source) {
      std::string shown = SourceText(source);
      if (std::find(sources.begin(), sources.end(), shown) == sources.end())
        sources.push_back(std::move(shown));
    };
    if (key.argument.empty()) {
      bool on = std::any_of(settings.begin(), settings.end(),
                            [](const OptionSetting* s) { return s->argument != "false"; });
      text += on ? "true" : "false";
      addSource(settings.back()->source);
    } else if (key.repeatable) {
      text += '[';
      for (std::size_t i = 0; i < settings.size(); ++i) {
        if (i > 0)
          text += ", ";
        // A header may carry a token: its value is never shown.
        if (key.name == "header")
          AppendQuoted(text, settings[i]->argument.substr(0, settings[i]->argument.find(':')) +
                                 ": (not shown)");
        else
          AppendValue(text, settings[i]->argument);
        addSource(settings[i]->source);
      }
      text += ']';
    } else {
      AppendValue(text, settings.back()->argument);
      addSource(settings.back()->source);
    }
    text.append("  #");
    for (std::size_t i = 0; i < sources.size(); ++i)
      text.append(i == 0 ? " " : ", ").append(sources[i]);
    text += '\n';
  }
  const std::vector<web::HostRule>& rules = commandLine.external.check.hostRules;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    text.append("[hosts.");
    AppendQuoted(text, rules[i].pattern);
    text.append("]  # ").append(commandLine.hostSources[i]).append("\n");
    if (rules[i].settings.maxPerHost)
      text.append("max-per-host = ").append(std::to_string(*rules[i].settings.maxPerHost));
    if (rules[i].settings.maxPerHost && rules[i].settings.accepted)
      text += '\n';
    if (rules[i].settings.accepted)
      text.append("accept = \"").append(rules[i].settings.accepted->Text()).append("\"");
    if (rules[i].settings.maxPerHost || rules[i].settings.accepted)
      text += '\n';
    if (!rules[i].settings.headers.empty()) {
      // A header may carry a token: its value is never shown.
      text += "header = [";
      for (std::size_t h = 0; h < rules[i].settings.headers.size(); ++h) {
        const std::string& header = rules[i].settings.headers[h];
        text += h == 0 ? "" : ", ";
        AppendQuoted(text, header.substr(0, header.find(':')) + ": (not shown)");
      }
      text += "]\n";
    }
  }
  return text;
}

}  // namespace zarvinek
