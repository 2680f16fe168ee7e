#pragma once

// Authoring kit: user buttons named "button1".."buttonN", as a surface with a fixed row of
// them offers them to the host and keeps them in its settings text ("button3.data=...").
// Header-only.

#include <mirvasdk/kit/UserButtons.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace mirvasdk::kit {

class NumberedButtons {
public:
    static constexpr std::size_t kMaxCount = 9;

    // count: 1..kMaxCount.
    explicit constexpr NumberedButtons(std::size_t count) : count_(count) {}

    std::size_t Count() const { return count_; }
    // "button1".."button<count>" -> 0..count-1; -1 for anything else.
    int Index(std::string_view id) const
    {
        if (id.size() != 7 || id.substr(0, 6) != "button" || id[6] < '1' || id[6] > '0' + static_cast<int>(count_))
            return -1;
        return id[6] - '1';
    }
    // A settings key "button<N><suffix>" -> N-1; -1 for anything else.
    int KeyIndex(std::string_view key, std::string_view suffix) const
    {
        if (key.size() <= suffix.size() || key.substr(key.size() - suffix.size()) != suffix)
            return -1;
        return Index(key.substr(0, key.size() - suffix.size()));
    }
    static std::string ID(std::size_t index) { return "button" + std::to_string(index + 1); }

    // What the plug-in's user-button entries answer. A store has SetButton(index, {data, id})
    // and GetButton(index) with commandData and commandID.
    bool GetID(std::size_t index, std::string& outID) const
    {
        if (index >= count_)
            return false;
        outID = ID(index);
        return true;
    }
    bool GetDisplayName(const std::string& id, std::string& outName) const
    {
        const int index = Index(id);
        if (index < 0)
            return false;
        outName = "User Button " + std::to_string(index + 1);
        return true;
    }
    template <typename Store>
    bool SetCommand(Store& store, const std::string& id, const std::string& commandData,
                    const std::string& commandID) const
    {
        const int index = Index(id);
        if (index < 0)
            return false;
        store.SetButton(static_cast<std::size_t>(index), {commandData, commandID});
        return true;
    }
    template <typename Store>
    bool GetCommand(const Store& store, const std::string& id, std::string& outCommandData,
                    std::string& outCommandID) const
    {
        const int index = Index(id);
        if (index < 0)
            return false;
        const auto button = store.GetButton(static_cast<std::size_t>(index));
        outCommandData = button.commandData;
        outCommandID = button.commandID;
        return true;
    }

    // The row over a store, as a surface offers it to the host (SurfacePluginBase::OfferButtons).
    template <typename Store>
    class Stored;

private:
    std::size_t count_;
};

template <typename Store>
class NumberedButtons::Stored : public UserButtons {
public:
    Stored(const NumberedButtons& row, Store& store) : row_(row), store_(store) {}

    std::size_t Count() const override { return row_.Count(); }
    bool GetID(std::size_t index, std::string& outID) const override { return row_.GetID(index, outID); }
    bool GetDisplayName(const std::string& id, std::string& outName) const override
    {
        return row_.GetDisplayName(id, outName);
    }
    bool SetCommand(const std::string& id, const std::string& commandData, const std::string& commandID) override
    {
        return row_.SetCommand(store_, id, commandData, commandID);
    }
    bool GetCommand(const std::string& id, std::string& outCommandData, std::string& outCommandID) const override
    {
        return row_.GetCommand(store_, id, outCommandData, outCommandID);
    }

private:
    NumberedButtons row_;
    Store& store_;
};

} // namespace mirvasdk::kit
