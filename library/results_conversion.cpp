#include "library/results_conversion.h"

namespace niwelak::library {
namespace {

template <typename To, typename From, typename Convert>
std::vector<To> each(const std::vector<From>& from, Convert convert) {
  std::vector<To> to;
  to.reserve(from.size());
  for (const From& f : from) to.push_back(convert(f));
  return to;
}

template <typename To, typename From, typename Convert>
std::optional<To> maybe(const std::optional<From>& from, Convert convert) {
  return from ? std::optional<To>(convert(*from)) : std::nullopt;
}

}  // namespace

FieldState toPublic(tool::FieldState s) {
  switch (s) {
    case tool::FieldState::Number: return FieldState::Number;
    case tool::FieldState::Asterisks: return FieldState::Asterisks;
    case tool::FieldState::PlusInfinity: return FieldState::PlusInfinity;
    case tool::FieldState::MinusInfinity: return FieldState::MinusInfinity;
    case tool::FieldState::NotANumber: return FieldState::NotANumber;
  }
  return FieldState::NotANumber;
}

tool::FieldState toInternal(FieldState s) {
  switch (s) {
    case FieldState::Number: return tool::FieldState::Number;
    case FieldState::Asterisks: return tool::FieldState::Asterisks;
    case FieldState::PlusInfinity: return tool::FieldState::PlusInfinity;
    case FieldState::MinusInfinity: return tool::FieldState::MinusInfinity;
    case FieldState::NotANumber: return tool::FieldState::NotANumber;
  }
  return tool::FieldState::NotANumber;
}

Field toPublic(const tool::FieldValue& f) {
  return Field{f.value, toPublic(f.state), f.halfUnit, f.line, f.column, f.width};
}

tool::FieldValue toInternal(const Field& f) {
  tool::FieldValue v;
  v.value = f.value;
  v.state = toInternal(f.state);
  v.halfUnit = f.halfUnit;
  v.line = f.line;
  v.column = f.column;
  v.width = f.width;
  return v;
}

namespace {

Field P(const tool::FieldValue& f) { return toPublic(f); }
tool::FieldValue I(const Field& f) { return toInternal(f); }

StatisticalDescription toPublicDescription(const tool::StatisticalDescription& d) {
  return {P(d.NRKOD), P(d.WE), P(d.GWM0), P(d.WKO), P(d.ND), P(d.DOMEGA), P(d.WL), P(d.WU), P(d.DF2), P(d.OMODD),
          P(d.OMODG)};
}

tool::StatisticalDescription toInternalDescription(const StatisticalDescription& d) {
  return {I(d.NRKOD), I(d.WE), I(d.GWM0), I(d.WKO), I(d.ND), I(d.DOMEGA), I(d.WL), I(d.WU), I(d.DF2), I(d.OMODD),
          I(d.OMODG)};
}

}  // namespace

ResultsBlock toPublic(const tool::ResultsBlock& b) {
  ResultsBlock r;
  r.firstLine = b.firstLine;
  r.lastLine = b.lastLine;
  r.X1 = P(b.X1);
  r.NSPL = P(b.NSPL);
  r.H = P(b.H);
  r.WPRDX = each<SplineInterval>(b.WPRDX, [](const tool::SplineInterval& s) {
    return SplineInterval{P(s.AK), P(s.BK), P(s.CK), P(s.DK), s.line};
  });
  r.X1again = P(b.X1again);
  r.SLA = P(b.SLA);
  r.Hagain = P(b.Hagain);
  r.mean = P(b.mean);
  r.standardDeviation = P(b.standardDeviation);
  r.minimum = P(b.minimum);
  r.maximum = P(b.maximum);
  r.profile = each<ProfileNode>(b.profile, [](const tool::ProfileNode& n) {
    return ProfileNode{P(n.XOD), P(n.X), n.line};
  });
  r.IST = P(b.IST);
  r.IFILTR = maybe<Field>(b.IFILTR, P);
  r.SLAagain = P(b.SLAagain);
  r.NX = P(b.NX);
  r.NY = P(b.NY);
  r.DEX = P(b.DEX);
  r.DEY = P(b.DEY);
  r.ALX = P(b.ALX);
  r.ALY = P(b.ALY);
  r.statistical = maybe<StatisticalDescription>(b.statistical, toPublicDescription);
  return r;
}

tool::ResultsBlock toInternal(const ResultsBlock& b) {
  tool::ResultsBlock r;
  r.firstLine = b.firstLine;
  r.lastLine = b.lastLine;
  r.X1 = I(b.X1);
  r.NSPL = I(b.NSPL);
  r.H = I(b.H);
  r.WPRDX = each<tool::SplineInterval>(b.WPRDX, [](const SplineInterval& s) {
    return tool::SplineInterval{I(s.AK), I(s.BK), I(s.CK), I(s.DK), s.line};
  });
  r.X1again = I(b.X1again);
  r.SLA = I(b.SLA);
  r.Hagain = I(b.Hagain);
  r.mean = I(b.mean);
  r.standardDeviation = I(b.standardDeviation);
  r.minimum = I(b.minimum);
  r.maximum = I(b.maximum);
  r.profile = each<tool::ProfileNode>(b.profile, [](const ProfileNode& n) {
    return tool::ProfileNode{I(n.XOD), I(n.X), n.line};
  });
  r.IST = I(b.IST);
  r.IFILTR = maybe<tool::FieldValue>(b.IFILTR, I);
  r.SLAagain = I(b.SLAagain);
  r.NX = I(b.NX);
  r.NY = I(b.NY);
  r.DEX = I(b.DEX);
  r.DEY = I(b.DEY);
  r.ALX = I(b.ALX);
  r.ALY = I(b.ALY);
  r.statistical = maybe<tool::StatisticalDescription>(b.statistical, toInternalDescription);
  return r;
}

ResultsFile toPublic(const tool::ResultsFile& f) {
  ResultsFile r;
  r.blocks = each<ResultsBlock>(f.blocks, [](const tool::ResultsBlock& b) { return toPublic(b); });
  r.unreadable = each<UnreadableField>(f.unreadable, [](const tool::UnreadableField& u) {
    return UnreadableField{u.line, u.column, u.name, toPublic(u.state)};
  });
  return r;
}

LineAmplitudes toPublic(tool::LineAmplitudes a) {
  return a == tool::LineAmplitudes::Fixed ? LineAmplitudes::Fixed : LineAmplitudes::Random;
}

tool::LineAmplitudes toInternal(LineAmplitudes a) {
  return a == LineAmplitudes::Fixed ? tool::LineAmplitudes::Fixed : tool::LineAmplitudes::Random;
}

BlockCheck toPublic(const tool::BlockCheck& c) {
  BlockCheck r;
  r.index = c.index;
  if (c.amplitudes) r.amplitudes = toPublic(*c.amplitudes);
  r.checks = each<CheckOutcome>(c.checks, [](const tool::CheckOutcome& o) {
    return CheckOutcome{o.name, o.ran, o.applicable, o.deviation, o.bound, o.unit, o.where, o.note};
  });
  r.spectrumComparison = c.spectrumComparison;
  r.largestSpectrumDeviations = each<SpectrumLine>(c.largestSpectrumDeviations, [](const tool::SpectrumLine& l) {
    return SpectrumLine{l.K, l.omega, l.periodogram, l.model, l.relative, l.bound};
  });
  r.spectrumBands = each<SpectrumBand>(c.spectrumBands, [](const tool::SpectrumBand& b) {
    return SpectrumBand{b.firstK,   b.lastK,     b.lines,        b.omegaLow,
                        b.omegaHigh, b.meanRatio, b.allowedBelow, b.allowedAbove};
  });
  return r;
}

}  // namespace niwelak::library
