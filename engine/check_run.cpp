#include "engine/check_run.h"

#include <algorithm>
#include <optional>

#include "engine/document_scan.h"
#include "engine/link_check.h"
#include "engine/look_ahead.h"
#include "engine/look_ahead_file_system.h"
#include "engine/statistics_text.h"
#include "engine/text_format.h"
#include "engine/worker_start.h"
#include "platform/codepage.h"
#include "platform/free_memory.h"
#include "platform/open_file_limit.h"
#include "platform/system_resources.h"

namespace zarvinek {
namespace {

constexpr auto kNothingToCheck =
    "Nezadali jste žádné soubory ke zkontrolování. Můžete tak učinit kliknutím na tlačítko "
    "'Přidat soubor…'"_cp1250;
constexpr auto kCheckDirectoryFile =
    "Nezadali jste žádné soubory ke zkontrolování, zadali jste však soubor pro odkaz na adresář. "
    "Přejete si zkontrolovat soubor '%s'?"_cp1250;

CheckOptions ReadOptions(CheckHost& host, std::string_view directoryFileName) {
  std::string depthText = host.DepthText();
  CheckOptions options;
  for (const OptionBox& box : kOptionBoxes) {
    if (box.field)
      options.*box.field = host.IsBoxChecked(box.id);
  }
  options.depthLimit = host.IsBoxChecked(kBoxDepthLimit) ? TextToInt(depthText) : kNoDepthLimit;
  options.directoryFileName = directoryFileName;
  options.linkColumns = host.WantsLinkColumns();
  return options;
}

// Returns false when the run is to end at once: there is nothing to check,
// or the host declined the directory file.
bool EnsureSomethingToCheck(RunContext& run, std::string_view directoryFilePath) {
  if (run.list.head != nullptr)
    return true;
  if (directoryFilePath.empty()) {
    run.host.ShowInformation(kNothingToCheck.view());
    return false;
  }
  FormatText(run.text, kCheckDirectoryFile.view(), {directoryFilePath});
  if (!run.host.AskYesNo(run.text))
    return false;
  // Refused only by a negative depth limit other than -1; the walk then
  // finds the list empty.
  AddDocument(run.list, directoryFilePath, run.options.caseSensitive, 0, run.options.depthLimit,
              &run.tally, true);
  return true;
}

// Beyond this many entries in the list the workers' tables of every path
// (documents, open tests, directory queries) cost the walk more in memory
// and cache misses than the workers save it (a generated site of 1,000,000
// pages took 44 s and 1.1 GB with four threads against 37 s and 321 MiB on
// one): the workers stop and the walk goes on alone, as with --jobs 1
// (that site then takes 32 to 37 s and 352 MiB with every core).
std::size_t mostEntriesWithWorkers = 150'000;

// The workers of a run, while it has them: the walk takes documents from
// them and the run's file system their open tests.
struct RunWorkers {
  std::optional<LookAhead> lookAhead;
  LookAheadFileSystem* files = nullptr;

  std::optional<WorkerStart> start;  // with the default jobs

  void Start(RunContext& run, FileSystem& disk, unsigned count) {
    lookAhead.emplace(disk, run.options, count);
    run.readAhead = &*lookAhead;
    files->Use(&*lookAhead);
  }
  void Stop(RunContext& run) {
    run.readAhead = &run.noReadAhead;
    files->Use(nullptr);
    lookAhead.reset();
  }
};

// With the default jobs: starts the workers once the run shows room for
// them, and stops them where they do not pay (WorkerStart). They start
// between two documents, knowing nothing of those walked: what they learn
// is a head start only, so the walk goes on as it would without them.
void StartWorkersWhenWorthIt(RunContext& run, RunWorkers& workers, FileSystem& disk) {
  const DocumentList& list = run.list;
  if (!workers.start || list.current == nullptr)
    return;
  const auto walked = std::size_t(std::max<Count>(run.tally.documentsProcessed, 0));
  if (workers.lookAhead) {
    if (!workers.start->WorkersGoOn(walked))
      workers.Stop(run);
    return;
  }
  if (list.size() > mostEntriesWithWorkers) {
    workers.start.reset();
    return;
  }
  const std::size_t left = list.toBeScannedCount() - std::min(list.toBeScannedCount(), walked);
  if (unsigned count = workers.start->WorkersToStart(walked, left)) {
    // Counting the descriptors left costs a call for each one the limit
    // allows: asked only when workers are to start.
    if (unsigned fit = JobsWithinOpenFileLimit(count + 1) - 1)
      workers.Start(run, disk, fit);
  }
}

void WalkList(RunContext& run, RunWorkers& workers, FileSystem& disk) {
  DocumentList& list = run.list;
  // Only `current` starts at the head: `insertionPoint` stays on the last
  // document added before the run, so the documents found in the first one
  // go behind all the others.
  list.current = list.head;
  while (list.current != nullptr) {
    if (list.current->toBeScanned) {
      ++run.tally.documentsProcessed;
      if (run.options.listProcessedFiles)
        run.host.AddResultLine(list.current->path);
      run.host.OnDocumentStarted(list.current->path, run.tally);
      ScanDocument(run);
    }
    // Read now: the documents just found were linked in behind `current`.
    DocumentEntry* next = list.current->next;
    list.current = list.insertionPoint = next;
    StartWorkersWhenWorthIt(run, workers, disk);
    if (workers.lookAhead && list.size() > mostEntriesWithWorkers) {
      workers.Stop(run);
      workers.start.reset();
      // The workers' heaps hold what they kept; the walk's own
      // allocations would not reuse it.
      ReturnFreeMemoryToSystem();
    }
  }
}

}  // namespace

CheckTally RunCheck(DocumentList& list, CheckHost& host, FileSystem& files,
                    std::string_view directoryFilePath, std::string_view directoryFileName,
                    unsigned jobs) {
  CheckTally tally;
  const CheckOptions options = ReadOptions(host, directoryFileName);
  LookAheadFileSystem runFiles(files);
  RunContext run(list, options, tally, host, runFiles);
  if (!EnsureSomethingToCheck(run, directoryFilePath))
    return tally;
  RunWorkers workers{{}, &runFiles, {}};
  if (files.AnswersFromAnyThread()) {
    if (jobs == kJobsAsTheRunFinds)
      workers.start.emplace(DefaultJobs() - 1);
    else if (jobs > 1)
      workers.Start(run, files, jobs - 1);
  }
  WalkList(run, workers, files);
  workers.Stop(run);
  if (options.showStatistics) {
    ComposeStatistics(run.text, tally, true);
    host.ShowStatistics(run.text);
  }
  return tally;
}

void SetMostEntriesWithWorkersForTesting(std::size_t entries) {
  mostEntriesWithWorkers = entries;
}

std::int16_t TextToInt(std::string_view text) {
  std::size_t i = 0;
  auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && isBlank(text[i]))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  // Unsigned, so that the 32-bit accumulation wraps as it is meant to.
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + std::uint32_t(text[i] - '0');
  }
  if (negative)
    value = 0u - value;
  return static_cast<std::int16_t>(value & 0xFFFFu);
}

}  // namespace zarvinek
