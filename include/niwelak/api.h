#pragma once
// What the shared library exports: the functions and classes declared in
// these headers.  The library is built with every other symbol hidden, so
// the code it is made of (and its FFTW and fmt) never clashes with a
// program's own.
#define NIWELAK_API __attribute__((visibility("default")))
