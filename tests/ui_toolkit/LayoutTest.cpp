/*
 * Checks how embedded resources are found, how UI_NodeBuilder turns an archived property list into
 * a node tree, and how a dialog loads and runs such a layout. The SmallDialog layout links the
 * three: its bytes are compared with the source file, then built directly, then run inside a modal
 * dialog. Other builder tests write their own archives with Node and ArchiveOf, so that malformed
 * or extreme values pass through the same text parsing as a real layout. Resources are looked up
 * by an address inside the module that holds them, which is why the tests pass function addresses.
 */
#include <zorui/OS_ResourceManager.h>
#include <zorui/OS_SendData.h>
#include <zorui/UI_ArchivedDialog.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_HotTextNumber.h>
#include <zorui/UI_MultiColumnTree.h>
#include <zorui/UI_NodeBuilder.h>
#include <zorui/UI_Popup.h>
#include <zorui/UI_SearchBox.h>
#include <zorui/UI_StaticText.h>
#include <zorui/UI_SubView.h>
#include <zorui/testing/TestDriver.h>

#include <quillo/Supplier.h>

#include <zorcore/Error.h>
#include <zorcore/PropList.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace zorui;
using zorcore::RefPtr;

namespace {

// An address inside this test executable, which embeds the resources/ folder.
void AnchorInThisModule() {}

// Reads a file as raw bytes, relative to ZOR_SOURCE_DIR or, when that is not set, to the working
// directory. A file that cannot be opened gives an empty vector rather than an error, so the
// caller has to check for that.
std::vector<unsigned char> ReadSourceFile(const std::string& relative)
{
    const char* root = std::getenv("ZOR_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Resources, NamesAndTypesCompareWithoutCase)
{
    const OS_ResourceManager resources(reinterpret_cast<const void*>(&AnchorInThisModule));
    const auto expected = ReadSourceFile("tests/ui_toolkit/resources/SmallDialog.xml");
    ASSERT_FALSE(expected.empty());
    // Three spellings of one resource must each give exactly the bytes of the source file, which
    // also shows that embedding leaves the content unchanged.
    for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
             {"SmallDialog", "xml"}, {"SMALLDIALOG", "XML"}, {"smalldialog", "Xml"}}) {
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(resources.GetBinary(name, type, bytes)) << name << "/" << type;
        EXPECT_EQ(bytes, expected);
    }
    // Filled beforehand so that a failed lookup that cleared or wrote the output would show. The
    // first name is one letter short, so a prefix is no match; the second has the right name but
    // the wrong type.
    std::vector<unsigned char> untouched{1, 2, 3};
    EXPECT_FALSE(resources.GetBinary("SmallDialo", "xml", untouched));
    EXPECT_FALSE(resources.GetBinary("SmallDialog", "png", untouched));
    EXPECT_EQ(untouched, (std::vector<unsigned char>{1, 2, 3}));

    // Another module does not see this one's resources; no module at all sees nothing.
    const OS_ResourceManager toolkit(reinterpret_cast<const void*>(&RegisterCustomDataType));
    EXPECT_FALSE(toolkit.GetBinary("SmallDialog", "xml", untouched));
    const OS_ResourceManager nowhere(nullptr);
    EXPECT_FALSE(nowhere.GetBinary("SmallDialog", "xml", untouched));
}

// Gives the text form that the string constructor of UI_NodeBuilder parses.
std::string ArchiveOf(const zorcore::PropList& list)
{
    return zorcore::WritePropListToString(list);
}

// Starts the property list of one node. Empty arguments leave their key out altogether, which is
// how a node without a class is made below.
zorcore::PropList Node(const std::string& kind, const std::string& id = {})
{
    zorcore::PropList list;
    if (!kind.empty())
        list.SetString("class", kind);
    if (!id.empty())
        list.SetString("id", id);
    return list;
}

TEST(NodeBuilder, BuildsTheTreeAndAsksTheFactoryFirst)
{
    const OS_ResourceManager resources(reinterpret_cast<const void*>(&AnchorInThisModule));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(resources.GetBinary("SmallDialog", "xml", bytes));

    std::vector<zorcore::UString> asked;
    // Logs each name it is asked for, but supplies a node only for the search box. The empty
    // pointer for other names leaves the choice to the builder.
    auto factory = MakeUI_Callback<RefPtr<UI_Node>(const zorcore::UString&)>([&](const zorcore::UString& name) {
        asked.push_back(name);
        return name == u"UI_SearchBox" ? RefPtr<UI_Node>(new UI_SearchBox(false, false)) : RefPtr<UI_Node>();
    });
    UI_NodeBuilder::NodeMap ids;
    const RefPtr<UI_Node> root =
        UI_NodeBuilder(bytes.data(), bytes.size()).Build(&Quillo::Supplier::Default(), ids, factory);

    // Only two names reach the factory, although the layout also yields a popup, a button and a
    // text. DialogRoot got an empty answer and still became a UI_SubView, so an empty answer is
    // not an error.
    EXPECT_EQ(asked, (std::vector<zorcore::UString>{u"DialogRoot", u"UI_SearchBox"}));
    EXPECT_NE(dynamic_cast<UI_SubView*>(root.get()), nullptr);
    EXPECT_EQ(root->UI_GetLocalRect(), (Quillo::FloatRect{0, 0, 300, 200}));
    EXPECT_EQ(root->UI_GetDrawSupplier(), &Quillo::Supplier::Default());
    // The map holds only nodes that have an identifier: Find, Kind, OkButton and CancelButton. The
    // caption is not among them and is reached as the root's first child instead.
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_NE(dynamic_cast<UI_SearchBox*>(ids.at("Find").get()), nullptr);
    auto popup = UI_NodeCast<UI_Popup>(ids.at("Kind"));
    EXPECT_EQ(popup->GetItemCount(), 2);
    // The popup has two entries but starts at -1, with neither chosen.
    EXPECT_EQ(popup->GetValue(), -1);
    auto ok = UI_NodeCast<UI_Button>(ids.at("OkButton"));
    EXPECT_EQ(ok->GetText(), u"OK"); // localized from its key
    EXPECT_EQ(ok->UI_GetWindowRect(), (Quillo::FloatRect{110, 170, 80, 19}));
    auto caption = dynamic_cast<UI_StaticText*>(root->UI_GetChildren().front().get());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetText(), u"Find a command:");

