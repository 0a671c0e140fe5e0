#include "engine/open_answers.h"

#include "engine/read_ahead_queue.h"

namespace zarvinek {

OpenAnswers::OpenAnswers(FileSystem& files, OpenAnswerTrust trust)
    : files_(files), trust_(trust), shards_(std::make_unique<Shard[]>(kShards)) {}

bool OpenAnswers::TestFirst(std::string_view path) {
  if (path.empty())
    return false;
  const std::uint64_t key = ReadAheadKeyOf(path);
  Shard& shard = ShardOf(key);
  {
    std::lock_guard<std::mutex> lock(shard.mutex);
    // Asked before, under this path or another of the same key.
    if (!shard.answers.try_emplace(key).second)
      return false;
  }
  // The version before and after: a target that changed in between gives
  // no answer to trust.
  Answered answer;
  answer.version = files_.VersionOf(path);
  bool opens = false;
  if (trust_ == OpenAnswerTrust::kAnyTarget ||
      (answer.version && answer.version->IsRegularFile())) {
    opens = files_.CanOpenForReading(path);
    if (files_.VersionOf(path) == answer.version)
      answer.opens = opens ? 1 : 0;
  }
  std::lock_guard<std::mutex> lock(shard.mutex);
  shard.answers.find(key)->second = answer;
  return opens;
}

std::optional<bool> OpenAnswers::Answer(std::string_view path) {
  Answered answer;
  {
    const std::uint64_t key = ReadAheadKeyOf(path);
    Shard& shard = ShardOf(key);
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto found = shard.answers.find(key);
    if (found == shard.answers.end())
      return std::nullopt;
    answer = found->second;
  }
  if (answer.opens < 0 || files_.VersionOf(path) != answer.version)
    return std::nullopt;
  return answer.opens == 1;
}

OpenAnswers::Shard& OpenAnswers::ShardOf(std::uint64_t key) {
  // The high bits: the maps inside the shards use the low ones.
  return shards_[(key >> 56) % kShards];
}

}  // namespace zarvinek
