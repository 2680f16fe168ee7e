#include <zorui/UI_NodeBuilder.h>

#include <zorui/UI_Button.h>
#include <zorui/UI_Checkbox.h>
#include <zorui/UI_HotTextNumber.h>
#include <zorui/UI_MultiColumnTree.h>
#include <zorui/UI_Popup.h>
#include <zorui/UI_SearchBox.h>
#include <zorui/UI_TextField.h>
#include <zorui/UI_StaticText.h>
#include <zorui/UI_SubView.h>

#include <zorcore/Localizer.h>
#include <zorcore/PropList.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorui {

namespace {
bool GetNumber(const zorcore::PropList& list, const char* key, double& out)
{
    float f = 0.0f;
    std::uint32_t u = 0;
    if (list.GetFloat(key, f)) {
        // The reader takes "inf" and "nan" as floats; no place, size or value means anything
        // with them.
        if (!std::isfinite(f))
            ThrowInvalidTypeConversion();
        out = f;
        return true;
    }
    if (list.GetUInt32(key, u)) {
        out = u;
        return true;
    }
    return false;
}

// A finite number as an integer of type Int, cut toward zero and held to Int's range.
template <typename Int>
Int ToInteger(double value)
{
    const double low = static_cast<double>(std::numeric_limits<Int>::min());
    const double high = static_cast<double>(std::numeric_limits<Int>::max());
    return static_cast<Int>(std::trunc(std::clamp(value, low, high)));
}

float NumberOr(const zorcore::PropList& list, const char* key, float fallback)
{
    double value = 0.0;
    return GetNumber(list, key, value) ? static_cast<float>(value) : fallback;
}

bool GetText(const zorcore::PropList& list, const char* key, zorcore::UString& out)
{
    zorcore::UString utext;
    std::string text;
    if (list.GetUString(key, utext))
        text = zorcore::UTF16to8(utext);
    else if (!list.GetString(key, text))
        return false;
    out = zorcore::Localizer::Get(text);
    return true;
}

bool BoolOr(const zorcore::PropList& list, const char* key, bool fallback)
{
    bool value = fallback;
    list.GetBool(key, value);
    return value;
}

zorcore::RefPtr<UI_Node> MakeNode(const std::string& kind)
{
    if (kind == "UI_SubView")
        return new UI_SubView;
    if (kind == "UI_StaticText")
        return new UI_StaticText;
    if (kind == "UI_Button")
        return new UI_Button;
    if (kind == "UI_Checkbox")
        return new UI_Checkbox;
    if (kind == "UI_Popup")
        return new UI_Popup;
    if (kind == "UI_HotTextNumber")
        return new UI_HotTextNumber;
    if (kind == "UI_SearchBox")
        return new UI_SearchBox;
    if (kind == "UI_TextField")
        return new UI_TextField;
    if (kind == "UI_MultiColumnTree")
        return new UI_MultiColumnTree;
    return nullptr;
}

void ApplyProperties(UI_Node& node, const zorcore::PropList& list)
{
    node.UI_SetLocalRect({NumberOr(list, "left", 0.0f), NumberOr(list, "top", 0.0f), NumberOr(list, "width", 0.0f),
                          NumberOr(list, "height", 0.0f)});
    node.UI_Show(!BoolOr(list, "hidden", false));
    node.UI_SetDisabled(BoolOr(list, "disabled", false));
    bool focusable = false;
    if (list.GetBool("focusable", focusable))
        node.UI_SetFocusable(focusable);
    node.UI_SetLayoutBinding(ToInteger<std::uint32_t>(NumberOr(list, "binding", 0.0f)));

    zorcore::UString help;
    if (GetText(list, "help", help))
        node.UI_SetHelpText(help);
    zorcore::UString text;
    const bool hasText = GetText(list, "text", text);
    if (auto* st = dynamic_cast<UI_StaticText*>(&node)) {
        if (hasText)
            st->SetLabelText(text);
        st->SetFontSize(NumberOr(list, "fontSize", 11.0f));
        const auto truncation = ToInteger<std::int32_t>(NumberOr(list, "truncation", 2.0f));
        st->SetTruncation(static_cast<Quillo::TextTruncation>(truncation));
    } else if (auto* button = dynamic_cast<UI_Button*>(&node)) {
        if (hasText)
            button->SetText(text);
        button->SetDefaultButton(BoolOr(list, "default", false));
    } else if (auto* box = dynamic_cast<UI_Checkbox*>(&node)) {
        if (hasText)
            box->SetText(text);
        box->SetValue(BoolOr(list, "checked", false));
    } else if (auto* popup = dynamic_cast<UI_Popup*>(&node)) {
        if (const zorcore::PropList* items = list.GetList("items"))
            for (const std::string& key : items->Keys()) {
                zorcore::UString item;
                if (GetText(*items, key.c_str(), item))
                    popup->AddItem(item);
            }
        double value = -1.0;
        popup->SetValue(GetNumber(list, "value", value) ? ToInteger<std::int32_t>(value) : -1);
    } else if (auto* number = dynamic_cast<UI_HotTextNumber*>(&node)) {
        double minimum = 0.0, maximum = 100.0, value = 0.0, step = 1.0, decimals = 0.0;
        GetNumber(list, "minimum", minimum);
        GetNumber(list, "maximum", maximum);
        GetNumber(list, "value", value);
        GetNumber(list, "step", step);
        GetNumber(list, "decimals", decimals);
        number->SetRange(minimum, maximum);
        number->SetStep(step);
        number->SetDecimals(ToInteger<std::uint32_t>(decimals));
        number->SetValue(value);
    } else if (auto* search = dynamic_cast<UI_SearchBox*>(&node)) {
        if (hasText)
            search->SetValue(text);
        zorcore::UString placeholder;
        if (GetText(list, "placeholder", placeholder))
            search->SetPlaceholder(placeholder);
    } else if (auto* field = dynamic_cast<UI_TextField*>(&node)) {
        if (hasText)
            field->SetValue(text);
        zorcore::UString placeholder;
        if (GetText(list, "placeholder", placeholder))
            field->SetPlaceholder(placeholder);
    }
}
} // namespace

