// One check run: the options read from the host, the walk over the document
// list, and the statistics at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/check_host.h"
#include "engine/check_options.h"
#include "engine/document_list.h"
#include "platform/file_system.h"

namespace zarvinek {

/// Checks every document of `list` that is to be scanned, and every
/// document that the run adds behind it, reading the options from `host`
/// (boxes 100 to 111 and the depth text) at the start. Every document and
/// link target is looked up and read through `files`.
///
/// With an empty list the run only informs the host that there is nothing
/// to check, or, when `directoryFilePath` is not empty, asks whether to
/// check that file instead, and on Yes checks it as the only starting
/// document. `directoryFileName` is the name that links to a directory
/// lead to. The walk takes the list from its head; the documents found in
/// a document are visited right after it (depth first), except that those
/// found in the first document go behind everything the user added.
///
/// The list is left holding every document of the run; the caller empties
/// it. Returns the run's counters (all 0 when nothing was checked). The
/// statistics, when box 105 asks for them, go to `host.ShowStatistics`.
///
/// With `jobs` above 1 (or kJobsAsTheRunFinds, once the run starts them),
/// and a file system that answers from any thread,
/// `jobs - 1` worker threads read and scan documents ahead of the walk
/// (`LookAhead`); the walk, on the calling thread, still gives every
/// verdict, result line, count and host call, in the same order and with
/// the same content as with 1. Once the list holds more than 150,000
/// entries the workers stop and the walk goes on alone.
CheckTally RunCheck(DocumentList& list, CheckHost& host, FileSystem& files,
                    std::string_view directoryFilePath, std::string_view directoryFileName,
                    unsigned jobs = 1);

/// TEST-ONLY: the number of list entries beyond which the workers stop.
void SetMostEntriesWithWorkersForTesting(std::size_t entries);

/// The number at the start of `text`, as the depth field is read: leading
/// white space (space, \t \n \v \f \r) skipped, one optional sign, decimal
/// digits up to the first other character, accumulated in 32 bits without
/// any overflow check, and the low 16 bits returned as a signed number. So
/// a text without digits there gives 0, "32768" gives -32768 and "65535"
/// gives -1 (no depth limit).
std::int16_t TextToInt(std::string_view text);

}  // namespace zarvinek
