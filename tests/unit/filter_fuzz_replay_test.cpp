// The fuzz corpus of the filter queue, replayed as an ordinary test (under
// the sanitizers in the ASan build): every input the fuzzer kept must still
// run to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/filter_queue_target.h"
#include "temp_dir.h"

namespace {

TEST(FilterFuzzCorpus, EveryInputRunsToItsEnd) {
  const std::filesystem::path dir =
      std::filesystem::path(TAV_SOURCE_DIR) / "fuzz/corpus/filter_queue";
  std::vector<std::string> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path().string());
  }
  std::sort(inputs.begin(), inputs.end());
  ASSERT_GE(inputs.size(), 3u) << dir;
  for (const std::string& path : inputs) {
    SCOPED_TRACE(path);
    const std::string bytes = ReadWholeFile(path);
    fuzz::RunFilterQueueInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

}  // namespace
