#include <zorcore/Error.h>
#include <zorcore/Module.h>

#include <gtest/gtest.h>

using namespace zorcore;

TEST(ThrowError, CarriesKeyAndShowsDefaultText)
{
    try {
        ThrowError(1, kInvalidTypeConversionError);
        FAIL() << "no exception";
    } catch (const Error& e) {
        EXPECT_EQ(e.Level(), 1);
        EXPECT_EQ(e.MessageKey(), kInvalidTypeConversionError);
        EXPECT_STREQ(e.what(), "Invalid type conversion.");
    }
}

TEST(ThrowError, SubstitutesReplacementValues)
{
    try {
        ThrowError(2, "$$$/zorcore/test/Missing=Node ^1 missing in ^2.", 7, 9, true, u"okButton", u"Config");
        FAIL() << "no exception";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Node okButton missing in Config.");
        EXPECT_EQ(e.Code1(), 7);
        EXPECT_EQ(e.Code2(), 9);
        EXPECT_TRUE(e.Flag());
    }
}

TEST(Module, MissingModuleAndSymbolGiveNull)
{
    EXPECT_EQ(OpenModule("/nonexistent/module.mcsrf"), nullptr);
    EXPECT_FALSE(LastModuleError().empty());
    EXPECT_EQ(GetFunctionPointerFromModuleImpl(nullptr, "EntryPoint"), nullptr);

    ModuleHandle self = OpenModule("");
    ASSERT_NE(self, nullptr); // the program itself
    EXPECT_EQ(GetFunctionPointerFromModuleImpl(self, "no_such_symbol_here"), nullptr);
    EXPECT_NE(GetFunctionPointerFromModuleImpl(self, "malloc"), nullptr);
}
