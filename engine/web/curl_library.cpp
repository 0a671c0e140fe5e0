#include "engine/web/curl_library.h"

#include <dlfcn.h>

#include <mutex>
#include <utility>

namespace zarvinek::web {

const char kCurlSoname[] = ZARVINEK_CURL_SONAME;
const char kCurlPackage[] = ZARVINEK_CURL_PACKAGE;

namespace {

// Takes the function `name` of `library` into `function`, a pointer of the
// type curl's header declares for it; false with `error` set when the
// library has none of that name.
template <typename Function>
bool Take(void* library, const char* name, Function& function, std::string& error) {
  void* found = ::dlsym(library, name);
  if (found == nullptr) {
    const char* detail = ::dlerror();
    error = detail != nullptr ? detail : std::string(name) + " not found";
    return false;
  }
  // POSIX guarantees that a function's address from dlsym converts back
  // to a pointer to that function.
  function = reinterpret_cast<Function>(found);
  return true;
}

}  // namespace

std::unique_ptr<CurlLibrary> LoadCurlLibrary(const char* soname, std::string& error) {
  // Never closed: libcurl and the TLS libraries it starts are not made to
  // be unloaded, and a second load of the same soname only counts up.
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* detail = ::dlerror();
    error = detail != nullptr ? detail : std::string(soname) + ": cannot be loaded";
    return nullptr;
  }
  auto curl = std::make_unique<CurlLibrary>();
  bool whole = Take(library, "curl_global_init", curl->global_init, error) &&
               Take(library, "curl_easy_strerror", curl->easy_strerror, error) &&
               Take(library, "curl_url", curl->url, error) &&
               Take(library, "curl_url_cleanup", curl->url_cleanup, error) &&
               Take(library, "curl_url_set", curl->url_set, error) &&
               Take(library, "curl_url_get", curl->url_get, error) &&
               Take(library, "curl_free", curl->free, error) &&
               Take(library, "curl_easy_init", curl->easy_init, error) &&
               Take(library, "curl_easy_cleanup", curl->easy_cleanup, error) &&
               Take(library, "curl_easy_setopt", curl->easy_setopt, error) &&
               Take(library, "curl_easy_getinfo", curl->easy_getinfo, error) &&
               Take(library, "curl_multi_init", curl->multi_init, error) &&
               Take(library, "curl_multi_cleanup", curl->multi_cleanup, error) &&
               Take(library, "curl_multi_setopt", curl->multi_setopt, error) &&
               Take(library, "curl_multi_add_handle", curl->multi_add_handle, error) &&
               Take(library, "curl_multi_remove_handle", curl->multi_remove_handle, error) &&
               Take(library, "curl_multi_poll", curl->multi_poll, error) &&
               Take(library, "curl_multi_perform", curl->multi_perform, error) &&
               Take(library, "curl_multi_info_read", curl->multi_info_read, error) &&
               Take(library, "curl_slist_append", curl->slist_append, error) &&
               Take(library, "curl_slist_free_all", curl->slist_free_all, error);
  if (!whole)
    return nullptr;
  return curl;
}

const CurlLibrary* TheCurlLibrary(std::string& error) {
  static std::once_flag once;
  static const CurlLibrary* loaded = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    std::string detail;
    std::unique_ptr<CurlLibrary> curl = LoadCurlLibrary(kCurlSoname, detail);
    if (curl == nullptr) {
      failure = "libcurl could not be loaded (" + detail + "); it comes with the package " +
                std::string(kCurlPackage);
      return;
    }
    CURLcode started = curl->global_init(CURL_GLOBAL_DEFAULT);
    if (started != CURLE_OK) {
      failure = "libcurl could not be started: " + std::string(curl->easy_strerror(started));
      return;
    }
    loaded = curl.release();  // kept until the process ends, as the library is
  });
  if (loaded == nullptr)
    error = failure;
  return loaded;
}

}  // namespace zarvinek::web