UI_NodeBuilder::UI_NodeBuilder(std::string archive) : archive_(std::move(archive)) {}

UI_NodeBuilder::UI_NodeBuilder(const void* data, std::size_t size)
    : archive_(data ? std::string(static_cast<const char*>(data), size) : std::string())
{
}

zorcore::RefPtr<UI_Node> UI_NodeBuilder::Build(const Quillo::SupplierInterface* supplier, NodeMap& nodesByID,
                                               const CustomNodeFactory& factory) const
{
    const zorcore::PropList archive = zorcore::ReadPropList(archive_.data(), archive_.size());
    // Identifiers go into the caller's map only once the whole tree was built.
    NodeMap built;
    zorcore::RefPtr<UI_Node> root = BuildNode(archive, built, factory);
    root->UI_SetDrawSupplier(supplier);
    for (auto& entry : built)
        nodesByID.insert(entry);
    return root;
}

zorcore::RefPtr<UI_Node> UI_NodeBuilder::BuildNode(const zorcore::PropList& list, NodeMap& nodesByID,
                                                   const CustomNodeFactory& factory) const
{
    auto getName = [&](const char* key, std::string& out) {
        zorcore::UString u;
        if (list.GetUString(key, u)) {
            out = zorcore::UTF16to8(u);
            return true;
        }
        return list.GetString(key, out);
    };
    std::string kind;
    getName("class", kind);
    std::string className;
    const bool hasClassName = getName("className", className);

    zorcore::RefPtr<UI_Node> node;
    if (hasClassName && UI_CallbackIsSet(factory))
        node = (*factory)(zorcore::UTF8to16(className));
    if (!node)
        node = MakeNode(kind.empty() ? className : kind);
    if (!node)
        ThrowInvalidTypeConversion();
    if (hasClassName)
        node->UI_SetClassName(zorcore::UTF8to16(className));

    std::string id;
    zorcore::UString uid;
    if (list.GetUString("id", uid))
        id = zorcore::UTF16to8(uid);
    else
        list.GetString("id", id);
    if (!id.empty()) {
        node->UI_SetIdentifier(id);
        nodesByID.emplace(id, node);
    }
    ApplyProperties(*node, list);

    if (list.HasKey("children")) {
        const zorcore::PropList* children = list.GetList("children");
        if (!children)
            ThrowInvalidTypeConversion();
        for (const std::string& key : children->Keys()) {
            const zorcore::PropList* child = children->GetList(key);
            if (!child)
                ThrowInvalidTypeConversion();
            node->UI_AppendChild(BuildNode(*child, nodesByID, factory));
        }
    }
    return node;
}

} // namespace zorui
