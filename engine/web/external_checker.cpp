#include "engine/web/external_checker.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <queue>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/web/curl_library.h"
#include "engine/web/external_cache.h"
#include "engine/web/private_address.h"
#include "platform/ascii_case.h"

namespace zarvinek::web {
namespace {

using Clock = std::chrono::steady_clock;

// The loop looks at its timers at least this often, whatever libcurl
// waits for.
constexpr long kLongestPollMs = 1000;

// How long the other requests to an https host wait for the first one to
// tell whether the host's connections can carry many requests at once
// (HTTP/2). After that they go on their own connections: a first request
// that hangs does not hold them back for longer.
constexpr std::chrono::milliseconds kLearnSharingWait{1000};

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void ThrowIfOutOfMemory(CURLMcode code) {
  if (code == CURLM_OUT_OF_MEMORY)
    throw std::bad_alloc();
}

// The options of an easy handle, each of the type that libcurl reads it
// as: a long, or a C string that it copies.
void Set(const CurlLibrary& curl, CURL* easy, CURLoption option, long value) {
  curl.easy_setopt(easy, option, value);
}
void Set(const CurlLibrary& curl, CURL* easy, CURLoption option, const std::string& value) {
  if (curl.easy_setopt(easy, option, value.c_str()) == CURLE_OUT_OF_MEMORY)
    throw std::bad_alloc();
}

// The reason phrases of RFC 9110 and its kin, for the statuses a server
// is likely to end with; others are given by number only.
constexpr std::pair<int, std::string_view> kStatusPhrases[] = {
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {511, "Network Authentication Required"},
};

std::string_view StatusPhrase(int status) {
  for (const auto& [code, phrase] : kStatusPhrases) {
    if (code == status)
      return phrase;
  }
  return {};
}

std::string StatusReason(int status) {
  std::string reason = "HTTP " + std::to_string(status);
  std::string_view phrase = StatusPhrase(status);
  if (!phrase.empty()) {
    reason += ' ';
    reason += phrase;
  }
  return reason;
}

// A failure that may well not happen again a moment later.
bool FailsInPassing(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_SSL_CONNECT_ERROR:
      return true;
    default:
      return false;
  }
}

// libcurl gives one code for a redirect it would not follow and for an
// answer it would not read (one without a status line, as HTTP/0.9 sent
// them, or one whose status line it cannot parse); the URL where the
// transfer ended and libcurl's own message tell them apart.
std::string UnsupportedProtocolReason(std::string_view detail, std::string_view finalUrl) {
  std::string scheme = LoweredAscii(finalUrl.substr(0, finalUrl.find(':')));
  if (scheme != "http" && scheme != "https")
    return "redirect to a scheme other than http or https";
  if (detail.find("HTTP/0.9") != std::string_view::npos)
    return "answer without a status line (HTTP/0.9)";
  return "malformed status line";
}

// The cause of a request that got no answer, for the run's reports; the
// text of TransportReason says it in more detail.
Reason TransportCause(CURLcode code, long osErrno, std::string_view reason) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return Reason::kHostNotResolved;
    case CURLE_COULDNT_CONNECT:
      if (osErrno == ECONNREFUSED)
        return Reason::kConnectionRefused;
      if (osErrno == ENETUNREACH || osErrno == EHOSTUNREACH)
        return Reason::kHostUnreachable;
      return Reason::kCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return Reason::kTimedOut;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return osErrno == ECONNRESET ? Reason::kConnectionReset : Reason::kTransferFailed;
    case CURLE_GOT_NOTHING:
      return Reason::kNoAnswer;
    case CURLE_PARTIAL_FILE:
      return Reason::kAnswerCutShort;
    case CURLE_TOO_MANY_REDIRECTS:
      return Reason::kTooManyRedirects;
    case CURLE_PEER_FAILED_VERIFICATION:
      return Reason::kTlsNotVerified;
    case CURLE_SSL_CONNECT_ERROR:
      return Reason::kTlsHandshakeFailed;
    case CURLE_UNSUPPORTED_PROTOCOL:  // a redirect, or an answer that is no HTTP/1 answer
      return reason.starts_with("redirect") ? Reason::kUnsupportedScheme : Reason::kBadAnswer;
    case CURLE_URL_MALFORMAT:
      return Reason::kMalformedUrl;
    case CURLE_WEIRD_SERVER_REPLY:
      return Reason::kBadAnswer;
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return Reason::kHttp2Error;
    default:
      return Reason::kOtherNetworkError;
  }
}

Reason StatusCause(int status) {
  return status == 429 ? Reason::kRateLimited : Reason::kHttpStatus;
}

