#pragma once
// The texts of the error numbers, kept in a message file outside the
// program: records of 80 bytes (78 characters and CR LF), each an optional
// "-" and digits (the number), one separator character and the text.  The
// first record carries the number 2.
#include <string>

namespace niwelak {

enum class MessageLookup {
  NoFile,    // the file cannot be opened: the report has no message line
  Found,     // `text` holds the message
  Unreadable // wrong first record, the number is missing, or the path is
             // not a regular file (a directory, FIFO, device or socket):
             // exit code 252
};

MessageLookup lookUpMessage(const char* path, int number, std::string& text);

// Where the message file is: the variable NIWELAK_MSG, or else the file
// installed beside the program (<prefix>/share/niwelak/niwelak.msg).
std::string messageFilePath();

}  // namespace niwelak
