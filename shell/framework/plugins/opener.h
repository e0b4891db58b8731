#pragma once

#include <string_view>

#include "framework/plugin.h"

namespace tarvix::framework::plugins {

// Opens external links with the system's default handler: the page script
// takes over qualifying link clicks; `open_url` hands the address over,
// `reveal_item_in_dir` shows a file's folder.
[[nodiscard]] Plugin opener();

// True when `url`'s scheme (case-insensitive) is http, https, mailto or tel.
[[nodiscard]] bool is_openable_url(std::string_view url);

}  // namespace tarvix::framework::plugins
