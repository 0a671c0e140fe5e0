// Worker threads that read and scan the documents of a check run ahead of
// its walk, and answer the file-system questions of their links, so that
// the walk only gives the verdicts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check_options.h"
#include "engine/document_read_ahead.h"
#include "engine/html_scanner.h"
#include "engine/link_check.h"
#include "engine/open_answers.h"
#include "engine/read_ahead_queue.h"
#include "platform/file_system.h"

namespace zarvinek {

/// Reads, scans and resolves documents on up to `workers` threads (fewer
/// under a limit on the address space: ThreadsThatFit) ahead of the walk
/// of one run. A thread is started only when there is a task for it that
/// no idle worker takes, so that a small site starts few or none. The walk asks for each document
/// with `Take` as it comes to it; what the workers learnt is only a head start: the walk alone
/// gives verdicts, counts, orders the list and reports, exactly as it would without them, so
/// whatever a worker did that the walk never asks for is dropped unseen.
///
/// A worker that has scanned a document goes on to the documents its
/// followed links lead to (the walk is depth first, so the first of them is
/// usually the next document it needs), within the depth limit, and to
/// those the walk names with `Request`. Documents scanned ahead are held
/// up to a memory budget (32 MiB for those the workers found, 96 MiB with
/// those the walk named); beyond it the workers scan only the documents
/// found below the one the walk is at.
///
/// Nothing a worker learnt counts unless it still holds when the walk
/// comes to it: a document is taken only while its file has the version
/// (`FileSystem::VersionOf`) that the worker read, and a worker's open test
/// only while its target has the version it had when tested; otherwise the
/// walk reads or tests for itself, when it comes there, as a run without
/// workers does. Each worker asks the directory query through a cache of
/// its own, once per path, as the walk does through its own.
///
/// `Take`, `Request` and `Opens` are for the walk's thread only; the walk
/// asks `Opens` through `LookAheadFileSystem`.
/// `files` must answer from any thread, and it and `options` must outlive
/// the object; the destructor stops and joins the workers.
class LookAhead final : public DocumentReadAhead {
 public:
  LookAhead(FileSystem& files, const CheckOptions& options, unsigned workers);
  ~LookAhead();
  LookAhead(const LookAhead&) = delete;
  LookAhead& operator=(const LookAhead&) = delete;

  /// Asks for the documents `paths` (with their depths) to be scanned
  /// before any the workers found themselves.
  void Request(const std::vector<std::pair<std::string_view, Depth>>& paths) override;

  /// The scan of the document at `path`, waiting for it when a worker is
  /// at it; null when no worker has it (then no worker starts it either),
  /// when it could not be opened or was too large to hold: the walk then
  /// reads the document itself.
  std::unique_ptr<PreparedDocument> Take(std::string_view path) override;

  /// The open test of `path` as the walk makes it now: a worker's answer
  /// when the target is as the worker found it, otherwise asked of the
  /// file system.
  bool Opens(std::string_view path);

  /// The workers that the run may start: those started and those it
  /// starts once there is work for them.
  std::size_t workers() const override { return queue_.workers(); }

 private:
  // What the scans that wait for the walk may hold before the workers scan
  // only the documents that the walk requested, and what those may hold
  // besides: so memory stays bounded, whatever the size of the site.
  // Default mode's documents ahead are compact (links and targets only):
  // those found below the walk's document are always read, since the walk
  // takes them next. Workers are woken as soon as there is room, but those
  // held back by the budget go on after a document taken only once half
  // of it is free, not at every document taken: woken at every document
  // taken, or only below half of the budget at every wake-up, they made a
  // generated site of 100,000 pages slower with four jobs.
  static constexpr ReadAheadBudget kBudget = {32u << 20, 64u << 20, false, 4, 2};
  using Queue = ReadAheadQueue<PreparedDocument, kBudget>;

  class Worker;
  void Work();

  FileSystem& files_;
  const CheckOptions& options_;
  OpenAnswers opens_;
  Queue queue_;  // last: its workers use everything above
};

}  // namespace zarvinek