// The reason for a request that got no answer. Only texts that do not
// change from run to run (no times measured, no addresses of the moment),
// so that two runs over the same failures report them alike.
std::string TransportReason(const CurlLibrary& curl, CURLcode code, long osErrno,
                            const char* detail, std::string_view finalUrl,
                            const ExternalCheckOptions& options) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "host name not resolved";
    case CURLE_COULDNT_CONNECT:
      if (osErrno == ECONNREFUSED)
        return "connection refused";
      if (osErrno == ENETUNREACH || osErrno == EHOSTUNREACH)
        return "host unreachable";
      return "cannot connect";
    case CURLE_OPERATION_TIMEDOUT: {
      auto ms = options.timeout.count();
      return "timed out after " +
             (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
    }
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      if (osErrno == ECONNRESET)
        return "connection reset";
      return code == CURLE_SEND_ERROR ? "sending failed" : "receiving failed";
    case CURLE_GOT_NOTHING:
      return "connection closed without an answer";
    case CURLE_PARTIAL_FILE:
      return "answer cut short";
    case CURLE_TOO_MANY_REDIRECTS:
      return "too many redirects (more than " + std::to_string(options.maxRedirects) + ")";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "TLS certificate not verified: " + std::string(detail);
    case CURLE_SSL_CONNECT_ERROR:
      return "TLS handshake failed: " + std::string(detail);
    case CURLE_UNSUPPORTED_PROTOCOL:
      return UnsupportedProtocolReason(detail, finalUrl);
    case CURLE_URL_MALFORMAT:
      return "malformed URL";
    case CURLE_WEIRD_SERVER_REPLY:
      return "not an HTTP answer";
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return "HTTP/2 error";
    default:
      return curl.easy_strerror(code);
  }
}

// Whether the requests to a host can share a connection.
enum class Sharing {
  kUnknown,  // https, before an answer has told
  kShares,   // HTTP/2: the requests are multiplexed over one connection
  kNone,     // HTTP/1: one request at a time on each connection
};

// "scheme://host:port" of an http or https URL, the unit of the per-host
// limit, and the name of its host (lower case); false with `cause` and
// `reason` set for a URL that cannot be asked.
bool HostOf(const CurlLibrary& curl, const std::string& url, std::string& host,
            std::string& hostName, Reason& cause, std::string& reason) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl.url(), curl.url_cleanup);
  if (!parsed)
    throw std::bad_alloc();
  if (curl.url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
      CURLUE_OK) {
    reason = "malformed URL";
    cause = Reason::kMalformedUrl;
    return false;
  }
  char* scheme = nullptr;
  char* name = nullptr;
  char* port = nullptr;
  bool whole = curl.url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
               curl.url_get(parsed.get(), CURLUPART_HOST, &name, 0) == CURLUE_OK &&
               curl.url_get(parsed.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
  if (whole) {
    std::string schemeText = LoweredAscii(scheme);
    hostName = LoweredAscii(name);
    if (schemeText == "http" || schemeText == "https")
      host = schemeText + "://" + hostName + ":" + port;
    else
      reason = "not an http or https URL";
    cause = Reason::kUnsupportedScheme;
  } else {
    reason = "malformed URL";
    cause = Reason::kMalformedUrl;
  }
  curl.free(scheme);
  curl.free(name);
  curl.free(port);
  return whole && reason.empty();
}

// The scheme and the host name (lower case) of an absolute URL, as
// libcurl reads it; false when it cannot.
bool SchemeAndHostName(const CurlLibrary& curl, const std::string& url, std::string& scheme,
                       std::string& name) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl.url(), curl.url_cleanup);
  if (!parsed)
    throw std::bad_alloc();
  if (curl.url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return false;
  char* schemePart = nullptr;
  char* namePart = nullptr;
  bool whole = curl.url_get(parsed.get(), CURLUPART_SCHEME, &schemePart, 0) == CURLUE_OK &&
               curl.url_get(parsed.get(), CURLUPART_HOST, &namePart, 0) == CURLUE_OK;
  if (whole) {
    scheme = LoweredAscii(schemePart);
    name = LoweredAscii(namePart);
  }
  curl.free(schemePart);
  curl.free(namePart);
  return whole;
}

// One distinct URL of the run.
struct Job {
  std::string url;
  // Where the next request goes: the URL itself, or where the redirects
  // that the checker follows itself (those of a request with headers) have
  // led so far; empty for the URL itself.
  std::string nextUrl;
  int redirectsFollowed = 0;
  // A redirect has left the hosts that the headers are for.
  bool headersLeft = false;
  // The headers of the URL's own host: every later request of a redirect
  // carries them only while its host would get the same.
  const curl_slist* headers = nullptr;
  std::size_t firstRequest = 0;
  bool wantPage = false;
  std::size_t host = 0;
  bool useGet = false;  // HEAD was refused, or the page is wanted
  int retries = 0;      // after failures in passing
  int retryAfterWaits = 0;
  bool finished = false;  // `result` holds its verdict
  ExternalResult result;
};

