#pragma once
// One NMEA 0183 sentence at a time gathered into one fix: position and height, UTC time and
// date, speed, course, fix quality and the satellites in view. Sentences understood: GGA,
// GLL, RMC, VTG, ZDA and GSV with any two-letter talker, and the Trimble PTNL,GGK.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"

class GpsNMEA {
 public:
  // Bits of `flags` and results of Parse.
  enum : int32_t { kGGA = 1, kGLL = 2, kRMC = 4, kVTG = 8, kZDA = 16, kGGK = 32, kGsvComplete = 256 };
  enum : int32_t { kChecksumFailed = -1, kNoFix = -2 };

  struct Satellite {
    int32_t prn = 0;
    int32_t elevation = 0;
    int32_t azimuth = 0;
    int32_t snr = 0;
  };

  GpsNMEA();

  // Flags, time, speed, course and quality to 0, the date to today's local date; the
  // position and the satellites stay.
  void Reset();
  void CopyFrom(const GpsNMEA& other) { *this = other; }
  bool HasPosition() const { return (flags & (kGGA | kGLL | kRMC)) != 0; }
  bool HasMotion() const { return (flags & (kRMC | kVTG)) != 0; }
  DATE GetUtcTime() const;
  // The UTC time moved by the local time zone's offset in force at that moment.
  DATE GetLocalTime() const;

  // Takes in one line (code page 932 bytes). The kind bit taken in, kGsvComplete for the
  // last GSV of a group, 0 for nothing understood, kChecksumFailed or kNoFix.
  int32_t Parse(const char* line, bool verify);

  // The field splitter of Parse: with a text it starts there, with null it goes on where the
  // last call stopped; null when no field is left. The text is split in place.
  char* NextField(char* text);

  static int32_t ParseTime(const char* field);
  static double ParseDegrees(const char* field);
  static double ParseLatitude(const char* value, const char* hemisphere);
  static double ParseLongitude(const char* value, const char* hemisphere);

  int32_t flags = 0;
  _FPOINT position;
  int32_t time = 0;
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  double speed = 0;
  double course = 0;
  int32_t quality = 0;
  std::vector<Satellite> satellites;

 private:
  // Where NextField goes on; it lives in the parser, so parsers never disturb each other.
  char* m_next = nullptr;
};