    // UI_NodeCast throws both for a node of another type and for null, so its result can be used
    // without a null check.
    EXPECT_THROW(UI_NodeCast<UI_MultiColumnTree>(ids.at("OkButton")), zorcore::Error);
    EXPECT_THROW(UI_NodeCast<UI_Button>(nullptr), zorcore::Error);
}

TEST(NodeBuilder, BadArchivesRaiseErrorsAndLeaveTheMapAlone)
{
    zorcore::PropList unknown = Node("UI_Spaceship");
    zorcore::PropList noClass = Node("", "x");
    zorcore::PropList childNotList = Node("UI_SubView");
    // The children entry is a list, as it should be, but its member 0 is a plain string instead of
    // a node.
    childNotList.CreateList("children")->SetString("0", "UI_Button");
    zorcore::PropList childrenNotList = Node("UI_SubView");
    childrenNotList.SetString("children", "none");
    // The root is valid and has an identifier, and the fault lies one level down. This catches a
    // builder that fills the map while it is still descending.
    zorcore::PropList deepUnknown = Node("UI_SubView", "root");
    deepUnknown.CreateList("children")->SetList("0", Node("UI_Nothing", "inner"));
    zorcore::PropList nanWidth = Node("UI_Button", "b");
    nanWidth.SetFloat("width", std::numeric_limits<float>::quiet_NaN());
    // Places the infinite value in a child's own property, so the number check is tested below the
    // root as well.
    zorcore::PropList infValue = Node("UI_SubView", "root");
    zorcore::PropList popup = Node("UI_Popup", "p");
    popup.SetFloat("value", std::numeric_limits<float>::infinity());
    infValue.CreateList("children")->SetList("0", popup);

    for (const zorcore::PropList* bad :
         {&unknown, &noClass, &childNotList, &childrenNotList, &deepUnknown, &nanWidth, &infValue}) {
        UI_NodeBuilder::NodeMap ids;
        // A try block is used instead of EXPECT_THROW because the error's level and key are
        // inspected. The failure line is reached only if Build returns normally.
        try {
            UI_NodeBuilder(ArchiveOf(*bad)).Build(nullptr, ids);
            ADD_FAILURE() << ArchiveOf(*bad);
        } catch (const zorcore::Error& e) {
            EXPECT_EQ(e.Level(), 1);
            EXPECT_EQ(e.MessageKey(), zorcore::kInvalidTypeConversionError);
        }
        EXPECT_TRUE(ids.empty());
    }
    // This text fails before there are any nodes to build, and only the error type is checked, not
    // its level or key.
    UI_NodeBuilder::NodeMap ids;
    EXPECT_THROW(UI_NodeBuilder(std::string("<not a property list")).Build(nullptr, ids), zorcore::Error);
}

