/*
 * Zeroes a secret's bytes one by one through a volatile pointer.
 */
#include "util/wipe.h"

void WipeSecret(void* data, size_t size) {
  // Volatile stores may not be dropped, even if the buffer dies next.
  volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}
