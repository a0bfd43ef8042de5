// Our PPM model against a stream that an independent PPM (variant H)
// encoder wrote with the carry range coder: our model decodes it back to the
// encoder's input, and our model's encoding of that input equals the stream
// byte for byte. Run by tests/tools/ppm_bitexact.py.
//   ppm_model_compare ORDER MEGABYTES ORIGINAL ENCODED
// Exit 0 when both hold; else 1, with the first differing position.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "ppm_carry_range_coder.h"
#include "unpack/ppm_decode_symbol.h"
#include "unpack/ppm_encode_symbol.h"

namespace {

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: ppm_model_compare ORDER MEGABYTES ORIGINAL ENCODED\n");
    return 2;
  }
  const int order = std::atoi(argv[1]);
  const uint32_t megabytes = static_cast<uint32_t>(std::atoi(argv[2]));
  const std::vector<uint8_t> original = ReadFile(argv[3]);
  const std::vector<uint8_t> encoded = ReadFile(argv[4]);

  PpmModel encoderModel;
  encoderModel.Allocate(megabytes << 20);
  encoderModel.Start(order);
  CarryRangeEncoder encoder;
  for (uint8_t byte : original) {
    if (!encoderModel.EncodeSymbol(encoder, byte)) {
      std::fprintf(stderr, "our model cannot encode the input\n");
      return 1;
    }
  }
  const std::string ours = encoder.Finish();
  for (size_t i = 0; i < ours.size() || i < encoded.size(); ++i) {
    if (i >= ours.size() || i >= encoded.size() || static_cast<uint8_t>(ours[i]) != encoded[i]) {
      std::fprintf(stderr, "our encoding (%zu bytes) differs from the stream (%zu bytes) at %zu\n",
                   ours.size(), encoded.size(), i);
      return 1;
    }
  }

  PpmModel model;
  model.Allocate(megabytes << 20);
  model.Start(order);
  CarryRangeDecoder coder(encoded.data(), encoded.size());
  for (size_t i = 0; i < original.size(); ++i) {
    const int symbol = model.DecodeSymbol(coder);
    if (symbol != original[i]) {
      std::fprintf(stderr, "order %d, %u MB, %zu bytes: byte %zu decodes as %d, not %d\n", order,
                   megabytes, original.size(), i, symbol, original[i]);
      return 1;
    }
  }
  if (coder.Overrun() > 4) {
    std::fprintf(stderr, "decoding read %zu bytes past the stream\n", coder.Overrun());
    return 1;
  }
  if (model.Restarts() != encoderModel.Restarts()) {
    std::fprintf(stderr, "restarts: %u decoding, %u encoding\n", model.Restarts(),
                 encoderModel.Restarts());
    return 1;
  }
  std::fprintf(stderr, "equal both ways, %u model restarts\n", model.Restarts());
  return 0;
}