struct Host {
  std::deque<std::size_t> waiting;  // jobs
  int active = 0;
  // The run's settings, or those of the host's rule.
  int maxPerHost = 0;
  const StatusSet* accepted = nullptr;
  Clock::time_point notBefore{};  // a Retry-After holds back the whole host
  bool listed = false;            // in the ready list
  // Plain http is asked in HTTP/1.1 (HTTP/2 is offered over TLS only), so
  // only an https host has its sharing learnt, from its first answer;
  // until then, or until `learnBy`, it is asked one request at a time.
  Sharing sharing = Sharing::kUnknown;
  Clock::time_point learnBy{};
  Clock::duration retryWaited{};  // how far its Retry-Afters have held it back, in all
};

// A request in flight: its easy handle and what it has read.
struct Transfer {
  Transfer(const CurlLibrary& library, std::size_t j) : curl(library), job(j) {}
  ~Transfer() {
    if (easy != nullptr)
      curl.easy_cleanup(easy);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  const CurlLibrary& curl;
  std::size_t job;
  CURL* easy = nullptr;
  std::string body;
  std::size_t limit = 0;
  bool cut = false;  // the body went beyond the limit; reading stopped there
  std::string contentType;
  // The request carries the headers, and libcurl does not follow its
  // redirects: the checker does, and takes the headers along only while
  // they stay with the hosts they are for.
  bool withHeaders = false;
  // A connection was not opened, since it would have gone to a private
  // address.
  bool privateAddress = false;
  char error[CURL_ERROR_SIZE] = {};
};

// The address of a connection about to be opened is private: libcurl's
// open-socket callback, called after the name is resolved, for each
// address tried, and also for the connections of redirects.
bool IsPrivateSocketAddress(const curl_sockaddr& address) {
  if (address.family == AF_INET && address.addrlen >= sizeof(sockaddr_in)) {
    sockaddr_in ipv4;
    std::memcpy(&ipv4, &address.addr, sizeof ipv4);
    std::uint8_t bytes[4];
    std::memcpy(bytes, &ipv4.sin_addr, sizeof bytes);
    return IsPrivateIpv4(bytes);
  }
  if (address.family == AF_INET6 && address.addrlen >= sizeof(sockaddr_in6)) {
    sockaddr_in6 ipv6;
    std::memcpy(&ipv6, &address.addr, sizeof ipv6);
    std::uint8_t bytes[16];
    std::memcpy(bytes, &ipv6.sin6_addr, sizeof bytes);
    return IsPrivateIpv6(bytes);
  }
  return true;  // no address of the internet: a Unix socket, or what is not known
}

curl_socket_t OpenPublicSocket(void* user, curlsocktype purpose, curl_sockaddr* address) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (purpose == CURLSOCKTYPE_IPCXN && IsPrivateSocketAddress(*address)) {
    transfer.privateAddress = true;
    return CURL_SOCKET_BAD;  // libcurl tries the next address, if any
  }
  return socket(address->family, address->socktype, address->protocol);
}

// Keeps the body up to the limit; at the limit, ends the transfer (libcurl
// then reports a write error, which `cut` tells from a real one).
std::size_t KeepBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t bytes = size * count;
  std::size_t room = transfer.limit - transfer.body.size();
  if (bytes <= room) {
    transfer.body.append(data, bytes);
    return bytes;
  }
  transfer.body.append(data, room);
  transfer.cut = true;
  return CURL_WRITEFUNC_ERROR;
}

