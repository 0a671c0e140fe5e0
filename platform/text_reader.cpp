#include "platform/text_reader.h"

#include <cstring>

namespace zarvinek {
namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kEndOfText = 26;

}  // namespace

bool TextReader::Open(FileSystem& files, std::string_view path) {
  Close();
  file_ = files.OpenForReading(path);
  if (file_ == nullptr)
    return false;
  // Not zeroed: only what a read put in it is handed out, and the pages of
  // a small file's one read are all that its first run needs to touch.
  if (buffer_ == nullptr)
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize);
  ended_ = false;
  return true;
}

void TextReader::Close() {
  file_.reset();
  ended_ = true;
  pos_ = end_ = nullptr;
}

std::size_t TextReader::ReadRaw() {
  const std::ptrdiff_t got = file_->Read({buffer_.get(), kBufferSize});
  // A read error ends the text as the end of the file does.
  return got > 0 ? std::size_t(got) : 0;
}

std::span<const std::uint8_t> TextReader::NextChunk() {
  if (pos_ != end_) {  // bytes left over from NextByte
    std::span<const std::uint8_t> rest(pos_, end_);
    pos_ = end_;
    return rest;
  }
  while (file_ != nullptr && !ended_) {
    std::size_t size = ReadRaw();
    if (size == 0) {
      ended_ = true;
      break;
    }
    std::uint8_t* data = buffer_.get();
    if (auto* stop = static_cast<std::uint8_t*>(std::memchr(data, kEndOfText, size))) {
      size = static_cast<std::size_t>(stop - data);
      ended_ = true;
    }
    // Drop every carriage return, moving the bytes between them up.
    std::uint8_t* out = static_cast<std::uint8_t*>(std::memchr(data, kCarriageReturn, size));
    if (out != nullptr) {
      const std::uint8_t* in = out + 1;
      const std::uint8_t* last = data + size;
      while (in < last) {
        auto* next = static_cast<const std::uint8_t*>(
            std::memchr(in, kCarriageReturn, static_cast<std::size_t>(last - in)));
        const std::uint8_t* stretchEnd = next != nullptr ? next : last;
        std::size_t length = static_cast<std::size_t>(stretchEnd - in);
        std::memmove(out, in, length);
        out += length;
        in = stretchEnd + 1;
      }
      size = static_cast<std::size_t>(out - data);
    }
    if (size > 0) {
      pos_ = end_ = data + size;
      return {data, size};
    }
  }
  return {};
}

bool TextReader::FillFromChunk() {
  std::span<const std::uint8_t> chunk = NextChunk();
  if (chunk.empty())
    return false;
  pos_ = chunk.data();
  end_ = chunk.data() + chunk.size();
  return true;
}

}  // namespace zarvinek
