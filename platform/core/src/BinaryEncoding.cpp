#include <zorcore/BinaryEncoding.h>

#include <boost/archive/iterators/base64_from_binary.hpp>
#include <boost/archive/iterators/binary_from_base64.hpp>
#include <boost/archive/iterators/transform_width.hpp>

#include <algorithm>

namespace zorcore {

namespace {

namespace it = boost::archive::iterators;
using Encoder = it::base64_from_binary<it::transform_width<const unsigned char*, 6, 8>>;
using Decoder = it::transform_width<it::binary_from_base64<const char*>, 8, 6>;

bool IsBase64Digit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::string EncodeBinaryDataToUTF8String(const std::vector<unsigned char>& bytes)
{
    return EncodeBinaryDataToUTF8String(bytes.data(), bytes.size());
}

std::string EncodeBinaryDataToUTF8String(const void* data, std::size_t size)
{
    if (size == 0)
        return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The encoder yields the digits of the last partial group; the padding is ours.
    std::string text(Encoder(bytes), Encoder(bytes + size));
    text.append((3 - size % 3) % 3, '=');
    return text;
}

bool DecodeBinaryDataFromUTF8String(const std::string& text, std::vector<unsigned char>& outBytes)
{
    // Everything up to the first character outside the alphabet (the padding included) is
    // decoded, so a failure still keeps what came before the fault.
    const std::size_t digits =
        static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), IsBase64Digit) - text.begin());
    outBytes.clear();
    if (digits > 0) {
        outBytes.reserve(digits * 3 / 4);
        const char* begin = text.data();
        // Whole bytes only: the bits of a trailing partial byte are dropped.
        const std::size_t whole = digits * 6 / 8;
        Decoder decoder(begin);
        for (std::size_t i = 0; i < whole; ++i, ++decoder)
            outBytes.push_back(static_cast<unsigned char>(*decoder));
    }

    // Padded text comes in whole groups of four; decoding may have stopped only at one or two
    // '=' that complete the last group.
    if (text.size() % 4 != 0)
        return false;
    const std::size_t rest = text.size() - digits;
    switch (rest) {
    case 0:
        return true;
    case 1:
        return text[digits] == '=' && digits % 4 == 3;
    case 2:
        return text[digits] == '=' && text[digits + 1] == '=' && digits % 4 == 2;
    default:
        return false;
    }
}

} // namespace zorcore