class Checker final {
 public:
  Checker(const CurlLibrary& curl, const ExternalCheckOptions& options, ExternalAnswerCache* cache,
          const ExternalProgressCallback& progress, const ExternalPageCallback& pageReader)
      : curl_(curl),
        options_(options),
        cache_(cache),
        progress_(progress),
        pageReader_(pageReader) {
    multi_ = curl_.multi_init();
    if (multi_ == nullptr)
      throw std::bad_alloc();
    curl_.multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, long(options.maxConnections));
    int mostPerHost = options.maxPerHost;
    for (const HostRule& rule : options.hostRules)
      mostPerHost = std::max(mostPerHost, rule.settings.maxPerHost.value_or(0));
    // Each host's own limit is kept by the checker; libcurl's is the highest.
    curl_.multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, long(mostPerHost));
    // Open connections are kept for the next request to the same host.
    curl_.multi_setopt(multi_, CURLMOPT_MAXCONNECTS, long(options.maxConnections));
    curl_.multi_setopt(multi_, CURLMOPT_PIPELINING, long(CURLPIPE_MULTIPLEX));
    for (const std::string& entry : options.resolve)
      Append(resolve_, entry);
  }
  ~Checker() {
    for (auto& [easy, transfer] : inFlight_)
      curl_.multi_remove_handle(multi_, easy);
    inFlight_.clear();
    curl_.multi_cleanup(multi_);
    for (auto& [key, list] : headerLists_)
      curl_.slist_free_all(list);
    curl_.slist_free_all(resolve_);
  }
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  std::vector<ExternalResult> Run(std::span<const ExternalRequest> requests);

 private:
  void Append(curl_slist*& list, const std::string& text) {
    curl_slist* longer = curl_.slist_append(list, text.c_str());
    if (longer == nullptr)
      throw std::bad_alloc();
    list = longer;
  }
  std::size_t AddJob(const ExternalRequest& request, std::size_t index);
  std::size_t HostIndex(const std::string& host, const std::string& name);
  bool FromCache(Job& job, std::int64_t now);
  void EndWith(Job& job, int status, std::string finalUrl, Transfer& transfer, Reason cause,
               std::string reason);
  bool IsFull(const Host& host, Clock::time_point now) const;
  void MakeReady(std::size_t host);
  void StopHere();
  void Fill();
  void Start(std::size_t job);
  void Finish(CURL* easy, CURLcode code);
  bool WaitForRetryAfter(Host& host, std::size_t job, curl_off_t seconds, Clock::time_point now);
  curl_slist* HeadersFor(const std::string& url);
  bool FollowRedirect(Job& job, std::size_t index, int status, const char* location);
  void Succeed(Job& job, int status, std::string finalUrl, Transfer& transfer);
  void Fail(Job& job, int status, std::string finalUrl, Reason cause, std::string reason);
  void LeaveUnchecked(Job& job, std::string finalUrl);
  void RetryAt(std::size_t job, Clock::time_point when);
  void WakeTimers();
  long PollMs() const;
  void Report();

  struct Timer {
    Clock::time_point due;
    bool wholeHost;  // wake the host; otherwise put the job back in its queue
    std::size_t index;
    bool operator>(const Timer& other) const { return due > other.due; }
  };

  const CurlLibrary& curl_;
  const ExternalCheckOptions& options_;
  ExternalAnswerCache* cache_;
  const ExternalProgressCallback& progress_;
  const ExternalPageCallback& pageReader_;
  CURLM* multi_ = nullptr;
  // The headers of each kind of host, made as they are first needed: by the
  // index of the host's rule (-1 for none) and whether `headerHosts` names it.
  std::map<std::pair<long, bool>, curl_slist*> headerLists_;
  curl_slist* resolve_ = nullptr;

  std::vector<Job> jobs_;
  std::unordered_map<std::string, std::size_t> jobByUrl_;
  std::vector<Host> hosts_;
  std::unordered_map<std::string, std::size_t> hostByName_;
  std::deque<std::size_t> ready_;  // hosts with waiting jobs and a free slot
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> inFlight_;

  ExternalProgress figures_;
  ExternalProgress reported_;
};

std::size_t Checker::AddJob(const ExternalRequest& request, std::size_t index) {
  auto [found, added] = jobByUrl_.try_emplace(request.url, jobs_.size());
  if (!added) {
    jobs_[found->second].wantPage |= request.wantPage;
    return found->second;
  }
  Job& job = jobs_.emplace_back();
  job.url = request.url;
  job.firstRequest = index;
  job.wantPage = request.wantPage;
  return found->second;
}

std::vector<ExternalResult> Checker::Run(std::span<const ExternalRequest> requests) {
  std::vector<std::size_t> jobOfRequest;
  jobOfRequest.reserve(requests.size());
  for (std::size_t index = 0; index < requests.size(); ++index)
    jobOfRequest.push_back(AddJob(requests[index], index));
  figures_.total = static_cast<std::int64_t>(jobs_.size());

  std::int64_t now = UnixNow();
  for (std::size_t index = 0; index < jobs_.size(); ++index) {
    Job& job = jobs_[index];
    job.useGet = job.wantPage;
    std::string host;
    std::string name;
    std::string reason;
    Reason cause = Reason::kNone;
    if (!HostOf(curl_, job.url, host, name, cause, reason)) {
      Fail(job, 0, job.url, cause, reason);
      continue;
    }
    job.host = HostIndex(host, name);
    if (FromCache(job, now))
      continue;
    hosts_[job.host].waiting.push_back(index);
    MakeReady(job.host);
  }

  Fill();
  Report();
  curl_waitfd stop{options_.stopFd, CURL_WAIT_POLLIN, 0};
  const unsigned stopFds = options_.stopFd >= 0 ? 1 : 0;
  while (figures_.done < figures_.total) {
    if (inFlight_.empty() && timers_.empty())
      break;  // cannot happen: every job waits in a queue, a timer or a transfer
    stop.revents = 0;
    ThrowIfOutOfMemory(curl_.multi_poll(multi_, &stop, stopFds, PollMs(), nullptr));
    if ((stop.revents & CURL_WAIT_POLLIN) != 0) {
      StopHere();
      break;
    }
    int running = 0;
    ThrowIfOutOfMemory(curl_.multi_perform(multi_, &running));
    int left = 0;
    while (CURLMsg* message = curl_.multi_info_read(multi_, &left)) {
      if (message->msg == CURLMSG_DONE)
        Finish(message->easy_handle, message->data.result);
    }
    WakeTimers();
    Fill();
    Report();
  }

  std::vector<ExternalResult> results;
  results.reserve(requests.size());
  for (std::size_t job : jobOfRequest)
    results.push_back(jobs_[job].result);
  return results;
}

