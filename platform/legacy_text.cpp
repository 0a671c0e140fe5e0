#include "platform/legacy_text.h"

#include <iconv.h>

#include <cerrno>
#include <utility>

namespace zarvinek {
namespace {

// The converter of glibc's iconv for each encoding, where the two names
// differ or where the web reads a label as a larger encoding than the one
// of its name (the gbk of browsers decodes all of GB18030, their shift_jis
// is Windows' code page 932, their euc-kr its code page 949, their big5
// has the Hong Kong additions).
const char* IconvName(std::string_view encoding) {
  static constexpr std::pair<std::string_view, const char*> kNames[] = {
      {"ibm866", "IBM866"},
      {"iso-8859-2", "ISO-8859-2"},
      {"iso-8859-3", "ISO-8859-3"},
      {"iso-8859-4", "ISO-8859-4"},
      {"iso-8859-5", "ISO-8859-5"},
      {"iso-8859-6", "ISO-8859-6"},
      {"iso-8859-7", "ISO-8859-7"},
      {"iso-8859-8", "ISO-8859-8"},
      {"iso-8859-8-i", "ISO-8859-8"},
      {"iso-8859-10", "ISO-8859-10"},
      {"iso-8859-13", "ISO-8859-13"},
      {"iso-8859-14", "ISO-8859-14"},
      {"iso-8859-15", "ISO-8859-15"},
      {"iso-8859-16", "ISO-8859-16"},
      {"koi8-r", "KOI8-R"},
      {"koi8-u", "KOI8-U"},
      {"macintosh", "MACINTOSH"},
      {"windows-874", "CP874"},
      {"windows-1250", "CP1250"},
      {"windows-1251", "CP1251"},
      {"windows-1253", "CP1253"},
      {"windows-1254", "CP1254"},
      {"windows-1255", "CP1255"},
      {"windows-1256", "CP1256"},
      {"windows-1257", "CP1257"},
      {"windows-1258", "CP1258"},
      {"x-mac-cyrillic", "MAC-CYRILLIC"},
      {"gbk", "GB18030"},
      {"gb18030", "GB18030"},
      {"big5", "BIG5-HKSCS"},
      {"euc-jp", "EUC-JP"},
      {"iso-2022-jp", "ISO-2022-JP"},
      {"shift_jis", "CP932"},
      {"euc-kr", "CP949"},
  };
  for (const auto& [name, iconvName] : kNames) {
    if (name == encoding)
      return iconvName;
  }
  return nullptr;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

bool AppendDecodedLegacyText(std::string_view encoding, std::string_view bytes, std::string& out) {
  const char* iconvName = IconvName(encoding);
  if (iconvName == nullptr)
    return false;
  iconv_t converter = iconv_open("UTF-8", iconvName);
  if (converter == iconv_t(-1))
    return false;
  const std::size_t start = out.size();
  // Three bytes of UTF-8 for each byte read is the most that any of these
  // encodings takes; the buffer grows if ever that is not enough.
  std::size_t written = start;
  out.resize(start + 3 * bytes.size() + 16);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  for (;;) {
    char* to = out.data() + written;
    std::size_t toLeft = out.size() - written;
    const std::size_t result = iconv(converter, inLeft > 0 ? &in : nullptr, &inLeft, &to, &toLeft);
    written = std::size_t(to - out.data());
    if (result != std::size_t(-1))
      break;  // all read
    if (errno == E2BIG) {
      out.resize(out.size() + out.size() / 2 + 64);
      continue;
    }
    // A byte that does not decode (EILSEQ), or a sequence that the end of
    // the text cuts off (EINVAL): U+FFFD, and on after its first byte.
    if (out.size() - written < kReplacement.size())
      out.resize(out.size() + 64);
    out.replace(written, kReplacement.size(), kReplacement);
    written += kReplacement.size();
    ++in;
    --inLeft;
  }
  // Returns a stateful converter (ISO-2022-JP) to its initial shift state.
  for (;;) {
    char* to = out.data() + written;
    std::size_t toLeft = out.size() - written;
    const std::size_t result = iconv(converter, nullptr, nullptr, &to, &toLeft);
    written = std::size_t(to - out.data());
    if (result != std::size_t(-1) || errno != E2BIG)
      break;
    out.resize(out.size() + 64);
  }
  iconv_close(converter);
  out.resize(written);
  return true;
}

}  // namespace zarvinek
