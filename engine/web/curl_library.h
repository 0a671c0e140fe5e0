// libcurl, loaded when a run first checks an external link rather than
// when the program starts. Linked in, libcurl and the thirty libraries it
// needs (TLS, Kerberos, LDAP, SSH, ...) cost every start of zarvinek-check
// about four milliseconds of the dynamic loader, and only --external
// uses them.
//
// The library is opened by the soname this program was built against
// (kCurlSoname), with the loader's usual search of the system's library
// directories; nothing from outside the program chooses another name or
// a path. curl's header stays the source of every type and signature: a
// function is taken with dlsym into a pointer of the type that the header
// declares for it.
//
// Only external_checker.cpp and its tests include this header.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace zarvinek::web {

/// The soname of the libcurl that the build found ("libcurl.so.4").
extern const char kCurlSoname[];

/// The Debian package that holds that library, for the message of a
/// system where it is missing.
extern const char kCurlPackage[];

/// The functions of libcurl that the external checker calls, each of the
/// type curl's header gives it. Loaded together: a library that lacks one
/// of them is not loaded at all.
struct CurlLibrary {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_url) url;
  decltype(&curl_url_cleanup) url_cleanup;
  decltype(&curl_url_set) url_set;
  decltype(&curl_url_get) url_get;
  decltype(&curl_free) free;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_multi_setopt) multi_setopt;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

/// Opens the library `soname` (RTLD_NOW | RTLD_LOCAL) and takes its
/// functions. Null with `error` set (the loader's own message, which
/// names the file) when it cannot be opened or lacks a function. The
/// library stays loaded until the process ends, whatever becomes of the
/// table: libcurl is not made to be unloaded once it has started.
std::unique_ptr<CurlLibrary> LoadCurlLibrary(const char* soname, std::string& error);

/// The libcurl of kCurlSoname, loaded and started (curl_global_init) at
/// the first call; every later call gives the same answer. Null with
/// `error` set, naming the library and its package, when it cannot be
/// loaded or started. Thread-safe; the table lives until the process ends.
const CurlLibrary* TheCurlLibrary(std::string& error);

}  // namespace zarvinek::web
