#pragma once
// Tests of what must hold for every random stream, run once for each:
// TEST_P over a suite declared by EACH_STREAM_SUITE, GetParam() the stream.
#include <gtest/gtest.h>

#include <string>

#include "niwelak/road.h"

namespace niwelak::testing {

inline std::string streamTestName(const ::testing::TestParamInfo<RandomStream>& info) {
  return randomStreamName(info.param);
}

}  // namespace niwelak::testing

#define EACH_STREAM_SUITE(Suite)                                   \
  class Suite : public ::testing::TestWithParam<::niwelak::RandomStream> {}; \
  INSTANTIATE_TEST_SUITE_P(Streams, Suite,                         \
                           ::testing::Values(::niwelak::RandomStream::Philox, ::niwelak::RandomStream::Mt19937), \
                           ::niwelak::testing::streamTestName)
