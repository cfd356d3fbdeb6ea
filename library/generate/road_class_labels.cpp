#include "library/generate/road_class_labels.h"

#include <array>

#include "program/spectrum/road_classes.h"

namespace niwelak::generate {
namespace {

struct Row {
  const char* type;
  const char* condition;
  const char* englishType;
  const char* englishCondition;
};

// Codes 1 to 19.
constexpr std::array<Row, 19> FIRST_CATALOGUE = {{
    {"Cementobeton", "bardzo dobry", "cement concrete", "very good"},
    {"Cementobeton", "dobry", "cement concrete", "good"},
    {"Cementobeton", "sredni", "cement concrete", "average"},
    {"Cementobeton", "zly", "cement concrete", "poor"},
    {"Asfaltobeton", "bardzo dobry", "asphalt concrete", "very good"},
    {"Asfaltobeton", "dobry", "asphalt concrete", "good"},
    {"Asfaltobeton", "sredni", "asphalt concrete", "average"},
    {"Tluczen", "dobry", "broken stone", "good"},
    {"Tluczen", "sredni", "broken stone", "average"},
    {"Tluczen", "zly", "broken stone", "poor"},
    {"Tluczen", "bardzo zly", "broken stone", "very poor"},
    {"Bruk", "dobry", "cobblestone", "good"},
    {"Bruk", "sredni", "cobblestone", "average"},
    {"Bruk", "zly", "cobblestone", "poor"},
    {"Bruk", "bardzo zly", "cobblestone", "very poor"},
    {"Droga nieutwardzona", "dobry", "unpaved road", "good"},
    {"Droga nieutwardzona", "sredni", "unpaved road", "average"},
    {"Droga nieutwardzona", "zly", "unpaved road", "poor"},
    {"Droga nieutwardzona", "bardzo zly", "unpaved road", "very poor"},
}};

// Codes 31 to 36: the class letter stands where the road type would.
constexpr std::array<Row, 6> ISO_CATALOGUE = {{
    {"B", "bardzo dobra", "ISO class B", "very good"},
    {"C", "dobra", "ISO class C", "good"},
    {"D", "srednia", "ISO class D", "average"},
    {"E", "zla", "ISO class E", "poor"},
    {"F", "bardzo zla", "ISO class F", "very poor"},
    {"G", "(brak kwalifikacji)", "ISO class G", "no classification"},
}};

RoadClassLabel labelOf(const Row& row) {
  return {std::string(row.type) + " " + row.condition, row.englishType, row.englishCondition};
}

}  // namespace

std::optional<RoadClassLabel> catalogueLabel(int code) {
  if (code >= 1 && code <= static_cast<int>(FIRST_CATALOGUE.size())) {
    return labelOf(FIRST_CATALOGUE[static_cast<std::size_t>(code - 1)]);
  }
  if (code >= ISO_FIRST_CODE && code <= ISO_LAST_CODE) {
    return labelOf(ISO_CATALOGUE[static_cast<std::size_t>(code - ISO_FIRST_CODE)]);
  }
  return std::nullopt;
}

}  // namespace niwelak::generate
