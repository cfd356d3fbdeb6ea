#pragma once
// Text taken from a file a user handed the tool, made fit to stand in a
// message: a damaged file must not garble the line that reports on it, nor
// send a terminal the control sequences it happens to hold.
#include <string>
#include <string_view>

namespace niwelak::generate {

// `text` as it stands where it is printable UTF-8; a control character (C0,
// DEL, C1) or a byte that is not UTF-8 becomes \xHH, one for each byte.  A
// text that is printable already comes back unchanged.
std::string shownText(std::string_view text);

}  // namespace niwelak::generate
