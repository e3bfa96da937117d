/*
 * Holds the one shared instance, built on the first call.
 */
#include "LocalStorage.h"

namespace update {

LocalStorage& LocalStorage::GetInstance() {
  static LocalStorage storage;
  return storage;
}

}  // namespace update
