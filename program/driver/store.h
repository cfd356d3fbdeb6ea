#pragma once
// The program-wide store: every variable and array of the program, created
// once with static storage duration and living from start to stop.  The
// names are those that the console and results-file texts print.
#include <array>

#include "program/synthesis/complex_spectrum.h"
#include "program/textio/numbers.h"

namespace niwelak {

inline constexpr Integer MAX_NX = 1024;
inline constexpr Integer MAX_NY = 2;
inline constexpr Integer MAX_ND = 513;

struct Store {
  // Constants, set once at start.
  Real PI = 0.0f;
  Real PI2 = 0.0f;
  std::array<Real, 19> WETAB{};
  std::array<Real, 19> GWMTAB{};

  // The answer to every yes/no or option question of the dialogue.  One
  // variable for all of them, kept from pass to pass: a null answer ("/")
  // leaves whatever the last such question set, whichever question it was.
  Integer ANSWER = 0;

  // Dialogue (input mode, grid, band).
  Real SLA = 0.0f;
  Integer IST = 0;
  Integer IFILTR = 0;
  Integer NX = MAX_NX;
  Integer NY = MAX_NY;
  Integer ND = MAX_ND;
  Real DEX = 0.0f, DEY = 0.0f, ALX = 0.0f, ALY = 0.0f;
  Real WL = 0.0f, WU = 0.0f, DF2 = 0.0f;
  Real OMODD = 0.0f, OMODG = 0.0f, DOMEGA = 0.0f, OMEGA0 = 0.0f;

  // Road class and coherence.
  Integer IPSD = 0;
  Integer NRKOD = 0;
  Real WE = 0.0f, GWM0 = 0.0f, WKO = 0.0f;

  // Spectrum and synthesis.
  std::array<Real, MAX_ND> OMEGA{};
  std::array<Real, MAX_ND> GWM{};
  std::array<Complex, MAX_NX> CWORK{};
  std::array<Real, MAX_NX> TRACE1{};
  std::array<Real, MAX_NX> TRACE2{};
  Integer IY = 0;
  Real YDIST = 0.0f;
  Real H = 0.0f;

  // Realization grid ZXY(1024, 2, 3), first index fastest.
  std::array<Real, MAX_NX * MAX_NY * 3> ZXY{};

  // Profile of the first trace, its spline table and statistics.
  std::array<Real, MAX_NX + 1> X{};
  Integer NSPL = 0;
  Real X1 = 0.0f;
  std::array<Real, 4 * MAX_NX> WPRDX{};
  std::array<Real, MAX_NX + 1> SPLM{}, SPLE{}, SPLG{}, SPLR{};
  std::array<Real, 5> STATX{};
  std::array<Real, 5 * 3> STAT{};  // STAT(5, 3), column L for layer L
};

extern Store store;

}  // namespace niwelak
