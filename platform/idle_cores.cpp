/*
 * Estimates spare processor capacity in two ways from one reading of /proc/stat. The constructor
 * fixes the set of cores and takes a baseline; SinceLastSample reads again, compares each core's
 * ticks with the baseline and then replaces it. FreeAtLastSample reads nothing: it works from the
 * core and thread counts that the latest reading left behind. Sampling changes this shared state
 * without a lock, so threads sharing an object must take turns.
 */
#include "platform/idle_cores.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <thread>

namespace zarvinek {

IdleCores::IdleCores() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0) {
    cores_ = unsigned(CPU_COUNT(&mask));
    inMask_.resize(CPU_SETSIZE);
    for (unsigned core = 0; core < CPU_SETSIZE; ++core)
      inMask_[core] = CPU_ISSET(core, &mask);
  } else {
    // Any core: every core's line counts.
    cores_ = std::max(1u, std::thread::hardware_concurrency());
  }
  // Comes after the mask is set, since Sample filters the cores by it.
  lastValid_ = Sample(last_);
}

std::optional<double> IdleCores::SinceLastSample() {
  std::vector<CoreTimes> now;
  if (!Sample(now)) {
    // The old baseline is dropped, so the next successful call only sets a new one and returns
    // nothing.
    lastValid_ = false;
    return std::nullopt;
  }
  std::optional<double> idle;
  if (lastValid_)
    idle = IdleBetween(last_, now);
  last_ = std::move(now);
  lastValid_ = true;
  return idle;
}

std::optional<IdleCores::CoreTimes> IdleCores::ParseLine(std::string_view line) {
  constexpr std::string_view kCpu = "cpu";
  if (!line.starts_with(kCpu))
    return std::nullopt;
  const char* at = line.data() + kCpu.size();
  const char* const end = line.data() + line.size();
  CoreTimes times;
  auto [afterIndex, indexError] = std::from_chars(at, end, times.index);
  if (indexError != std::errc())
    return std::nullopt;  // "cpu " is all cores together
  at = afterIndex;
  // user nice system idle iowait irq softirq steal; guest time is counted
  // in user time already.
  std::uint64_t fields[8] = {};
  int count = 0;
  for (; count < 8; ++count) {
    while (at < end && *at == ' ')
      ++at;
    auto [next, error] = std::from_chars(at, end, fields[count]);
    if (error != std::errc())
      break;
    at = next;
  }
  // The fourth field is the idle time, so a shorter line is useless; later fields that are absent
  // count as 0.
  if (count < 4)
    return std::nullopt;
  // For "cpu3 4705 356 584 3699 23 23 0 0", idle is 3699 + 23 = 3722 and total 9390.
  times.idle = fields[3] + fields[4];
  for (int i = 0; i < count; ++i)
    times.total += fields[i];
  return times;
}

std::optional<double> IdleCores::IdleBetween(const std::vector<CoreTimes>& before,
                                             const std::vector<CoreTimes>& after) {
  double idle = 0;
  bool timePassed = false;
  for (const CoreTimes& now : after) {
    for (const CoreTimes& then : before) {
      if (then.index != now.index)
        continue;
      // A core taken offline and back may start its counts again.
      if (now.total <= then.total || now.idle < then.idle)
        break;
      timePassed = true;
      const double total = double(now.total - then.total);
      // Capped at one core, as idle ticks can outgrow the total when another field has fallen.
      idle += std::min(1.0, double(now.idle - then.idle) / total);
      break;
    }
  }
  if (!timePassed)
    return std::nullopt;
  return idle;
}

std::optional<double> IdleCores::FreeAtLastSample() const {
  if (!lastValid_ || running_ == 0 || online_ == 0)
    return std::nullopt;
  return FreeCores(cores_, online_, running_);
}

double IdleCores::FreeCores(unsigned mask, unsigned online, unsigned running) {
  const double others = running > 0 ? double(running - 1) : 0.0;
  // With mask 4, online 8 and running 5, the 4 other threads put 4 * 4 / 8 = 2 on the mask,
  // leaving 4 - 1 - 2 = 1 free. The larger divisor keeps the share at most 1.
  const double busyInMask = others * double(mask) / double(std::max(online, mask));
  return std::max(0.0, double(mask) - 1.0 - busyInMask);
}

bool IdleCores::Sample(std::vector<CoreTimes>& times) {
  times.clear();
  online_ = running_ = 0;
  constexpr std::string_view kRunning = "procs_running ";
  std::FILE* stat = std::fopen("/proc/stat", "re");
  if (stat == nullptr)
    return false;
  char line[512];
  while (std::fgets(line, sizeof line, stat) != nullptr) {
    const std::size_t length = std::strlen(line);
    const bool whole = length > 0 && line[length - 1] == '\n';
    const std::string_view text(line, length);
    if (std::optional<CoreTimes> core = ParseLine(text)) {
      // Counted before the mask is applied, because FreeCores needs the whole system's cores.
      ++online_;
      if (inMask_.empty() || (core->index < inMask_.size() && inMask_[core->index]))
        times.push_back(*core);
    } else if (text.starts_with(kRunning)) {
      // A number that does not parse leaves running_ at 0, which FreeAtLastSample takes as
      // unknown.
      std::from_chars(text.data() + kRunning.size(), text.data() + text.size(), running_);
    }
    // The rest of a line longer than the buffer is no line of a core.
    while (!whole && std::fgets(line, sizeof line, stat) != nullptr &&
           line[std::strlen(line) - 1] != '\n') {
    }
  }
  std::fclose(stat);
  return !times.empty();
}

}  // namespace zarvinek
