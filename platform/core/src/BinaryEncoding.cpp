#include <zorcore/BinaryEncoding.h>

#include <boost/beast/core/detail/base64.hpp>

namespace zorcore {

namespace base64 = boost::beast::detail::base64;

std::string EncodeBinaryDataToUTF8String(const std::vector<unsigned char>& bytes)
{
    return EncodeBinaryDataToUTF8String(bytes.data(), bytes.size());
}

std::string EncodeBinaryDataToUTF8String(const void* data, std::size_t size)
{
    std::string text(base64::encoded_size(size), '\0');
    if (size > 0)
        text.resize(base64::encode(text.data(), data, size));
    return text;
}

bool DecodeBinaryDataFromUTF8String(const std::string& text, std::vector<unsigned char>& outBytes)
{
    outBytes.assign(base64::decoded_size(text.size()) + 3, 0);
    // The decoder stops at the first character outside the alphabet or at the padding.
    const auto [written, read] = base64::decode(outBytes.data(), text.data(), text.size());
    outBytes.resize(written);

    // Padded text comes in whole groups of four; the decoder must have stopped only at
    // one or two '=' that complete the last group.
    if (text.size() % 4 != 0)
        return false;
    const std::size_t rest = text.size() - read;
    switch (rest) {
    case 0:
        return true;
    case 1:
        return text[read] == '=' && read % 4 == 3;
    case 2:
        return text[read] == '=' && text[read + 1] == '=' && read % 4 == 2;
    default:
        return false;
    }
}

} // namespace zorcore