TEST(NodeBuilder, StatesAndTheFirstOfTwoIdentifiers)
{
    zorcore::PropList root = Node("UI_SubView", "root");
    auto* children = root.CreateList("children");
    // Two siblings share one identifier. The first differs from the second in class, visibility,
    // disabled state and left edge, so the checks below reveal which of them the map kept.
    zorcore::PropList hidden = Node("UI_Button", "same");
    hidden.SetBool("hidden", true);
    hidden.SetBool("disabled", true);
    hidden.SetFloat("left", 2.5f);
    children->SetList("a", hidden);
    children->SetList("b", Node("UI_Checkbox", "same"));
    UI_NodeBuilder::NodeMap ids;
    UI_NodeBuilder(ArchiveOf(root)).Build(nullptr, ids);
    // Three nodes but two entries: root and same. The later duplicate is dropped from the map
    // without an error.
    ASSERT_EQ(ids.size(), 2u);
    auto first = UI_NodeCast<UI_Button>(ids.at("same"));
    EXPECT_FALSE(first->UI_IsVisible());
    EXPECT_TRUE(first->UI_IsDisabled());
    EXPECT_EQ(first->UI_GetLocalRect().left, 2.5f);
}

TEST(NodeBuilder, WholeNumbersOutsideTheirRangeAreHeldToIt)
{
    zorcore::PropList root = Node("UI_SubView", "root");
    root.SetFloat("binding", -3.0f);
    auto* children = root.CreateList("children");
    zorcore::PropList popup = Node("UI_Popup", "big");
    popup.CreateList("items")->SetString("0", "one");
    // Held to the signed maximum, 2147483647, this is still far past the only entry, index 0, so
    // the popup ends at -1. The large negative value below ends at -1 as well.
    popup.SetUInt32("value", 4000000000u); // beyond a signed 32-bit entry index
    children->SetList("0", popup);
    zorcore::PropList below = Node("UI_Popup", "negative");
    below.CreateList("items")->SetString("0", "one");
    below.SetFloat("value", -1e20f);
    children->SetList("1", below);
    zorcore::PropList number = Node("UI_HotTextNumber", "number");
    // Negative decimals are held to 0, so 2.25 is displayed as 2.
    number.SetFloat("decimals", -2.0f);
    number.SetFloat("value", 2.25f);
    children->SetList("2", number);
    zorcore::PropList caption = Node("UI_StaticText", "caption");
    // The result is the largest 32-bit integer cast to the enum: the number is held to the
    // integer's range, not to the named truncation modes.
    caption.SetFloat("truncation", 1e20f);
    children->SetList("3", caption);

    UI_NodeBuilder::NodeMap ids;
    UI_NodeBuilder(ArchiveOf(root)).Build(nullptr, ids);
    EXPECT_EQ(ids.at("root")->UI_GetLayoutBinding(), 0u);
    EXPECT_EQ(UI_NodeCast<UI_Popup>(ids.at("big"))->GetValue(), -1);
    EXPECT_EQ(UI_NodeCast<UI_Popup>(ids.at("negative"))->GetValue(), -1);
    EXPECT_EQ(UI_NodeCast<UI_HotTextNumber>(ids.at("number"))->GetDecimals(), 0u);
    EXPECT_EQ(UI_NodeCast<UI_HotTextNumber>(ids.at("number"))->GetDisplayText(), u"2");
    EXPECT_EQ(UI_NodeCast<UI_StaticText>(ids.at("caption"))->GetTruncation(),
              static_cast<Quillo::TextTruncation>(std::numeric_limits<std::int32_t>::max()));
}

