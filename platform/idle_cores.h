// How much of the machine is free for this process: the cores it may run
// on (its affinity mask) and how much of their time went idle, as the
// kernel counts each core's time (/proc/stat).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zarvinek {

/// The idle time of the cores in this process's affinity mask between one
/// sample and the next. Reads the kernel's counts once per sample.
class IdleCores {
 public:
  /// Takes the first sample.
  IdleCores();

  /// The cores of the mask that were idle since the last sample (or the
  /// first), summed as fractions of each core's time: 2.5 means two and a
  /// half cores' worth of time went unused. Takes a new sample. Nothing
  /// when the kernel's counts cannot be read or show no time gone by.
  std::optional<double> SinceLastSample();

  /// The cores that the process may run on (at least 1).
  unsigned cores() const { return cores_; }

  /// The cores of the mask that are free at the last sample beside the
  /// calling thread's own, as the threads that the kernel then found ready
  /// to run tell it: the others are taken to be spread over all the cores
  /// of the system. Nothing when the kernel's counts cannot be read. A
  /// moment's view, for a decision that cannot wait for time to pass.
  std::optional<double> FreeAtLastSample() const;

  /// That estimate from its parts: `mask` cores of `online`, and `running`
  /// threads ready to run, the caller among them.
  static double FreeCores(unsigned mask, unsigned online, unsigned running);

  /// What one line of /proc/stat ("cpu3 4705 356 584 3699 23 23 0 0 0 0")
  /// counts for core `index` (3 there): its idle time (idle and waiting for
  /// the disk) and all its time, in the kernel's ticks. Nothing for the
  /// line of all cores together ("cpu ...") and for any other line.
  struct CoreTimes {
    unsigned index = 0;
    std::uint64_t idle = 0;
    std::uint64_t total = 0;
  };
  static std::optional<CoreTimes> ParseLine(std::string_view line);

  /// The idle cores between two samples of the same cores (`before` and
  /// `after` by core, in the same order), or nothing when no time passed.
  static std::optional<double> IdleBetween(const std::vector<CoreTimes>& before,
                                           const std::vector<CoreTimes>& after);

 private:
  bool Sample(std::vector<CoreTimes>& times);

  std::vector<bool> inMask_;  // by core index; empty: every core counts
  unsigned cores_ = 1;
  std::vector<CoreTimes> last_;
  bool lastValid_ = false;
  unsigned online_ = 0;   // cores of the system, in the last sample
  unsigned running_ = 0;  // threads ready to run, in the last sample (0: not told)
};

}  // namespace zarvinek
