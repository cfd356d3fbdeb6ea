/*
 * Carries out a parsed format in the manner of Fortran output: it lays out literals and numbers in
 * a blank-filled buffer and hands each finished record to the sink. Every item goes through
 * advance, which walks the steps until a data descriptor takes the item, then returns with its
 * place kept in pos_ and stack_ for the next call. A statement is any number of putInteger and
 * putReal calls followed by end; restart makes the object ready for another. A result of 0 means
 * success, and other values are error codes.
 */
#include "textio/format_control.h"

#include <algorithm>

#include "textio/field_render.h"

namespace niwelak {
namespace {

constexpr int ERR_LITERAL_BEYOND_RECORD = 2501;
constexpr int ERR_FIELD_BEYOND_RECORD = 2504;
constexpr int ERR_I_WITH_REAL = 2525;
constexpr int ERR_FE_WITH_INTEGER = 2527;
constexpr int ERR_TEXT_ENDS_EARLY = 2529;
constexpr int ERR_MISSING_SEPARATOR = 2536;
constexpr int ERR_REVERSION_WITHOUT_DATA = 2548;

using StepKind = FormatText::Kind;

}  // namespace

// format_ and steps_ point into own_, so own_ has to be constructed before them.
FormatControl::FormatControl(std::string_view format, int maxRecordLength, RecordSink& sink)
    : own_(std::in_place, format), format_(&*own_), steps_(&own_->steps()), maxLength_(maxRecordLength), sink_(sink),
      record_(static_cast<std::size_t>(maxRecordLength), ' ') {}

// Keeps only pointers to the caller's format, which must therefore outlive this object.
FormatControl::FormatControl(const FormatText& format, int maxRecordLength, RecordSink& sink)
    : format_(&format), steps_(&format.steps()), maxLength_(maxRecordLength), sink_(sink),
      record_(static_cast<std::size_t>(maxRecordLength), ' ') {}

// Drops a record not yet emitted and forgets the place in the format, so it also serves after an
// error.
void FormatControl::restart() {
  // h_ is one past the furthest position reached, and everything from there on is still blank.
  // This has to run before h_ is reset.
  std::fill_n(record_.begin(), std::min<std::size_t>(record_.size(), static_cast<std::size_t>(h_ - 1)), ' ');
  p_ = 1;
  h_ = 1;
  pos_ = 0;
  firstItem_ = 0;
  started_ = false;
  separatorExpected_ = false;
  afterDescriptor_ = false;
  stack_.clear();
  haveLastTopGroup_ = false;
  lastTopGroupCompleted_ = false;
  lastTopGroupHoldsData_ = false;
  lastTopGroupFirst_ = 0;
  lastTopGroupRepeat_ = 1;
  anyData_ = false;
}

int FormatControl::putInteger(Integer value) {
  const Kind kind = Kind::Integer;
  return advance(&kind, value, 0.0f);
}

int FormatControl::putReal(Real value) {
  const Kind kind = Kind::Real;
  return advance(&kind, 0, value);
}

// Writes the literals and slashes that follow the last item, up to the next data descriptor, then
// emits the record even if it is empty. After an error that last record is not emitted.
int FormatControl::end() {
  if (const int error = advance(nullptr, 0, 0.0f); error != 0) return error;
  return emitRecord();
}

int FormatControl::emitRecord() {
  const int length = h_ - 1;
  // The view points into record_, which is blanked right after the call, so the sink must use or
  // copy the text before it returns.
  const int error = sink_.emit(std::string_view(record_.data(), static_cast<std::size_t>(length)));
  std::fill_n(record_.begin(), length, ' ');
  p_ = 1;
  h_ = 1;
  return error;
}

int FormatControl::writeText(std::string_view text) {
  if (text.empty()) return 0;
  // With a maximum of 10 and p_ at 9, three characters would need 8 + 3 = 11 positions: the error
  // is returned and nothing is written. The sum is taken in long long so that it cannot overflow.
  if (p_ - 1 + static_cast<long long>(text.size()) > maxLength_) return ERR_LITERAL_BEYOND_RECORD;
  std::copy(text.begin(), text.end(), record_.begin() + (p_ - 1));
  p_ += static_cast<int>(text.size());
  h_ = std::max(h_, p_);
  return 0;
}

int FormatControl::handleDescriptor(const Step& descriptor, Kind kind, Integer integerValue, Real realValue) {
  // The letter and the type of the item must agree; there is no conversion between Integer and
  // Real.
  if (descriptor.letter == 'I' && kind != Kind::Integer) return ERR_I_WITH_REAL;
  if (descriptor.letter != 'I' && kind != Kind::Real) return ERR_FE_WITH_INTEGER;
  if (p_ - 1 + static_cast<long long>(descriptor.w) > maxLength_) return ERR_FIELD_BEYOND_RECORD;
  char* field = record_.data() + (p_ - 1);
  switch (descriptor.letter) {
    case 'I':
      renderIntegerField(integerValue, descriptor.w, field);
      break;
    case 'F':
      renderFixedField(realValue, descriptor.w, descriptor.d, field);
      break;
    default:
      renderExponentField(realValue, descriptor.w, descriptor.d, field);
      break;
  }
  p_ += descriptor.w;
  h_ = std::max(h_, p_);
  // Marks all open groups, since data in an inner group also counts for those around it. Reversion
  // relies on this to choose a group that can take an item.
  for (Group& g : stack_) g.holdsData = true;
  anyData_ = true;
  return 0;
}

// Enters a group whose first item is the next step.  A group directly
// inside the outer parentheses is remembered for reversion.
void FormatControl::openGroup(int repeat) {
  // One entry on the stack means that only the outer parentheses are open.
  if (stack_.size() == 1) {
    haveLastTopGroup_ = true;
    lastTopGroupCompleted_ = false;
    lastTopGroupHoldsData_ = false;
    lastTopGroupFirst_ = pos_;
    lastTopGroupRepeat_ = repeat;
  }
  // The first pass is already under way, so a repeat count of 3 leaves 2. pos_ must already be
  // past the opening parenthesis.
  stack_.push_back(Group{repeat, repeat - 1, pos_, false, false});
}

// Runs format control until the waiting item has been rendered, or, with no
// item waiting (end of statement), until the next data descriptor or the
// final parenthesis.
int FormatControl::advance(const Kind* waiting, Integer integerValue, Real realValue) {
  const std::vector<Step>& steps = *steps_;
  if (!started_) {
    started_ = true;
    if (steps[0].error != 0) return steps[0].error;
    pos_ = 1;
    firstItem_ = pos_;
    stack_.push_back(Group{1, 0, pos_, false, false});
  }

  for (;;) {
    const Step& step = steps[pos_];
    // Tested before the separator, so a text without its final parenthesis gets this error and not
    // the one for a missing separator.
    if (step.kind == StepKind::End) return ERR_TEXT_ENDS_EARLY;

    // Set after a literal, a skip or a descriptor. As advance returns once an item is rendered, a
    // separator missing after a descriptor is reported by the next call.
    if (separatorExpected_) {
      if (step.kind != StepKind::Comma && step.kind != StepKind::Slash && step.kind != StepKind::Close) {
        return ERR_MISSING_SEPARATOR;
      }
      separatorExpected_ = false;
      if (afterDescriptor_) {
        afterDescriptor_ = false;
        Group& top = stack_.back();
        // For 3I5 the first item leaves remaining at 2. Items two and three each lower it and
        // return to the descriptor; at item four it is 0, the entry is popped and the separator is
        // handled as usual.
        if (top.pseudo) {
          if (top.remaining > 0) {
            // A repeated field is met again: at the end of a statement that
            // is a data descriptor, which ends the statement.
            if (waiting == nullptr) return 0;
            --top.remaining;
            pos_ = top.first;
            continue;
          }
          // Must be popped before a closing parenthesis is handled, because the stack size tells
          // there which group is closing.
          stack_.pop_back();
        }
      }
    }

    switch (step.kind) {
      case StepKind::Comma:
        ++pos_;
        continue;
      case StepKind::Slash:
        ++pos_;
        // Each slash ends a record, so two in a row produce an empty one.
        if (const int error = emitRecord(); error != 0) return error;
        continue;
      case StepKind::Close: {
        ++pos_;
        if (stack_.size() == 1) {
          if (waiting == nullptr) return 0;
          // Without this test a format with no data descriptor would be run through forever in
          // search of a place for the item.
          if (!anyData_) return ERR_REVERSION_WITHOUT_DATA;
          if (const int error = emitRecord(); error != 0) return error;
          // Reversion: with (I3,2(F5.1)) the fourth item starts a new record and reuses 2(F5.1)
          // with its count, and I3 is not met again. If the last group took no data, as in
          // (I3,('x')), control goes back to the first item, since repeating that group could
          // never place one.
          if (haveLastTopGroup_ && lastTopGroupCompleted_ && lastTopGroupHoldsData_) {
            stack_.push_back(Group{lastTopGroupRepeat_, lastTopGroupRepeat_ - 1, lastTopGroupFirst_, false, false});
            lastTopGroupCompleted_ = false;
            pos_ = lastTopGroupFirst_;
          } else {
            pos_ = firstItem_;
          }
          continue;
        }
        Group& group = stack_.back();
        if (group.remaining > 0) {
          --group.remaining;
          pos_ = group.first;
          continue;
        }
        // Copied first, because group refers to the stack entry that pop_back destroys.
        const bool holdsData = group.holdsData;
        stack_.pop_back();
        // Only parenthesized groups get here; a repeated field such as 2I3 is popped above and is
        // never a target of reversion.
        if (stack_.size() == 1) {
          lastTopGroupCompleted_ = true;
          lastTopGroupHoldsData_ = holdsData;
        }
        continue;
      }
      case StepKind::Literal:
        ++pos_;
        if (const int error = writeText(format_->literal(step)); error != 0) return error;
        separatorExpected_ = true;
        continue;
      case StepKind::Open:
        ++pos_;
        openGroup(step.count);
        continue;
      case StepKind::Skip:
        ++pos_;
        // A skip never carries the position past the end of the record: a
        // later character there is reported by the write that needs it.
        p_ = static_cast<int>(std::min<long long>(static_cast<long long>(p_) + step.count, maxLength_ + 1LL));
        // Skipped positions count towards the length even if nothing follows: after two
        // characters, a skip of 3 gives a record of 5.
        h_ = std::max(h_, p_);
        separatorExpected_ = true;
        continue;
      case StepKind::RepeatCount: {
        // Returns before pos_ moves, so the end of a statement consumes no descriptor.
        if (waiting == nullptr) return 0;
        // A repeated field is a one-item group: its later repetitions take
        // the descriptor again.
        ++pos_;
        stack_.push_back(Group{step.count, step.count - 1, pos_, true, false});
        const Step& descriptor = steps[pos_];
        ++pos_;
        // An error stored in a step surfaces only when control reaches it, after earlier items
        // have been rendered.
        if (descriptor.error != 0) return descriptor.error;
        if (const int error = handleDescriptor(descriptor, *waiting, integerValue, realValue); error != 0) {
          return error;
        }
        separatorExpected_ = true;
        afterDescriptor_ = true;
        return 0;
      }
      // Serves single fields and also the later rounds of a repeated field, whose first round is
      // handled above.
      case StepKind::Descriptor:
        if (waiting == nullptr) return 0;
        ++pos_;
        if (step.error != 0) return step.error;
        if (const int error = handleDescriptor(step, *waiting, integerValue, realValue); error != 0) return error;
        separatorExpected_ = true;
        afterDescriptor_ = true;
        return 0;
      case StepKind::Start:
      case StepKind::Fault:
      case StepKind::End:
        break;
    }
    return step.error;
  }
}

}  // namespace niwelak
