// The external checker alone over a list of URLs (bench/external.sh serves
// them): wall time, results, and the time that the concurrency limits
// allow for it.
//
//   external_checker_bench URLS_FILE DELAY_MS [MAX_CONNECTIONS [MAX_PER_HOST]]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "engine/web/external_checker.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: external_checker_bench URLS_FILE DELAY_MS [MAX_CONNECTIONS "
                 "[MAX_PER_HOST]]\n";
    return 2;
  }
  zarvinek::web::ExternalCheckOptions options;
  double delay = std::stod(argv[2]) / 1000;
  if (argc > 3)
    options.maxConnections = std::stoi(argv[3]);
  if (argc > 4)
    options.maxPerHost = std::stoi(argv[4]);

  std::vector<zarvinek::web::ExternalRequest> requests;
  std::set<std::string> hosts;
  std::ifstream in(argv[1]);
  for (std::string url; std::getline(in, url);) {
    requests.push_back({url, false});
    hosts.insert(url.substr(0, url.find('/', url.find("//") + 2)));
  }

  auto start = std::chrono::steady_clock::now();
  std::vector<zarvinek::web::ExternalResult> results =
      zarvinek::web::CheckExternalUrls(requests, options);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::size_t ok = 0;
  for (const auto& result : results)
    ok += result.ok ? 1 : 0;
  // Each host takes at most MAX_PER_HOST at a time, all of them at most
  // MAX_CONNECTIONS; the URLs are spread evenly over the hosts.
  double parallel = std::min<double>(options.maxConnections,
                                     double(options.maxPerHost) * double(hosts.size()));
  double limit = double(requests.size()) / parallel * delay;
  std::printf("%zu URLs on %zu hosts, %zu ok, %d in all and %d per host: %.2f s; "
              "the limits allow %.2f s (ratio %.2f)\n",
              requests.size(), hosts.size(), ok, options.maxConnections, options.maxPerHost,
              seconds, limit, seconds / limit);
  return ok == requests.size() ? 0 : 1;
}
