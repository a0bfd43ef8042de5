// The inputs a fuzz target kept (fuzz/corpus/TARGET), sorted, for the unit
// tests that replay them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline std::vector<std::string> FuzzCorpus(const char* target) {
  const std::filesystem::path dir = std::filesystem::path(TAV_SOURCE_DIR) / "fuzz/corpus" / target;
  std::vector<std::string> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path().string());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}