std::size_t Checker::HostIndex(const std::string& host, const std::string& name) {
  auto [found, added] = hostByName_.try_emplace(host, hosts_.size());
  if (added) {
    Host& made = hosts_.emplace_back();
    made.sharing = host.starts_with("https:") ? Sharing::kUnknown : Sharing::kNone;
    const HostRule* rule = RuleOfHost(options_.hostRules, name);
    made.maxPerHost = options_.maxPerHost;
    made.accepted = &options_.accepted;
    if (rule != nullptr && rule->settings.maxPerHost)
      made.maxPerHost = *rule->settings.maxPerHost;
    if (rule != nullptr && rule->settings.accepted)
      made.accepted = &*rule->settings.accepted;
  }
  return found->second;
}

// A cached answer stands for a request that does not want the page while
// its status is one that the host's settings accept.
bool Checker::FromCache(Job& job, std::int64_t now) {
  if (cache_ == nullptr || job.wantPage)
    return false;
  const ExternalAnswerCache::Answer* answer =
      cache_->Find(job.url, now, options_.cacheMaxAge.count());
  if (answer == nullptr || !hosts_[job.host].accepted->Contains(answer->status))
    return false;
  job.result.ok = true;
  job.result.status = answer->status;
  job.result.finalUrl = answer->finalUrl;
  job.result.fromCache = true;
  job.result.checkedAt = answer->checkedAt;
  job.finished = true;
  ++figures_.done;
  return true;
}

bool Checker::IsFull(const Host& host, Clock::time_point now) const {
  if (host.active >= host.maxPerHost)
    return true;
  return host.sharing == Sharing::kUnknown && host.active > 0 && now < host.learnBy;
}

void Checker::StopHere() {
  for (Job& job : jobs_) {
    if (!job.finished)
      Fail(job, 0, job.url, Reason::kInterrupted, std::string(kReasonInterrupted));
  }
  Report();
}

void Checker::MakeReady(std::size_t index) {
  Host& host = hosts_[index];
  if (host.listed || host.waiting.empty() || IsFull(host, Clock::now()))
    return;
  host.listed = true;
  ready_.push_back(index);
}

// Starts requests while there is room: in turn from each host with work,
// so that one host of many links does not keep the others waiting.
void Checker::Fill() {
  Clock::time_point now = Clock::now();
  while (static_cast<int>(inFlight_.size()) < options_.maxConnections && !ready_.empty()) {
    std::size_t index = ready_.front();
    ready_.pop_front();
    Host& host = hosts_[index];
    host.listed = false;
    if (host.waiting.empty() || IsFull(host, now))
      continue;
    if (host.notBefore > now) {
      timers_.push({host.notBefore, true, index});
      continue;
    }
    std::size_t job = host.waiting.front();
    host.waiting.pop_front();
    if (host.sharing == Sharing::kUnknown && host.active == 0) {
      // The others wait for this one's answer, at most until learnBy.
      host.learnBy = now + kLearnSharingWait;
      timers_.push({host.learnBy, true, index});
    }
    ++host.active;
    Start(job);
    MakeReady(index);
  }
  figures_.inFlight = static_cast<std::int64_t>(inFlight_.size());
}

