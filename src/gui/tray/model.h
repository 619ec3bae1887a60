// What every icon backend shares beside the public interface: the tooltip as the platform receives it.
#pragma once

#include <string>
#include <string_view>

namespace korvane::gui::tray {

// The longest tooltip in UTF-16 code units: the notification area's record holds 128 with the terminator.
inline constexpr size_t maxTipUnits = 127;

// The tooltip as UTF-16: tip, or "Korvane" when tip is empty, cut to maxTipUnits code units without
// splitting a surrogate pair.
std::u16string tipUTF16(std::string_view tip);

// The same tooltip back in UTF-8, for backends that take UTF-8 text.
std::string tipText(std::string_view tip);

}  // namespace korvane::gui::tray
