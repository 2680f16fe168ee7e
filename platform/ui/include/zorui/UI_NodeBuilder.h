#pragma once

#include <zorui/Export.h>
#include <zorui/UI_Callback.h>
#include <zorui/UI_Node.h>

#include <zorcore/UString.h>

#include <cstddef>
#include <map>
#include <string>

namespace zorcore {
class PropList;
}

namespace zorui {

// Builds a node tree from a layout archive: a PropList in its XML form whose top-level list
// describes the root node. Every node is a list with these keys (all optional but "class"):
//
//   "class"      string   UI_SubView, UI_StaticText, UI_Button, UI_Checkbox, UI_Popup,
//                         UI_HotTextNumber, UI_SearchBox or UI_MultiColumnTree
//   "className"  string   a class name offered to the custom-node factory first; when the
//                         factory makes nothing, the node is built from "class" (or, without
//                         "class", from this name when it is one of the classes above)
//   "id"         string   identifier; entered in the identifier map
//   "left", "top", "width", "height"   number (float or unsigned int): the rectangle in the
//                         parent's coordinates
//   "hidden", "disabled", "focusable"  bool
//   "binding"    number   layout binding flags (kept on the node)
//   "text"       ustring or string: text of static texts, buttons, checkboxes and the initial
//                         text of a search box; a "$$$/..." key is localized
//   "placeholder" ustring (search box)
//   "fontSize"   number   (static text, default 11); "truncation" number (static text,
//                         Quillo::TextTruncation, default 2)
//   "default"    bool     (button: the dialog's default look)
//   "checked"    bool     (checkbox)
//   "items"      list of ustring/string values, in order (popup); "value" number, the chosen
//                         entry (popup; absent: none)
//   "minimum", "maximum", "value", "step", "decimals"   number (number field)
//   "children"   list whose values are node lists, built in order
//
// Errors: a text that is not a property list raises the property-list reader's error; a
// node without a known class, or a child that is not a list, raises the invalid-type-
// conversion error at level 1, and so does a number that is not finite (inf, nan). Integers
// outside their range are held to it. When two nodes share an identifier, the map keeps the
// first.
class ZORUI_API UI_NodeBuilder {
public:
    using NodeMap = std::map<std::string, zorcore::RefPtr<UI_Node>>;
    // Class name to node; null: the toolkit builds the node itself.
    using CustomNodeFactory = UI_Callback<zorcore::RefPtr<UI_Node>(const zorcore::UString& className)>;

    explicit UI_NodeBuilder(std::string archive);
    UI_NodeBuilder(const void* data, std::size_t size);

    // Builds the tree; the root gets the draw supplier. Nodes with an identifier are added to
    // nodesByID (entries already there stay).
    zorcore::RefPtr<UI_Node> Build(const Quillo::SupplierInterface* supplier, NodeMap& nodesByID,
                                   const CustomNodeFactory& factory = CustomNodeFactory()) const;

private:
    zorcore::RefPtr<UI_Node> BuildNode(const zorcore::PropList& list, NodeMap& nodesByID,
                                       const CustomNodeFactory& factory) const;

    std::string archive_;
};

} // namespace zorui
