// libFuzzer entry point: filter records and the flush that runs them.
#include "filter_queue_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunFilterQueueInput(data, size);
  return 0;
}
