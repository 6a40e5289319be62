#pragma once
// Base of the small settings records (print settings, chart definitions, connection and
// display parameters, sign records ...): plain objects that write themselves into an
// open file at its position and read themselves back, each as one fixed-size head whose
// first int32 is the head's own size, followed by variable parts that directory entries
// in the head locate. A record can also live in a file of its own and be copied through
// memory. The base sits in the foundation so that every library that keeps such a record
// (the network connection block as well as the model's records) shares it.
#include <cstdint>

#include "platform/KwString.h"

class CFile;

class VltBlockData {
 public:
  virtual ~VltBlockData() = default;

  // Reads the record at the file's position; `length` is how many bytes the record may
  // take from there. Nonzero on success; a record that fails keeps its held values.
  virtual int ReadBlock(CFile& file, int64_t length) = 0;
  // Writes the record at the file's position and leaves the position after it. Nonzero
  // on success; file failures throw CFileException. The base writes nothing.
  virtual int WriteBlock(CFile& file);

  // Reads the record from a local file (addresses are never fetched from here).
  virtual bool LoadBlockFile(const KwString& path);
  // SaveBlockFileAs without a generation.
  virtual bool SaveBlockFile(const KwString& path);
  // Replaces the file at `path` with the record. With `generation` the old file is kept
  // as generation *generation of itself (name$N.ext); a value of 0 becomes the next free
  // generation number and is handed back. The new file is written to a unique sibling
  // and renamed over the target only when complete, so a failure leaves the old file
  // (and no generation copy) behind.
  virtual bool SaveBlockFileAs(const KwString& path, int* generation);
  // Replaces the file at `path` with the record (no generation kept).
  virtual bool WriteBlockFile(const KwString& path);

  // Copy another record of the same class into this one: the other writes itself into
  // memory and this one reads it back, so exactly the stored fields are copied.
  bool Assign(VltBlockData& other);
  bool CopyFrom(VltBlockData& other);
};
