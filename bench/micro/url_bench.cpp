// url_bench FILE [PASSES]: times veskor::parse_url against libcurl's URL API
// over one corpus of bench/url-corpora and prints one JSON line:
//   {"corpus":..,"urls":..,"passes":..,"veskor_ns_per_url":..,
//    "curl_ns_per_url":..,"veskor_accepted":..,"curl_accepted":..}
// The time per URL is the median pass over the corpus divided by its size.
// Passes alternate which parser goes first, so neither always meets the
// caches the other left. Without PASSES, enough passes for about two
// million parses each (at least five).
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/url.h"
#include "url_corpus.h"

namespace {

using veskor::bench::UrlCase;
using Clock = std::chrono::steady_clock;

// What one pass leaves behind: how many inputs were URLs, and the bytes of
// their serialisations (kept, so that no work can be dropped as unused).
struct PassResult {
  std::size_t accepted = 0;
  std::size_t href_bytes = 0;
};

// Our side: parse the base when there is one, parse the input against it,
// serialise the result with href().
PassResult veskor_pass(const std::vector<UrlCase>& cases) {
  PassResult result;
  for (const auto& url_case : cases) {
    std::optional<veskor::Url> base;
    if (url_case.base) {
      base = veskor::parse_url(*url_case.base);
      if (!base) continue;
    }
    const auto url = veskor::parse_url(url_case.input, base ? &*base : nullptr);
    if (!url) continue;
    ++result.accepted;
    result.href_bytes += url->href().size();
  }
  return result;
}

using CurlUrl = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// Settings that come closest to a browser's parser: any scheme, spaces
// taken and encoded rather than refused, host names given back in
// Punycode (as href() gives them).
constexpr unsigned curl_set_flags = CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE;
constexpr unsigned curl_get_flags = CURLU_PUNYCODE;

// libcurl's side, the same steps: a fresh handle, the base set first and
// the input set over it (libcurl resolves a relative URL against the one
// the handle holds), the whole URL read back.
PassResult curl_pass(const std::vector<UrlCase>& cases) {
  PassResult result;
  for (const auto& url_case : cases) {
    const CurlUrl handle(curl_url(), curl_url_cleanup);
    if (!handle) std::abort();
    if (url_case.base &&
        curl_url_set(handle.get(), CURLUPART_URL, url_case.base->c_str(), curl_set_flags) != CURLUE_OK) {
      continue;
    }
    if (curl_url_set(handle.get(), CURLUPART_URL, url_case.input.c_str(), curl_set_flags) != CURLUE_OK) continue;
    char* href = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_URL, &href, curl_get_flags) != CURLUE_OK) continue;
    const std::unique_ptr<char, decltype(&curl_free)> owner(href, curl_free);
    ++result.accepted;
    result.href_bytes += std::char_traits<char>::length(href);
  }
  return result;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename Pass>
double timed_pass_ns(Pass pass, const std::vector<UrlCase>& cases, volatile std::size_t& sink) {
  const auto start = Clock::now();
  const PassResult result = pass(cases);
  const auto elapsed = Clock::now() - start;
  sink = sink + result.href_bytes;
  return std::chrono::duration<double, std::nano>(elapsed).count();
}

int run(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    (void)std::fputs("usage: url_bench FILE [PASSES]\n", stderr);
    return 64;
  }
  const std::filesystem::path file = argv[1];
  const auto cases = veskor::bench::read_url_corpus(file);
  if (!cases) {
    (void)std::fprintf(stderr, "url_bench: %s\n", cases.error().c_str());
    return 1;
  }
  if (cases->empty()) {
    (void)std::fprintf(stderr, "url_bench: %s holds no URL\n", file.c_str());
    return 1;
  }
  const std::size_t urls = cases->size();
  std::size_t passes = std::max<std::size_t>(5, (2'000'000 + urls - 1) / urls);
  if (argc == 3) {
    passes = std::strtoul(argv[2], nullptr, 10);
    if (passes == 0) {
      (void)std::fputs("url_bench: PASSES must be a positive number\n", stderr);
      return 64;
    }
  }

  // One untimed pass each: it counts what each takes and warms the caches.
  const PassResult veskor_warm = veskor_pass(*cases);
  const PassResult curl_warm = curl_pass(*cases);
  volatile std::size_t sink = veskor_warm.href_bytes + curl_warm.href_bytes;

  std::vector<double> veskor_ns;
  std::vector<double> curl_ns;
  for (std::size_t pass = 0; pass < passes; ++pass) {
    if (pass % 2 == 0) {
      veskor_ns.push_back(timed_pass_ns(veskor_pass, *cases, sink));
      curl_ns.push_back(timed_pass_ns(curl_pass, *cases, sink));
    } else {
      curl_ns.push_back(timed_pass_ns(curl_pass, *cases, sink));
      veskor_ns.push_back(timed_pass_ns(veskor_pass, *cases, sink));
    }
  }
  (void)sink;

  // Tenths of a nanosecond are below what a loaded machine can tell apart.
  const auto per_url = [&](const std::vector<double>& ns) {
    return std::round(median(ns) / static_cast<double>(urls) * 10) / 10;
  };
  veskor::OrderedJson line;
  line["corpus"] = file.stem().string();
  line["urls"] = urls;
  line["passes"] = passes;
  line["veskor_ns_per_url"] = per_url(veskor_ns);
  line["curl_ns_per_url"] = per_url(curl_ns);
  line["veskor_accepted"] = veskor_warm.accepted;
  line["curl_accepted"] = curl_warm.accepted;
  std::printf("%s\n", line.dump(-1, ' ', false, veskor::OrderedJson::error_handler_t::replace).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Only running out of memory throws here; say so rather than abort.
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    (void)std::fprintf(stderr, "url_bench: %s\n", error.what());
    return 1;
  }
}
