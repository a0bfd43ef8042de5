// libFuzzer entry point: the PPM decoder on packed input (any fault the
// sanitizers see, output past the entry's size, two decodings that differ)
// and on round trips through the test stream writer.
#include <cstdio>

#include "ppm_decoder_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string finding = fuzz::RunPpmDecoderInput(data, size);
  if (!finding.empty()) {
    fprintf(stderr, "ppm decoder: %s\n", finding.c_str());
    __builtin_trap();
  }
  return 0;
}
