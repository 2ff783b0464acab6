// The support contacts that the menus show, fixed when the door is built.
// Each has exactly its width (telephone 13, FidoNet node 9) so that the
// screens keep their layout; a contact takes 25 columns on every screen.
#pragma once

#include <string_view>

inline constexpr std::string_view RbbsSupportPhone = "(555)014-2737";
inline constexpr std::string_view RbbsSupportNode = "1:105/710";
inline constexpr std::string_view QuickSupportPhone = "(555)014-2738";
inline constexpr std::string_view QuickSupportNode = "1:105/711";

static_assert(RbbsSupportPhone.size() == 13 && QuickSupportPhone.size() == 13);
static_assert(RbbsSupportNode.size() == 9 && QuickSupportNode.size() == 9);
