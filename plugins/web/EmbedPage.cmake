# cmake -DIN=page.html -DOUT=WebPageData.cpp -P EmbedPage.cmake: the page as a byte array,
# so that no character of it needs escaping in C++.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp" "// Generated from page/index.html by EmbedPage.cmake.\n#include \"WebPage.h\"\n\nnamespace zorweb {\n\nnamespace {\nconst char kPage[] = {\n${bytes}0};\n} // namespace\n\nstd::string_view WebPage::Html()\n{\n    return std::string_view(kPage, ${size});\n}\n\n} // namespace zorweb\n")
file(RENAME "${OUT}.tmp" "${OUT}")
