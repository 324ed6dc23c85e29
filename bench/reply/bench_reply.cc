// Reply decoding: one daemon reply line decoded into records and written in
// page form, side by side with nlohmann-json parsing the same bytes into its
// document and dumping it. Two replies: a `requests` list of 6000
// RequestEntry (about 1 MB) and a `sites` list of 400 SiteStatus.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ipc/page_form.h"
#include "ipc/response.h"

namespace {

using pelto::ipc::ResponseDataVariant;

// Builds the same bytes on each run: the fields follow from i alone through remainders. Entry 51,
// for example, gets site shop-11 (51 % 40), method POST (51 % 3 is 0), status 500 (51 % 17 is 0),
// duration 54 (3 + 51) and https true.
std::string requests_reply() {
  std::string line = R"({"ok":true,"error":null,"data":{"requests":[)";
  for (int i = 0; i < 6000; ++i) {
    if (i > 0) line += ',';
    const std::string n = std::to_string(i);
    // The conditional expressions need their parentheses: ?: binds looser than +, so without them
    // the text built so far would become the condition.
    line += R"({"id":)" + n + R"(,"time":"2024-06-01 12:)" + std::to_string(i % 60) +
            R"(:07","epoch_ms":)" + std::to_string(1717243200000LL + i * 137) +
            R"(,"site":"shop-)" + std::to_string(i % 40) + R"(","method":")" +
            (i % 3 ? "GET" : "POST") + R"(","path":"/api/v1/orders/)" + n +
            R"(/items?page=2&sort=created_at","status":)" + (i % 17 ? "200" : "500") +
            R"(,"duration_ms":)" + std::to_string(3 + i % 400) + R"(,"https":)" +
            (i % 2 ? "true" : "false") + "}";
  }
  return line + "]}}";
}

// Leaves optional fields out instead of writing null, so records of several shapes are decoded.
// Site 20 is linked and has both node and the docker fields, site 10 is linked with docker but no
// node, and site 1 has neither and is parked.
std::string sites_reply() {
  std::string line = R"({"ok":true,"error":null,"data":{"sites":[)";
  for (int i = 0; i < 400; ++i) {
    if (i > 0) line += ',';
    const std::string name = "site-" + std::to_string(i);
    // The node text carries its comma at the end because secure follows it; the docker text
    // carries its comma in front because it comes last.
    line +=
        R"({"name":")" + name + R"(","hostname":")" + name + R"(.test","path":"/Users/dev/Sites/)" +
        name + R"(","document_root":"/Users/dev/Sites/)" + name +
        R"(/public","driver":"laravel","php":"8.3",)" + (i % 4 ? "" : R"("node":"20",)") +
        R"("secure":true,"kind":")" + (i % 5 ? "parked" : "linked") + R"(")" +
        (i % 10 ? "" : R"(,"docker":true,"docker_id":"c0ffee1234","docker_running":true)") + "}";
  }
  return line + "]}}";
}

// V has to be the variant that the data key of the line decodes to, because records is used as
// that type straight away.
template <ResponseDataVariant V>
void decode_and_write(benchmark::State& state, const std::string& line) {
  for (auto _ : state) {
    auto response = pelto::ipc::decode_response(line);
    if (!response || !response->data) {
      state.SkipWithError("reply did not decode");
      return;
    }
    const auto* records = response->data->get_if<V>();
    std::string page = pelto::ipc::page_json(*records);
    // Stops the optimizer from dropping the work. The page and the response are destroyed inside
    // the loop, so freeing them is part of the measured time.
    benchmark::DoNotOptimize(page.data());
  }
  state.SetLabel(std::to_string(line.size()) + " bytes");
  // Counts input bytes, not the text written, so the throughput can be compared with that of the
  // nlohmann run on the same line.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(line.size()));
}

void nlohmann_parse_and_dump(benchmark::State& state, const std::string& line) {
  for (auto _ : state) {
    auto document = nlohmann::json::parse(line);
    std::string text = document.dump();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetLabel(std::to_string(line.size()) + " bytes");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(line.size()));
}

// Built on first use and then shared. The benchmarks call this for an argument, before the timed
// loop begins, so building the text is not measured.
const std::string& requests() {
  static const std::string line = requests_reply();
  return line;
}

const std::string& sites() {
  static const std::string line = sites_reply();
  return line;
}

void BM_Requests_Reply(benchmark::State& state) {
  decode_and_write<ResponseDataVariant::kRequests>(state, requests());
}
void BM_Requests_Nlohmann(benchmark::State& state) {
  nlohmann_parse_and_dump(state, requests());
}
void BM_Sites_Reply(benchmark::State& state) {
  decode_and_write<ResponseDataVariant::kSites>(state, sites());
}
void BM_Sites_Nlohmann(benchmark::State& state) {
  nlohmann_parse_and_dump(state, sites());
}

// The machines these run on are shared: besides the median, the fastest
// repetition, which is the least disturbed by other work.
double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

// The library computes statistics over repetitions, so min appears only when a benchmark is
// repeated at least twice.
BENCHMARK(BM_Requests_Reply)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Requests_Nlohmann)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Sites_Reply)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Sites_Nlohmann)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
