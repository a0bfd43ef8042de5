// libFuzzer entry point: the LZ decoder against the reference decoder. Any
// difference, and any fault the sanitizers see, is a finding.
#include <cstdio>

#include "lz_decoder_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string difference = fuzz::RunLzDecoderInput(data, size);
  if (!difference.empty()) {
    fprintf(stderr, "decoders differ: %s\n", difference.c_str());
    __builtin_trap();
  }
  return 0;
}
