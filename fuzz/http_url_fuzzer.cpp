// Fuzzes how an external URL is read (ParseHttpUrl) and how passwords are
// kept out of what is shown (MaskUrlPasswords). The input is the text.
// Properties checked beyond "no crash":
//   - a URL read once reads again into itself (what is asked is stable);
//   - what is asked holds no space or control byte, beyond ASCII only the
//     bytes of the host, and no backslash before its query;
//   - a URL's password is masked where it stands, and masking a masked
//     text again changes nothing.
#include <optional>
#include <string>
#include <string_view>

#include "engine/web/http_url.h"
#include "engine/web/url_passwords.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarvinek::web;
  const std::string_view text = zarvinek::fuzz::AsText(data, size);

  if (std::optional<HttpUrl> url = ParseHttpUrl(text)) {
    const std::string serialized = url->Serialized();
    std::optional<HttpUrl> again = ParseHttpUrl(serialized);
    FUZZ_CHECK(again.has_value(), serialized);
    FUZZ_CHECK(again->Serialized() == serialized, serialized);
    std::size_t hostStart = url->scheme.size() + 3;
    if (!url->username.empty() || !url->password.empty())
      hostStart +=
          url->username.size() + (url->password.empty() ? 0 : url->password.size() + 1) + 1;
    const std::size_t queryStart = serialized.find_first_of("?#");
    for (std::size_t i = 0; i < serialized.size(); ++i) {
      auto byte = static_cast<unsigned char>(serialized[i]);
      bool inHost = i >= hostStart && i < hostStart + url->host.size();
      FUZZ_CHECK(byte > 0x20 && byte != 0x7f && (byte < 0x80 || inHost), serialized);
      FUZZ_CHECK(byte != '\\' || i > queryStart, serialized);
    }
    std::string masked = WithUrlPasswordsMasked(serialized);
    if (!url->password.empty()) {
      std::string shown = url->scheme + "://" + url->username + ":" + std::string(kMaskedPassword) +
                          "@" + url->host;
      FUZZ_CHECK(masked.starts_with(shown), masked);
    }
  }

  std::string masked = WithUrlPasswordsMasked(text);
  FUZZ_CHECK(WithUrlPasswordsMasked(masked) == masked, masked);
  return 0;
}
