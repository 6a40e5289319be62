#pragma once
// The round trip of a stored body that a fuzz input made readable: written, read into a
// fresh object and written again, it must give the same bytes.
#include <cstdint>
#include <vector>

#include "platform/CFile.h"

namespace trh_fuzz {

template <class T>
std::vector<uint8_t> WrittenBody(T& object) {
  CMemFile file;
  int32_t error = 0;
  if (!object.WriteBody(file, &error, nullptr)) __builtin_trap();
  std::vector<uint8_t> bytes(size_t(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty() && file.Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) __builtin_trap();
  return bytes;
}

template <class T>
void CheckBodyRoundTrip(T& object) {
  const std::vector<uint8_t> first = WrittenBody(object);
  T again;
  CMemFile file(const_cast<uint8_t*>(first.data()), first.size(), 0);
  int32_t error = 0;
  if (!again.ReadBody(file, &error, nullptr)) __builtin_trap();
  if (WrittenBody(again) != first) __builtin_trap();
}

}  // namespace trh_fuzz