void Checker::Start(std::size_t index) {
  Job& job = jobs_[index];
  auto transfer = std::make_unique<Transfer>(curl_, index);
  CURL* easy = curl_.easy_init();
  if (easy == nullptr)
    throw std::bad_alloc();
  transfer->easy = easy;

  const std::string& url = job.nextUrl.empty() ? job.url : job.nextUrl;
  Set(curl_, easy, CURLOPT_URL, url);
  Set(curl_, easy, CURLOPT_PROTOCOLS_STR, std::string("http,https"));
  Set(curl_, easy, CURLOPT_REDIR_PROTOCOLS_STR, std::string("http,https"));
  curl_slist* headers = job.headersLeft ? nullptr : HeadersFor(url);
  if (job.redirectsFollowed == 0)
    job.headers = headers;
  transfer->withHeaders = headers != nullptr;
  Set(curl_, easy, CURLOPT_FOLLOWLOCATION, transfer->withHeaders ? 0L : 1L);
  Set(curl_, easy, CURLOPT_MAXREDIRS, long(options_.maxRedirects - job.redirectsFollowed));
  Set(curl_, easy, CURLOPT_NOSIGNAL, 1L);
  Set(curl_, easy, CURLOPT_TIMEOUT_MS, long(options_.timeout.count()));
  Set(curl_, easy, CURLOPT_CONNECTTIMEOUT_MS, long(options_.timeout.count()));
  Set(curl_, easy, CURLOPT_USERAGENT, options_.userAgent);
  if (transfer->withHeaders)
    curl_.easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_.easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
  Set(curl_, easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
  // To a host that multiplexes, a request waits for a connection being
  // opened rather than opening one of its own. Only there: libcurl makes
  // a request wait so also for a connection that never comes to carry two
  // (a server that answers in HTTP/1.0), with its time running.
  if (hosts_[job.host].sharing == Sharing::kShares)
    Set(curl_, easy, CURLOPT_PIPEWAIT, 1L);
  if (!options_.caFile.empty())
    Set(curl_, easy, CURLOPT_CAINFO, options_.caFile);
  if (resolve_ != nullptr)
    curl_.easy_setopt(easy, CURLOPT_RESOLVE, resolve_);
  if (options_.excludePrivate) {
    curl_.easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, OpenPublicSocket);
    curl_.easy_setopt(easy, CURLOPT_OPENSOCKETDATA, transfer.get());
  }
  if (job.useGet) {
    Set(curl_, easy, CURLOPT_HTTPGET, 1L);
    Set(curl_, easy, CURLOPT_ACCEPT_ENCODING, std::string());  // every encoding libcurl decodes
    transfer->limit = job.wantPage ? options_.pageLimit : options_.statusBodyLimit;
    curl_.easy_setopt(easy, CURLOPT_WRITEFUNCTION, KeepBody);
    curl_.easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  } else {
    Set(curl_, easy, CURLOPT_NOBODY, 1L);
  }

  ThrowIfOutOfMemory(curl_.multi_add_handle(multi_, easy));
  inFlight_.emplace(easy, std::move(transfer));
}

void Checker::Finish(CURL* easy, CURLcode code) {
  auto found = inFlight_.find(easy);
  if (found == inFlight_.end())
    return;
  std::unique_ptr<Transfer> transfer = std::move(found->second);
  inFlight_.erase(found);
  curl_.multi_remove_handle(multi_, easy);

  long status = 0;
  curl_.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  char* effective = nullptr;
  curl_.easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
  curl_off_t retryAfter = 0;
  curl_.easy_getinfo(easy, CURLINFO_RETRY_AFTER, &retryAfter);
  long osErrno = 0;
  curl_.easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
  char* location = nullptr;
  if (transfer->withHeaders)
    curl_.easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
  char* contentType = nullptr;
  curl_.easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType);
  if (contentType != nullptr)
    transfer->contentType = contentType;
  if (code == CURLE_WRITE_ERROR && transfer->cut)
    code = CURLE_OK;  // stopped reading on purpose

  long httpVersion = 0;
  curl_.easy_getinfo(easy, CURLINFO_HTTP_VERSION, &httpVersion);

  Job& job = jobs_[transfer->job];
  std::string finalUrl = effective != nullptr ? effective : job.url;
  Host& host = hosts_[job.host];
  if (host.sharing == Sharing::kUnknown && httpVersion != 0)
    host.sharing = httpVersion >= CURL_HTTP_VERSION_2_0 ? Sharing::kShares : Sharing::kNone;
  --host.active;
  MakeReady(job.host);
  Clock::time_point now = Clock::now();
  int httpStatus = static_cast<int>(status);

  if (code == CURLE_COULDNT_CONNECT && transfer->privateAddress) {
    LeaveUnchecked(job, std::move(finalUrl));
    return;
  }
  if (code != CURLE_OK) {
    std::string reason = TransportReason(curl_, code, osErrno, transfer->error, finalUrl, options_);
    if (FailsInPassing(code) && job.retries == 0) {
      ++job.retries;
      RetryAt(transfer->job, now + options_.retryBackoff);
    } else {
      Reason cause = TransportCause(code, osErrno, reason);
      Fail(job, httpStatus, std::move(finalUrl), cause, std::move(reason));
    }
    return;
  }
  if (httpStatus >= 200 && httpStatus <= 299) {
    EndWith(job, httpStatus, std::move(finalUrl), *transfer, Reason::kHttpStatus,
            StatusReason(httpStatus));
    return;
  }
  if (location != nullptr && FollowRedirect(job, transfer->job, httpStatus, location))
    return;
  if (!job.useGet && (httpStatus == 403 || httpStatus == 405 || httpStatus == 501)) {
    job.useGet = true;  // some servers answer only GET
    RetryAt(transfer->job, now);
    return;
  }
  if ((httpStatus == 429 || httpStatus == 503) && retryAfter > 0) {
    if (!WaitForRetryAfter(host, transfer->job, retryAfter, now)) {
      EndWith(job, httpStatus, std::move(finalUrl), *transfer, StatusCause(httpStatus),
              httpStatus == 429 ? std::string(kReasonRateLimited)
                                : StatusReason(httpStatus) + " (Retry-After " +
                                      std::to_string(retryAfter) + " s)");
    }
    return;
  }
  if ((httpStatus >= 500 || httpStatus == 429) && job.retries == 0) {
    ++job.retries;
    RetryAt(transfer->job, now + options_.retryBackoff);
    return;
  }
  EndWith(job, httpStatus, std::move(finalUrl), *transfer, StatusCause(httpStatus),
          StatusReason(httpStatus));
}

