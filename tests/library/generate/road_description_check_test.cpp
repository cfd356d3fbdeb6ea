// What a road description may not be, each with the words the user is
// shown: the refusals of checkRoadDescription, one case a line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "library/generate/road_class_selection.h"
#include "library/generate/road_composition.h"
#include "niwelak/error.h"

namespace niwelak::generate {
namespace {

using Kind = RoadEvent::Kind;
using Shape = RoadEvent::Shape;

// Two sections of 50 m and 30 m at 0.1 m, a 10 m transition; a pothole
// at 20 m.
RoadDescription good() {
  RoadDescription d;
  RoadSection s;
  // The class is looked up by its letter and dereferenced at once, so 'C' must be a class the
  // catalogue knows.
  s.spectrum.roadClass = *iso8608Class('C');
  s.spectrum.waveLow = 0.5;
  // The band's upper end also serves the spectrum case below: raising waveLow to 30 puts it above
  // these 20, which must be refused as section 2's band.
  s.spectrum.waveHigh = 20.0;
  // One object is pushed twice and only its length changes, so both sections share a spectrum. The
  // lengths differ on purpose in effect: half of a 70 m transition, 35 m, fits in these 50 m but
  // not in the 30 m that follow, so that refusal names section 2.
  s.length = 50.0;
  d.sections.push_back(s);
  s.length = 30.0;
  d.sections.push_back(s);
  // The limits in the cases hang on this step: a transition or pothole of 0.05 m is under one
  // step, and a wave of 0.15 m is under two. The transition length is not set here, so it is the
  // description's default.
  d.road.step = 0.1;
  // Shape, ramp, height and the wave fields keep their defaults. The cases "a bevel of 0" and "a
  // step of no height" rely on that, as they change only the shape or the kind.
  RoadEvent e;
  e.kind = Kind::Pothole;
  e.at = 20.0;
  e.depth = 0.03;
  e.length = 0.5;
  d.events.push_back(e);
  return d;
}

// Each case spoils a fresh copy of the good description and looks for its own words in the
// refusal, so a description refused for another reason fails too.
TEST(RoadDescriptionCheck, RefusesWhatCannotBeMade) {
  struct Case {
    const char* name;
    // Edits the copy in place. A change should break one rule only, or the check may report a
    // different one first.
    std::function<void(RoadDescription&)> change;
    const char* message;  // a part of what the user is told
  };
  // The sections and events in the messages count from 1, while the changes index from 0. The
  // figures follow from good(): its sections end at 50 + 30 = 80 m, so changing a length there
  // means changing the messages here.
  const std::vector<Case> cases = {
      {"no section", [](RoadDescription& d) { d.sections.clear(); }, "at least one section"},
      {"a section of no length", [](RoadDescription& d) { d.sections[1].length = 0.0; },
       "section 2: the length must be a positive number of metres, not 0"},
      {"a negative length", [](RoadDescription& d) { d.sections[0].length = -5.0; }, "section 1: the length"},
      {"no step", [](RoadDescription& d) { d.road.step = 0.0; }, "the step must be a positive"},
      {"points given", [](RoadDescription& d) { d.road.points = 100; }, "length is that of its sections"},
      {"a transition of 0", [](RoadDescription& d) { d.transition = 0.0; },
       "the transition from section 1 into section 2 must be a positive number of metres, not 0"},
      {"a transition shorter than the step", [](RoadDescription& d) { d.sections[0].transition = 0.05; },
       "the transition from section 1 into section 2, 0.05 m, is shorter than the step, 0.1 m"},
      {"a negative transition", [](RoadDescription& d) { d.sections[0].transition = -1.0; }, "not -1"},
      {"a transition longer than its section", [](RoadDescription& d) { d.transition = 70.0; },
       "section 2 is 30 m long: half its transition, 35 m, must lie within it"},
      {"a middle section too short for both halves",
       [](RoadDescription& d) {
         // A copy of the last section goes in the middle, giving 50, 30 and 30 m. Only a middle
         // section has a transition at both ends, and 5 m + 5 m do not fit in the 9 m set next.
         d.sections.insert(d.sections.begin() + 1, d.sections[1]);
         d.sections[1].length = 9.0;
       },
       "section 2 is 9 m long: the halves of its transitions, 5 m and 5 m, must lie within it"},
      {"a section's spectrum", [](RoadDescription& d) { d.sections[1].spectrum.waveLow = 30.0; }, "section 2: the band"},
      {"a flat section made to a target",
       [](RoadDescription& d) {
         // Either setting alone is no contradiction. Together they are, since no scaling of a road
         // of zeros reaches an RMS of 0.01.
         d.sections[0].spectrum.roadClass.gwm0 = 0.0;
         d.sections[0].spectrum.targetRms = 0.01;
       },
       "section 1: a section of level 0 is flat"},
      {"a lead-in's blend longer than it", [](RoadDescription& d) {
         d.road.leadIn = 2.0;
         d.road.blend = 3.0;
       }, "the blend must be"},
      {"an event before the road", [](RoadDescription& d) { d.events[0].at = -1.0; },
       "event 1 (pothole) begins at -1 m, outside the road, which runs from 0 to 80 m"},
      {"an event past its end", [](RoadDescription& d) { d.events[0].at = 79.8; },
       "event 1 (pothole) runs from 79.8 m to 80.3 m, past the end of the road at 80 m"},
      {"a pothole of no depth", [](RoadDescription& d) { d.events[0].depth = 0.0; },
       "event 1 (pothole): the depth must be a positive number of metres, not 0"},
      {"a pothole shorter than the step", [](RoadDescription& d) { d.events[0].length = 0.05; },
       "is shorter than the step, 0.1 m"},
      {"bevels longer than the pothole",
       [](RoadDescription& d) {
         // Two ramps of 0.3 m take 0.6 m, more than the pothole's 0.5 m.
         d.events[0].shape = Shape::Bevelled;
         d.events[0].ramp = 0.3;
       },
       "its ramps of 0.3 m at each end do not fit in its length of 0.5 m"},
      {"a bevel of 0", [](RoadDescription& d) { d.events[0].shape = Shape::Bevelled; }, "the ramp must be a positive"},
      {"a hump's shape on a pothole", [](RoadDescription& d) { d.events[0].shape = Shape::Circular; },
       "a pothole has no shape circular"},
      {"a circular hump taller than a half circle",
       [](RoadDescription& d) {
         // The length of 0.5 m stays from the pothole, so the limit is 0.25 m and a height of 0.3
         // m is over it.
         d.events[0].kind = Kind::Hump;
         d.events[0].height = 0.3;
       },
       "a circular hump's height, 0.3 m, must be at most half its length, 0.25 m"},
      {"a step of no height", [](RoadDescription& d) { d.events[0].kind = Kind::Step; },
       "event 1 (step): the height must be a number of metres other than 0"},
      {"a step's ramp past the end",
       [](RoadDescription& d) {
         // Starting from an empty event drops the pothole's length and depth, so the extent comes
         // from the ramp: 79 m + 2 m = 81 m, beyond the 80 m road.
         d.events[0] = {};
         d.events[0].kind = Kind::Step;
         d.events[0].at = 79.0;
         d.events[0].height = 0.01;
         d.events[0].ramp = 2.0;
       },
       "runs from 79 m to 81 m, past the end"},
      {"a sine shorter than two steps",
       [](RoadDescription& d) {
         d.events[0].kind = Kind::Sine;
         d.events[0].amplitude = 0.01;
         d.events[0].wavelength = 0.15;
       },
       "the wavelength, 0.15 m, is shorter than two steps, 0.2 m"},
      {"a sine of part of a cycle",
       [](RoadDescription& d) {
         // A wavelength of 1 m is well over two steps, which leaves the broken cycle count as the
         // thing to refuse.
         d.events[0].kind = Kind::Sine;
         d.events[0].amplitude = 0.01;
         d.events[0].wavelength = 1.0;
         d.events[0].cycles = 2.5;
       },
       "the number of cycles must be a whole number from 1, not 2.5"},
      {"a sweep ending below two steps",
       [](RoadDescription& d) {
         // The sweep starts at an allowed 2 m and runs from 20 m to 30 m, inside the road, so only
         // its end wavelength is at fault.
         d.events[0].kind = Kind::Sweep;
         d.events[0].amplitude = 0.01;
         d.events[0].wavelength = 2.0;
         d.events[0].wavelengthEnd = 0.1;
         d.events[0].length = 10.0;
       },
       "the wavelength at its end, 0.1 m, is shorter than two steps"},
      {"a cleat's chamfers longer than it",
       [](RoadDescription& d) {
         d.events[0].kind = Kind::Cleat;
         d.events[0].height = 0.02;
         d.events[0].ramp = 0.3;
       },
       "its ramps of 0.3 m at each end do not fit"},
      {"an event of no width", [](RoadDescription& d) { d.events[0].width = 0.0; },
       "the width across the road must be a positive number of metres, not 0"},
      {"the second event", [](RoadDescription& d) {
         // The first event stays valid, so the refusal has to count to the second one.
         d.events.push_back(d.events[0]);
         d.events[1].kind = Kind::Joint;
         d.events[1].depth = -0.01;
       }, "event 2 (joint): the depth"},
  };
  // The unchanged description must pass first; otherwise every refusal below could come from
  // good() itself and prove nothing about its change.
  EXPECT_NO_THROW(checkRoadDescription(good()));
  for (const Case& c : cases) {
    RoadDescription d = good();
    c.change(d);
    try {
      checkRoadDescription(d);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const Error& e) {
      // Both the kind and the words are checked. An exception of another type is not caught here
      // and fails the test.
      EXPECT_EQ(e.kind(), Error::Kind::InvalidArgument) << c.name;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// What fits exactly is accepted: a section made of its two transitions'
// halves, an event to the road's very end, a circular hump of a half
// circle, ramps that meet in the middle.
TEST(RoadDescriptionCheck, AcceptsWhatJustFits) {
  RoadDescription d = good();
  // The sections become 50, 10 and 30 m once the middle one is shortened, so the road ends at 90 m
  // instead of 80 m.
  d.sections.insert(d.sections.begin() + 1, d.sections[1]);
  d.sections[1].length = 10.0;  // 5 m + 5 m
  d.events[0].at = 89.5;        // to 90 m, the end
  RoadEvent hump;
  hump.kind = Kind::Hump;
  hump.at = 10.0;
  // Exactly half the length, the tallest circular hump allowed; 0.3 m is refused above.
  hump.height = 0.25;
  hump.length = 0.5;
  d.events.push_back(hump);
  // Copied after the first event was moved to the road's end, so its position must be set again.
  // The length of 0.5 m is kept, and two ramps of 0.25 m fill it with no flat bottom left.
  RoadEvent bevelled = d.events[0];
  bevelled.at = 30.0;
  bevelled.shape = Shape::Bevelled;
  bevelled.ramp = 0.25;
  d.events.push_back(bevelled);
  EXPECT_NO_THROW(checkRoadDescription(d));
}

}  // namespace
}  // namespace niwelak::generate
