#pragma once
// Every tag exiftool reports for a photo, kept as name and value and stored as keys of an
// image. exiftool is an outside program: it is found through the setting "exiftool"/"Path"
// or on PATH, started with an argument list (never through a shell), and killed when it
// runs past "exiftool"/"Timeout" seconds (default 30).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/KwString.h"

class VltImage;

class JpegInfoEx {
 public:
  // Finds the program and the options; with a path, runs it on that photo.
  explicit JpegInfoEx(const KwString* path = nullptr);

  // Runs exiftool on the photo; the number of tag lines taken (0 when it is missing, fails
  // to start or times out).
  int Run(const KwString& path);
  // Stores every tag as a key of the image in output order; the number stored.
  int SetKeys(VltImage& image) const;
  // Takes the tab-separated lines of exiftool's output (a repeated name keeps its first
  // value; a line without a TAB is skipped); the number of lines taken.
  int TakeOutput(std::string_view text);
  // The argument list of a run on `photo`.
  std::vector<std::string> CommandLine(const KwString& photo) const;

  bool ProgramFound() const { return m_found; }
  const KwString& ProgramPath() const { return m_program; }
  const std::vector<KwString>& Names() const { return m_names; }
  const std::map<KwString, KwString>& Tags() const { return m_tags; }

 private:
  KwString m_program;
  KwString m_options;
  bool m_found = false;
  std::map<KwString, KwString> m_tags;
  std::vector<KwString> m_names;
};

// Splits an option text at blanks into arguments.
std::vector<std::string> SplitCommandOptions(KwStringView text);