// The last answer of a job: ok when the host's settings accept its status,
// and broken with `cause` and `reason` otherwise.
void Checker::EndWith(Job& job, int status, std::string finalUrl, Transfer& transfer, Reason cause,
                      std::string reason) {
  if (hosts_[job.host].accepted->Contains(status))
    Succeed(job, status, std::move(finalUrl), transfer);
  else
    Fail(job, status, std::move(finalUrl), cause, std::move(reason));
}

// Holds the host back until `seconds` from `now` and asks the job again
// then, unless that takes the host's waits beyond their bound or the job
// has waited often enough already.
bool Checker::WaitForRetryAfter(Host& host, std::size_t index, curl_off_t seconds,
                                Clock::time_point now) {
  Job& job = jobs_[index];
  auto bound = std::chrono::duration_cast<Clock::duration>(options_.maxRetryWait);
  // Compared before any arithmetic on the clock: a Retry-After may be
  // any number.
  if (job.retryAfterWaits >= options_.maxRetryAfterWaits ||
      seconds > std::chrono::ceil<std::chrono::seconds>(bound - host.retryWaited).count())
    return false;
  Clock::time_point due = now + std::chrono::seconds(seconds);
  Clock::time_point heldUntil = std::max(host.notBefore, now);
  Clock::duration longer = due > heldUntil ? due - heldUntil : Clock::duration::zero();
  if (host.retryWaited + longer > bound)
    return false;
  host.retryWaited += longer;
  host.notBefore = std::max(host.notBefore, due);
  ++job.retryAfterWaits;
  RetryAt(index, due);
  return true;
}

curl_slist* Checker::HeadersFor(const std::string& url) {
  std::string scheme;
  std::string name;
  if (!SchemeAndHostName(curl_, url, scheme, name))
    return nullptr;
  const HostRule* rule = RuleOfHost(options_.hostRules, name);
  bool named = !options_.headers.empty() && options_.headerHosts && options_.headerHosts(name);
  if (!named && (rule == nullptr || rule->settings.headers.empty()))
    return nullptr;
  long ruleIndex = rule == nullptr ? -1 : long(rule - options_.hostRules.data());
  auto [found, added] = headerLists_.try_emplace({ruleIndex, named}, nullptr);
  if (added) {
    if (named) {
      for (const std::string& header : options_.headers)
        Append(found->second, header);
    }
    if (rule != nullptr) {
      for (const std::string& header : rule->settings.headers)
        Append(found->second, header);
    }
  }
  return found->second;
}

// A redirect of a request with headers, followed as libcurl would follow
// it: the next request goes out at once, with the headers only while the
// redirects stay with their hosts. False when `location` is none.
bool Checker::FollowRedirect(Job& job, std::size_t index, int status, const char* location) {
  std::string target = location;
  std::string fromScheme;
  std::string toScheme;
  std::string name;
  const std::string& from = job.nextUrl.empty() ? job.url : job.nextUrl;
  if (!SchemeAndHostName(curl_, from, fromScheme, name) ||
      !SchemeAndHostName(curl_, target, toScheme, name))
    return false;
  if (toScheme != "http" && toScheme != "https") {
    Fail(job, status, std::move(target), Reason::kUnsupportedScheme,
         "redirect to a scheme other than http or https");
    return true;
  }
  if (job.redirectsFollowed >= options_.maxRedirects) {
    Fail(job, status, from, Reason::kTooManyRedirects,
         "too many redirects (more than " + std::to_string(options_.maxRedirects) + ")");
    return true;
  }
  bool downgraded = fromScheme == "https" && toScheme == "http";
  if (downgraded || HeadersFor(target) != job.headers)
    job.headersLeft = true;
  ++job.redirectsFollowed;
  job.nextUrl = std::move(target);
  RetryAt(index, Clock::now());
  return true;
}

void Checker::Succeed(Job& job, int status, std::string finalUrl, Transfer& transfer) {
  job.result.ok = true;
  job.result.status = status;
  job.result.finalUrl = std::move(finalUrl);
  job.result.cause = Reason::kNone;
  job.result.reason.clear();
  job.result.checkedAt = UnixNow();
  job.result.contentType = std::move(transfer.contentType);
  job.finished = true;
  bool success = status >= 200 && status <= 299;
  // The body of another status accepted (a 403 page, a 429 page) is no
  // page of the URL: its fragments are not looked for in it.
  if (job.wantPage && success) {
    job.result.page = std::move(transfer.body);
    job.result.pageCut = transfer.cut;
    if (pageReader_) {
      pageReader_(job.firstRequest, job.result);
      std::string().swap(job.result.page);
    }
  }
  // Only a success is kept: another status accepted tells nothing that a
  // run with other settings could take.
  if (cache_ != nullptr && success)
    cache_->Store(job.url, {job.result.checkedAt, status, job.result.finalUrl});
  ++figures_.done;
}

