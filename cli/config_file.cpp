#include "cli/config_file.h"

#include <algorithm>
#include <set>
#include <vector>

#include <toml++/toml.h>

namespace zarvinek {
namespace {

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
      return "a text";
    case toml::node_type::integer:
      return "a whole number";
    case toml::node_type::floating_point:
      return "a number with a fraction";
    case toml::node_type::boolean:
      return "true or false";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::table:
      return "a table";
    default:
      return "a date or time";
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
    error = source + ": key '" + std::string(entry.key) + "' takes " + std::string(wanted) +
            ", not " + std::string(TypeName(*entry.value));
    return false;
  };
  auto apply = [&](const std::string& argument) {
    std::string refused;
    if (ApplyOption(key.name, argument, source, commandLine, refused))
      return true;
    error = source + ": key '" + std::string(entry.key) + "': " + refused;
    return false;
  };
  if (key.argument.empty()) {
    const toml::value<bool>* flag = entry.value->as_boolean();
    if (flag == nullptr)
      return refuse("true or false");
    if (flag->get())
      return apply({});
    // Turned off: nothing to apply, but --print-config says where.
    commandLine.settings.push_back({std::string(key.name), "false", source});
    return true;
  }
  std::string wanted = "a text or a whole number (" + std::string(key.argument) + ")";
  if (const toml::array* array = entry.value->as_array()) {
    if (!key.repeatable)
      return refuse(wanted);
    for (const toml::node& element : *array) {
      std::string argument;
      if (!ArgumentOf(element, argument)) {
        error = source + ": key '" + std::string(entry.key) + "' takes an array of texts, not of " +
                std::string(TypeName(element));
        return false;
      }
      if (!apply(argument))
        return false;
    }
    return true;
  }
  std::string argument;
  if (!ArgumentOf(*entry.value, argument))
    return refuse(key.repeatable ? wanted + " or an array of them" : wanted);
  return apply(argument);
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
      error = "--config and --no-config contradict each other";
      return false;
    }
    return true;
  }
  std::string path = commandLine.configPath.value_or(std::string(kConfigFileName));
  if (!commandLine.configPath && files.KindOfEntry(path) == FileKind::kMissing)
    return true;
  std::string text;
  if (!files.ReadWholeFile(path, text)) {
    error = "cannot read the configuration file '" + path + "'";
    if (files.KindOf(path) == FileKind::kMissing)
      error += ": it does not exist";
    else if (files.IsDirectory(path))
      error += ": it is a directory";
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
    const OptionKey* key = FindKey(entry.key);
    if (key == nullptr) {
      error = source + ": unknown key '" + std::string(entry.key) + "'";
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
      if (key.argument.empty())
        text.append(key.name).append(" = false  # default\n");
      else
        text.append("# ").append(key.name).append(" is not set\n");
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
  return text;
}

}  // namespace zarvinek
