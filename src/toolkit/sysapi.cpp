#include "toolkit/sysapi.h"

SystemApi& Sys() {
  static SystemApi api;
  return api;
}
