#pragma once
// The round trip of a stored body that a fuzz input made readable: what is written must
// read back, and from then on every write gives the same bytes. (The first write may differ
// from the second where a form stores positions of the writer's making, such as offsets
// into a text pool that an older form kept in another order.)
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
std::vector<uint8_t> ReadAndWrite(const std::vector<uint8_t>& body) {
  T object;
  CMemFile file(const_cast<uint8_t*>(body.data()), body.size(), 0);
  int32_t error = 0;
  if (!object.ReadBody(file, &error, nullptr)) __builtin_trap();
  return WrittenBody(object);
}

template <class T>
void CheckBodyRoundTrip(T& object) {
  const std::vector<uint8_t> second = ReadAndWrite<T>(WrittenBody(object));
  if (ReadAndWrite<T>(second) != second) __builtin_trap();
}

}  // namespace trh_fuzz