// A dialog whose behaviour comes entirely from UI_ArchivedDialog; it only fixes the constructor
// arguments. Its factory supplies the root node and returns null for other names, yet Find still
// turns out to be a UI_SearchBox, so the builder can make that class by itself.
class TestArchivedDialog : public UI_ArchivedDialog {
public:
    explicit TestArchivedDialog(const OS_ResourceManager* resources, const std::string& layout = "SmallDialog")
        : UI_ArchivedDialog(&Quillo::Supplier::Default(), resources, layout, u"Small", nullptr, true, true, {0, 0},
                            MakeUI_Callback<RefPtr<UI_Node>(const zorcore::UString&)>(
                                [](const zorcore::UString& name) {
                                    return name == u"DialogRoot" ? RefPtr<UI_Node>(new UI_SubView) : nullptr;
                                }),
                            false, kArchivedDialogOption_Modal)
    {
    }
};

TEST(ArchivedDialog, RunsItsLayoutModally)
{
    const OS_ResourceManager resources(reinterpret_cast<const void*>(&AnchorInThisModule));
    RefPtr<TestArchivedDialog> dialog(new TestArchivedDialog(&resources));
    EXPECT_EQ(dialog->UI_GetLocalRect().width, 300.0f);
    EXPECT_EQ(dialog->UI_GetLocalRect().height, 200.0f);
    EXPECT_EQ(dialog->GetTitle(), u"Small");
    // An unknown identifier gives null from the plain lookup, while the typed lookup throws when
    // the node is of another class.
    EXPECT_EQ(dialog->GetNodeForID("Missing"), nullptr);
    EXPECT_THROW(dialog->GetNodeForIDAs<UI_Button>("Find"), zorcore::Error);
    // The buttons are assigned before the dialog runs, because PressOK in the script below names
    // no node.
    dialog->SetButtons(dialog->GetNodeForIDAs<UI_Button>("OkButton"), dialog->GetNodeForIDAs<UI_Button>("CancelButton"));

    TestDriver driver;
    // The script must be registered before RunModal, which does not return until the dialog is
    // closed. It runs inside that call and ends it by pressing OK.
    driver.OnNextModal([](TestDriver& d) {
        d.TypeText("Find", u"play");
        d.ChoosePopupItem("Kind", 1);
        d.PressOK();
    });
    EXPECT_EQ(dialog->RunModal(), kUI_DialogResponse_OK);
    // The nodes and their values can still be read after the modal run, since the RefPtr keeps the
    // dialog alive. Entry 1 is the second of the popup's two.
    EXPECT_EQ(dialog->GetNodeForIDAs<UI_SearchBox>("Find")->GetValue(), u"play");
    EXPECT_EQ(dialog->GetNodeForIDAs<UI_Popup>("Kind")->GetValue(), 1);
}

// Neither an unknown layout name nor a null resource manager makes the constructor throw. The
// dialog simply has no children, and lookups by identifier give null.
TEST(ArchivedDialog, WithoutItsLayoutItIsEmpty)
{
    const OS_ResourceManager resources(reinterpret_cast<const void*>(&AnchorInThisModule));
    RefPtr<TestArchivedDialog> missing(new TestArchivedDialog(&resources, "NoSuchLayout"));
    EXPECT_TRUE(missing->UI_GetChildren().empty());
    RefPtr<TestArchivedDialog> none(new TestArchivedDialog(nullptr));
    EXPECT_EQ(none->GetNodeForID("OkButton"), nullptr);
}

} // namespace
