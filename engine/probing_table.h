// The table behind the engine's two indexes (the document list's, the
// directory cache's): open addressing with linear probing, its size a power
// of two, kept at most three quarters full so that a probe soon meets a
// free slot. (At most half full, the directory cache of a site of a million
// pages took 96 MiB of slots, and 144 MiB while it grew, for no time saved.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zarvinek {

/// The slots are the caller's. `Slot` is a small copyable record whose
/// default value is a free slot, with `bool IsFree() const` and
/// `std::uint64_t Hash() const` (used when the table grows). Not
/// thread-safe.
template <typename Slot>
class ProbingTable {
 public:
  /// `firstSize`, a power of two, is the size of the table once something
  /// goes into it.
  explicit ProbingTable(std::size_t firstSize) : firstSize_(firstSize) {}

  /// The first slot from the home slot of `hash` on that is free or that
  /// `matches` accepts; null while the table is empty. A free slot is where
  /// a new entry of `hash` goes (after MakeRoomForOneMore).
  template <typename Matches>
  Slot* Probe(std::uint64_t hash, Matches&& matches) {
    return const_cast<Slot*>(std::as_const(*this).Probe(hash, std::forward<Matches>(matches)));
  }
  template <typename Matches>
  const Slot* Probe(std::uint64_t hash, Matches&& matches) const {
    if (slots_.empty())
      return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.IsFree() || matches(slot))
        return &slot;
    }
  }

  /// Grows the table, where needed, so that one more slot may be filled.
  /// Slots found before may move.
  void MakeRoomForOneMore() {
    if ((used_ + 1) * 4 > slots_.size() * 3)
      Grow();
  }
  /// Counts a free slot that Probe returned, now filled.
  void CountFilled() { ++used_; }

  void Clear() {
    slots_.clear();
    used_ = 0;
  }

 private:
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? firstSize_ : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.IsFree())
        continue;
      std::size_t i = slot.Hash() & mask;
      while (!slots_[i].IsFree())
        i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::size_t firstSize_;
};

}  // namespace zarvinek
