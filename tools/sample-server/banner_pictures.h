#pragma once
// Banner pictures for the vendor's FTP account: small GIF89a files written by hand, one of them
// animated.

#include <string>
#include <string_view>

namespace bidmoor::sample {

// The GIF bytes of banner `index` (0-based, in the order of the banner list).
std::string BannerPicture(std::size_t index);

// Writes every banner picture named by the banner list into `directory` (which must exist).
bool WriteBannerPictures(const std::string& directory);

} // namespace bidmoor::sample
