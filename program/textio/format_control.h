#pragma once
// Format control of one write statement over a format text: literals,
// counted texts, skips, record ends, I/F/E fields, repeated fields, nested
// and repeated groups and reversion.  Pure: records go to a sink, errors come
// back as numbers (0 for success), nothing stops here.
#include <string>
#include <string_view>
#include <vector>

#include "program/textio/format_program.h"
#include "program/textio/numbers.h"

namespace niwelak {

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Takes one finished record (its characters 1 to L).  Returns 0 or the
  // error number of a failed output.
  virtual int emit(std::string_view record) = 0;
};

class FormatControl {
 public:
  // A statement over `format`, read for this statement alone.
  FormatControl(std::string_view format, int maxRecordLength, RecordSink& sink);
  // Begins a new statement over a text read before, as a newly made
  // FormatControl would; the program must outlive the statement.  The
  // record buffer and the group stack are kept for reuse.
  void start(const FormatProgram& program, int maxRecordLength);

  int putInteger(Integer value);
  int putReal(Real value);
  // Writes what follows the last field up to the next data descriptor or
  // the final parenthesis, then emits the current record, even if empty.
  int end();

 private:
  enum class Kind { Integer, Real };
  struct Group {
    int repeat;
    int remaining;
    std::size_t first;  // the group's first step (for a pseudo-group: its descriptor)
    bool pseudo;
    // The items taken before the group was entered: it holds data once
    // more have been taken.
    long long itemsBefore;
  };

  int advance(const Kind* waiting, Integer integerValue, Real realValue);
  int handleDescriptor(const FormatStep& descriptor, Kind kind, Integer integerValue, Real realValue);
  int takeDescriptor(const FormatStep& descriptor, Kind kind, Integer integerValue, Real realValue);
  bool holdsData(const Group& group) const { return items_ > group.itemsBefore; }
  void openGroup(int repeat);
  int emitRecord();
  int writeText(std::string_view text);

  FormatProgram own_;  // the text of a statement made from a text
  const FormatProgram* program_ = nullptr;
  int maxLength_ = -1;
  RecordSink& sink_;

  std::string record_;
  int p_ = 1;  // current position, one-based
  int h_ = 1;  // high-water mark

  // The next step; between items it rests just after the descriptor that
  // took the last item.
  std::size_t pc_ = 0;
  bool afterDescriptor_ = false;  // the separator to come follows a data descriptor
  // The open groups, the whole text at the bottom.  Its slots are kept from
  // statement to statement, so entering a group only fills one in.
  class GroupStack {
   public:
    void clear() { depth_ = 0; }
    void push_back(const Group& group) {
      if (depth_ < slots_.size()) [[likely]] {
        slots_[depth_] = group;
        ++depth_;
      } else {
        grow(group);
      }
    }
    void pop_back() { --depth_; }
    Group& back() { return slots_[depth_ - 1]; }
    std::size_t size() const { return depth_; }

   private:
    void grow(const Group& group) {
      slots_.push_back(group);
      ++depth_;
    }
    std::vector<Group> slots_;
    std::size_t depth_ = 0;
  };
  GroupStack stack_;
  // The group written last directly inside the outer parentheses, for reversion.
  bool haveLastTopGroup_ = false;
  bool lastTopGroupCompleted_ = false;
  bool lastTopGroupHoldsData_ = false;
  std::size_t lastTopGroupFirst_ = 0;
  int lastTopGroupRepeat_ = 1;
  long long items_ = 0;  // items taken by this statement
};

}  // namespace niwelak
