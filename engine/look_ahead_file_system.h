// The file system of a default-mode run with workers: the open tests that
// the workers made reach the walk through it, so that the verdicts are
// given without knowing of workers.
#pragma once

#include <string_view>

#include "engine/look_ahead.h"
#include "platform/file_system.h"

namespace zarvinek {

/// Passes every question on to `files`, but the open test, which it asks
/// of the run's `LookAhead` while it has one (`Use`): a worker's answer
/// where the target is as the worker found it. It stands below the walk's
/// directory cache, which asks it the open tests that the cache cannot
/// answer from the kinds it holds. One per run; for the walk's thread
/// only; `files` and the look-ahead must outlive their use.
class LookAheadFileSystem final : public ForwardingFileSystem {
 public:
  explicit LookAheadFileSystem(FileSystem& files) : ForwardingFileSystem(files) {}

  /// The workers whose answers count from now on; null: none (the walk
  /// asks `files` alone).
  void Use(LookAhead* lookAhead) { lookAhead_ = lookAhead; }

  bool CanOpenForReading(std::string_view path) override {
    return lookAhead_ != nullptr ? lookAhead_->Opens(path) : files_.CanOpenForReading(path);
  }
  bool CanOpenKnownRegularFile(std::string_view path) override {
    return lookAhead_ != nullptr ? lookAhead_->Opens(path) : files_.CanOpenKnownRegularFile(path);
  }

 private:
  LookAhead* lookAhead_ = nullptr;
};

}  // namespace zarvinek