void Checker::Fail(Job& job, int status, std::string finalUrl, Reason cause, std::string reason) {
  job.result.ok = false;
  job.result.cause = cause;
  job.result.status = status;
  job.result.finalUrl = std::move(finalUrl);
  job.result.reason = std::move(reason);
  job.result.checkedAt = UnixNow();
  job.finished = true;
  ++figures_.done;
  ++figures_.failed;
}

void Checker::LeaveUnchecked(Job& job, std::string finalUrl) {
  job.result.ok = false;
  job.result.unchecked = true;
  job.result.cause = Reason::kPrivateAddress;
  job.result.status = 0;
  job.result.finalUrl = std::move(finalUrl);
  job.result.reason = kReasonPrivateAddress;
  job.result.checkedAt = UnixNow();
  job.finished = true;
  ++figures_.done;
}

void Checker::RetryAt(std::size_t job, Clock::time_point when) {
  if (when <= Clock::now()) {
    std::size_t host = jobs_[job].host;
    hosts_[host].waiting.push_front(job);
    MakeReady(host);
    return;
  }
  timers_.push({when, false, job});
}

void Checker::WakeTimers() {
  Clock::time_point now = Clock::now();
  while (!timers_.empty() && timers_.top().due <= now) {
    Timer timer = timers_.top();
    timers_.pop();
    std::size_t host = timer.wholeHost ? timer.index : jobs_[timer.index].host;
    if (!timer.wholeHost)
      hosts_[host].waiting.push_front(timer.index);
    MakeReady(host);
  }
}

long Checker::PollMs() const {
  if (timers_.empty())
    return kLongestPollMs;
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(timers_.top().due - Clock::now());
  return std::clamp<long>(static_cast<long>(wait.count()), 0, kLongestPollMs);
}

void Checker::Report() {
  figures_.inFlight = static_cast<std::int64_t>(inFlight_.size());
  if (!progress_ || (figures_.done == reported_.done && figures_.inFlight == reported_.inFlight &&
                     figures_.failed == reported_.failed && figures_.total == reported_.total))
    return;
  reported_ = figures_;
  progress_(figures_);
}

// Every request broken, as none can be asked without libcurl.
std::vector<ExternalResult> NotChecked(std::span<const ExternalRequest> requests) {
  std::vector<ExternalResult> results(requests.size());
  std::int64_t now = UnixNow();
  for (std::size_t i = 0; i < requests.size(); ++i) {
    results[i].finalUrl = requests[i].url;
    results[i].cause = Reason::kNoCurl;
    results[i].reason = kReasonNoCurl;
    results[i].checkedAt = now;
  }
  return results;
}

}  // namespace

std::vector<ExternalResult> CheckExternalUrls(const CurlLibrary* curl,
                                              std::span<const ExternalRequest> requests,
                                              const ExternalCheckOptions& options,
                                              ExternalAnswerCache* cache,
                                              const ExternalProgressCallback& progress,
                                              const ExternalPageCallback& pageReader) {
  if (requests.empty())
    return {};
  if (curl == nullptr)
    return NotChecked(requests);
  Checker checker(*curl, options, cache, progress, pageReader);
  return checker.Run(requests);
}

std::vector<ExternalResult> CheckExternalUrls(std::span<const ExternalRequest> requests,
                                              const ExternalCheckOptions& options,
                                              ExternalAnswerCache* cache,
                                              const ExternalProgressCallback& progress,
                                              const ExternalPageCallback& pageReader) {
  if (requests.empty())
    return {};  // libcurl is not loaded for nothing
  std::string error;
  return CheckExternalUrls(TheCurlLibrary(error), requests, options, cache, progress, pageReader);
}

bool IsRequestHeader(std::string_view header, MessageText& error) {
  std::size_t colon = header.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    error = EnglishMessage("a header is written 'Name: value'");
    return false;
  }
  // The token characters of RFC 9110.
  constexpr std::string_view kTokenPunctuation = "!#$%&'*+-.^_`|~";
  for (char c : header.substr(0, colon)) {
    bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && kTokenPunctuation.find(c) == std::string_view::npos) {
      // Not quoted: a name that is none may be a mistyped secret.
      error = EnglishMessage(
          "the header name holds a character that a header name cannot; write 'Name: value'");
      return false;
    }
  }
  for (char c : header.substr(colon + 1)) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
      error = EnglishMessage("the value of the header '%s' holds a control character",
                             {std::string(header.substr(0, colon))});
      return false;
    }
  }
  return true;
}

}  // namespace zarvinek::web
