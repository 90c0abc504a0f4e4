// The disc writer: writes downloaded recordings to a recordable disc.
#pragma once

class CDiscBurner {
 public:
  CDiscBurner();
  ~CDiscBurner();
  CDiscBurner(const CDiscBurner&) = delete;
  CDiscBurner& operator=(const CDiscBurner&) = delete;
};
