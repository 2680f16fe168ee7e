#pragma once

#include <string_view>

namespace zorweb {

// The control page, HTML with its CSS and JavaScript inline, built into the module from
// page/index.html: nothing is fetched from anywhere when a browser opens it.
class WebPage {
public:
    static std::string_view Html();
};

} // namespace zorweb
