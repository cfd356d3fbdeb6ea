#include "program/textio/format_control.h"

#include <algorithm>

#include "program/textio/field_render.h"

namespace niwelak {
namespace {

constexpr int ERR_LITERAL_BEYOND_RECORD = 2501;
constexpr int ERR_FIELD_BEYOND_RECORD = 2504;
constexpr int ERR_I_WITH_REAL = 2525;
constexpr int ERR_FE_WITH_INTEGER = 2527;
constexpr int ERR_REVERSION_WITHOUT_DATA = 2548;

}  // namespace

FormatControl::FormatControl(std::string_view format, int maxRecordLength, RecordSink& sink)
    : own_(compileFormat(format)), sink_(sink) {
  start(own_, maxRecordLength);
}

void FormatControl::start(const FormatProgram& program, int maxRecordLength) {
  program_ = &program;
  if (maxLength_ != maxRecordLength || record_.size() != static_cast<std::size_t>(maxRecordLength)) {
    maxLength_ = maxRecordLength;
    record_.assign(static_cast<std::size_t>(maxRecordLength), ' ');
  } else {
    // An earlier statement may have stopped with characters in its record.
    std::fill_n(record_.begin(), h_ - 1, ' ');
  }
  p_ = 1;
  h_ = 1;
  pc_ = 0;
  afterDescriptor_ = false;
  stack_.clear();
  // The whole text is the bottom entry.
  items_ = 0;
  stack_.push_back(Group{1, 0, 0, false, 0});
  haveLastTopGroup_ = false;
  lastTopGroupCompleted_ = false;
  lastTopGroupHoldsData_ = false;
  lastTopGroupFirst_ = 0;
  lastTopGroupRepeat_ = 1;
}

int FormatControl::putInteger(Integer value) {
  const Kind kind = Kind::Integer;
  return advance(&kind, value, 0.0f);
}

int FormatControl::putReal(Real value) {
  const Kind kind = Kind::Real;
  // The common way of a list of Reals: the last item was taken by a repeated
  // field that has repetitions left, and a separator or parenthesis follows
  // it, so this item meets the same descriptor again, as advance() would
  // find it.
  if (afterDescriptor_) {
    const FormatStep::Kind next = program_->steps[pc_].kind;
    Group& top = stack_.back();
    if (top.pseudo && top.remaining > 0 &&
        (next == FormatStep::Kind::Comma || next == FormatStep::Kind::Slash || next == FormatStep::Kind::Close)) {
      afterDescriptor_ = false;
      --top.remaining;
      pc_ = top.first;
      return takeDescriptor(program_->steps[pc_], kind, 0, value);
    }
  }
  return advance(&kind, 0, value);
}

int FormatControl::end() {
  // The common ends of a statement whose last item was taken by a repeated
  // field: repetitions are left over, or the field's group closes at the
  // final parenthesis.  Either way advance() would stop there, as here.
  if (afterDescriptor_) {
    const FormatStep::Kind next = program_->steps[pc_].kind;
    Group& top = stack_.back();
    if (top.pseudo &&
        (next == FormatStep::Kind::Comma || next == FormatStep::Kind::Slash || next == FormatStep::Kind::Close)) {
      if (top.remaining > 0) {
        afterDescriptor_ = false;
        return emitRecord();
      }
      if (next == FormatStep::Kind::Close && stack_.size() == 2) {
        afterDescriptor_ = false;
        stack_.pop_back();
        ++pc_;
        return emitRecord();
      }
    }
  }
  if (const int error = advance(nullptr, 0, 0.0f); error != 0) return error;
  return emitRecord();
}

int FormatControl::emitRecord() {
  const int length = h_ - 1;
  const int error = sink_.emit(std::string_view(record_.data(), static_cast<std::size_t>(length)));
  std::fill_n(record_.begin(), length, ' ');
  p_ = 1;
  h_ = 1;
  return error;
}

int FormatControl::writeText(std::string_view text) {
  if (text.empty()) return 0;
  if (p_ - 1 + static_cast<long long>(text.size()) > maxLength_) return ERR_LITERAL_BEYOND_RECORD;
  std::copy(text.begin(), text.end(), record_.begin() + (p_ - 1));
  p_ += static_cast<int>(text.size());
  h_ = std::max(h_, p_);
  return 0;
}

[[gnu::always_inline]] inline int FormatControl::handleDescriptor(const FormatStep& descriptor, Kind kind,
                                                                   Integer integerValue, Real realValue) {
  if (descriptor.letter == 'I' && kind != Kind::Integer) return ERR_I_WITH_REAL;
  if (descriptor.letter != 'I' && kind != Kind::Real) return ERR_FE_WITH_INTEGER;
  const int w = descriptor.value;
  if (p_ - 1 + static_cast<long long>(w) > maxLength_) return ERR_FIELD_BEYOND_RECORD;
  char* field = record_.data() + (p_ - 1);
  switch (descriptor.letter) {
    case 'I':
      renderIntegerField(integerValue, w, field);
      break;
    case 'F':
      renderFixedField(realValue, w, descriptor.length, field);
      break;
    default:
      renderExponentField(realValue, w, descriptor.length, field);
      break;
  }
  p_ += w;
  h_ = std::max(h_, p_);
  ++items_;
  return 0;
}

// The waiting item at a descriptor step, format control then resting just
// after it.
int FormatControl::takeDescriptor(const FormatStep& descriptor, Kind kind, Integer integerValue, Real realValue) {
  if (descriptor.error != 0) return descriptor.error;
  if (const int error = handleDescriptor(descriptor, kind, integerValue, realValue); error != 0) return error;
  ++pc_;
  afterDescriptor_ = true;
  return 0;
}

// Enters a group whose first step is the next one.  A group directly inside
// the outer parentheses is remembered for reversion.
void FormatControl::openGroup(int repeat) {
  if (stack_.size() == 1) {
    haveLastTopGroup_ = true;
    lastTopGroupCompleted_ = false;
    lastTopGroupHoldsData_ = false;
    lastTopGroupFirst_ = pc_;
    lastTopGroupRepeat_ = repeat;
  }
  stack_.push_back(Group{repeat, repeat - 1, pc_, false, items_});
}

// Runs format control until the waiting item has been rendered, or, with no
// item waiting (end of statement), until the next data descriptor or the
// final parenthesis.
int FormatControl::advance(const Kind* waiting, Integer integerValue, Real realValue) {
  using Step = FormatStep::Kind;
  const std::vector<FormatStep>& steps = program_->steps;
  for (;;) {
    const FormatStep& step = steps[pc_];

    if (afterDescriptor_ && (step.kind == Step::Comma || step.kind == Step::Slash || step.kind == Step::Close)) {
      afterDescriptor_ = false;
      Group& top = stack_.back();
      if (top.pseudo) {
        if (top.remaining > 0) {
          // A repeated field is met again: at the end of a statement that
          // is a data descriptor, which ends the statement.
          if (waiting == nullptr) return 0;
          --top.remaining;
          pc_ = top.first;
          continue;
        }
        stack_.pop_back();
      }
    }

    switch (step.kind) {
      case Step::Error:
        return step.value;
      case Step::Comma:
        ++pc_;
        continue;
      case Step::Slash:
        ++pc_;
        if (const int error = emitRecord(); error != 0) return error;
        continue;
      case Step::Close: {
        ++pc_;
        if (stack_.size() == 1) {
          if (waiting == nullptr) return 0;
          if (items_ == 0) return ERR_REVERSION_WITHOUT_DATA;
          if (const int error = emitRecord(); error != 0) return error;
          if (haveLastTopGroup_ && lastTopGroupCompleted_ && lastTopGroupHoldsData_) {
            stack_.push_back(Group{lastTopGroupRepeat_, lastTopGroupRepeat_ - 1, lastTopGroupFirst_, false, items_});
            lastTopGroupCompleted_ = false;
            pc_ = lastTopGroupFirst_;
          } else {
            pc_ = 0;
          }
          continue;
        }
        Group& group = stack_.back();
        if (group.remaining > 0) {
          --group.remaining;
          pc_ = group.first;
          continue;
        }
        const bool groupHoldsData = holdsData(group);
        stack_.pop_back();
        if (stack_.size() == 1) {
          lastTopGroupCompleted_ = true;
          lastTopGroupHoldsData_ = groupHoldsData;
        }
        continue;
      }
      case Step::Text:
        if (const int error = writeText(std::string_view(program_->characters)
                                            .substr(static_cast<std::size_t>(step.value),
                                                    static_cast<std::size_t>(step.length)));
            error != 0) {
          return error;
        }
        ++pc_;
        continue;
      case Step::Skip:
        // A skip never carries the position past the end of the record: a
        // later character there is reported by the write that needs it.
        p_ = static_cast<int>(std::min<long long>(static_cast<long long>(p_) + step.value, maxLength_ + 1LL));
        h_ = std::max(h_, p_);
        ++pc_;
        continue;
      case Step::Open:
        ++pc_;
        openGroup(step.value);
        continue;
      case Step::Repeat:
        if (waiting == nullptr) return 0;
        // A repeated field is a one-item group: its later repetitions take
        // its descriptor again.
        ++pc_;
        stack_.push_back(Group{step.value, step.value - 1, pc_, true, items_});
        continue;
      case Step::Descriptor:
        if (waiting == nullptr) return 0;
        return takeDescriptor(step, *waiting, integerValue, realValue);
    }
  }
}

}  // namespace niwelak
