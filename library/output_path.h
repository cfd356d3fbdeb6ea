#pragma once
// Every file the library writes goes through the tool's OutputFile, so a
// path is treated the same whichever program names it (files.h).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace niwelak::library {

// Opens `path`, lets `write` fill the stream (it returns an empty string,
// or what failed) and completes the file.  Error (File) when the path
// cannot be opened or written; the message then says what became of it.
// `bytes`, when not 0, is the size of the output (or, with `atLeast`, the
// least it takes): a file that it cannot fit is refused before it is
// written (OutputFile::reserve).
void writeThrough(const std::string& path, const std::function<std::string(std::FILE*)>& write,
                  std::uint64_t bytes = 0, bool atLeast = false);

}  // namespace niwelak::library
