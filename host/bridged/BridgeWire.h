#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zorcontrolsurfacehost {

// The byte form of one message between the host and a plug-in's bridge process: fixed-width
// little-endian scalars and length-prefixed texts, in the order both sides agree on.
class WireWriter {
public:
    void U8(std::uint8_t value) { bytes_.push_back(value); }
    void U32(std::uint32_t value) { Raw(&value, sizeof value); }
    void I32(std::int32_t value) { Raw(&value, sizeof value); }
    void U64(std::uint64_t value) { Raw(&value, sizeof value); }
    void F32(float value) { Raw(&value, sizeof value); }
    void Text(std::string_view text)
    {
        U32(static_cast<std::uint32_t>(text.size()));
        Raw(text.data(), text.size());
    }
    void Raw(const void* data, std::size_t size)
    {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), begin, begin + size);
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Reads what a WireWriter wrote. A message that ends early or names more bytes than it holds
// reads as zeros and empty texts, and Ok() turns false: the caller refuses the message.
class WireReader {
public:
    WireReader(const std::uint8_t* data, std::size_t size) : data_(data), end_(data + size) {}
    explicit WireReader(const std::vector<std::uint8_t>& bytes) : WireReader(bytes.data(), bytes.size()) {}

    std::uint8_t U8() { return Scalar<std::uint8_t>(); }
    std::uint32_t U32() { return Scalar<std::uint32_t>(); }
    std::int32_t I32() { return Scalar<std::int32_t>(); }
    std::uint64_t U64() { return Scalar<std::uint64_t>(); }
    float F32() { return Scalar<float>(); }
    std::string Text()
    {
        const std::uint32_t size = U32();
        if (!ok_ || size > Remaining()) {
            ok_ = false;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(data_), size);
        data_ += size;
        return text;
    }
    bool Ok() const { return ok_; }
    std::size_t Remaining() const { return static_cast<std::size_t>(end_ - data_); }

private:
    template <typename T>
    T Scalar()
    {
        T value{};
        if (!ok_ || Remaining() < sizeof(T)) {
            ok_ = false;
            return value;
        }
        std::memcpy(&value, data_, sizeof(T));
        data_ += sizeof(T);
        return value;
    }

    const std::uint8_t* data_;
    const std::uint8_t* end_;
    bool ok_ = true;
};

} // namespace zorcontrolsurfacehost
