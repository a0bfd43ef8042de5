// The fuzz corpus of the filter queue, replayed as an ordinary test (under
// the sanitizers in the ASan build): every input the fuzzer kept must still
// run to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/filter_queue_target.h"
#include "fuzz_corpus.h"
#include "temp_dir.h"

namespace {

TEST(FilterFuzzCorpus, EveryInputRunsToItsEnd) {
  const std::vector<std::string> inputs = FuzzCorpus("filter_queue");
  ASSERT_GE(inputs.size(), 3u);
  for (const std::string& path : inputs) {
    SCOPED_TRACE(path);
    const std::string bytes = ReadWholeFile(path);
    fuzz::RunFilterQueueInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

}  // namespace
