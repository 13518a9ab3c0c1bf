/*
 * Checks a registry that finds class records by name and creates objects from them. A small
 * hierarchy under TPersistent, two abstract layers and two concrete leaves, supplies the records,
 * and three hand-made ones cover special names. The registry is state shared between tests, so the
 * fixture empties it before and after each one. Each test registers what it needs and then checks
 * the registration order, the record a name leads to, or the exception raised.
 */
#include "platform/ClassRegistry.h"
#include "platform/Utf8Literal.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TTestBauteil : public TPersistent {
    ZK_ABSTRACT_CLASS(TTestBauteil, TPersistent)
};
// A second abstract layer, so that registering a leaf has to climb more than one step to reach
// TPersistent.
class TTestGrundBT : public TTestBauteil {
    ZK_ABSTRACT_CLASS(TTestGrundBT, TTestBauteil)
};
class TBTAnd : public TTestGrundBT {
    ZK_CLASS(TBTAnd, TTestGrundBT)
};
class TBTOr : public TTestGrundBT {
    ZK_CLASS(TBTOr, TTestGrundBT)
};

// Names a C++ identifier cannot carry: CP1252 letters, and two names that
// differ only in letter case.
const TClassInfo UmlautClass{"TSchalt\xC4r", &TPersistent::StaticClass(), nullptr};
// Two separate records: the tests compare addresses, which tell them apart where the names would
// not.
const TClassInfo FooClass{"TFoo", &TPersistent::StaticClass(), nullptr};
const TClassInfo FOOClass{"TFOO", &TPersistent::StaticClass(), nullptr};

class ClassRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { UnregisterAllClassesForTest(); }
    void TearDown() override { UnregisterAllClassesForTest(); }
};

// The call's parentheses also keep the commas of a braced list from splitting the arguments of
// EXPECT_EQ.
std::vector<const TClassInfo*> Order(std::initializer_list<const TClassInfo*> l) { return l; }

}  // namespace

TEST_F(ClassRegistryTest, RegisteringAClassRegistersItsAncestorsOnce)
{
    RegisterClass(TBTAnd::StaticClass());
    // The class itself comes first, then its ancestors from the nearest up to the root.
    const auto afterAnd = Order({&TBTAnd::StaticClass(), &TTestGrundBT::StaticClass(),
                                 &TTestBauteil::StaticClass(), &TPersistent::StaticClass()});
    EXPECT_EQ(RegisteredClasses(), afterAnd);

    RegisterClass(TBTAnd::StaticClass());   // twice changes nothing
    EXPECT_EQ(RegisteredClasses(), afterAnd);

    RegisterClass(TBTOr::StaticClass());    // ancestors are there already
    auto afterOr = afterAnd;
    afterOr.push_back(&TBTOr::StaticClass());
    EXPECT_EQ(RegisteredClasses(), afterOr);
}

TEST_F(ClassRegistryTest, AnAncestorRegisteredFirstKeepsItsPlace)
{
    RegisterClass(TTestGrundBT::StaticClass());
    RegisterClass(TBTAnd::StaticClass());
    // TBTAnd goes to the end although it is the descendant: entries already present are not moved
    // to follow it.
    EXPECT_EQ(RegisteredClasses(), Order({&TTestGrundBT::StaticClass(), &TTestBauteil::StaticClass(),
                                          &TPersistent::StaticClass(), &TBTAnd::StaticClass()}));
}

TEST_F(ClassRegistryTest, LookUpIgnoresLetterCase)
{
    RegisterClass(TBTAnd::StaticClass());
    RegisterClass(UmlautClass);
    const struct {
        const char* name;
        const TClassInfo* expected;
    } cases[] = {
        {"tbtand", &TBTAnd::StaticClass()},
        {"TBTAND", &TBTAnd::StaticClass()},
        {"TBTAnd", &TBTAnd::StaticClass()},
        {"ttestgrundbt", &TTestGrundBT::StaticClass()},   // only a descendant was registered
        {"TTESTBAUTEIL", &TTestBauteil::StaticClass()},
        {"tschalt\xE4r", &UmlautClass},                  // CP1252 ä / Ä
        {"TBTAnd ", nullptr},
        {"TBTOr", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // GetClass reports an unknown name with a null pointer, where FindClass throws. Names are
        // not trimmed, so the trailing blank in "TBTAnd " makes it unknown.
        EXPECT_EQ(GetClass(c.name), c.expected);
    }
}

TEST_F(ClassRegistryTest, TheFirstRegisteredOfEqualNamesWins)
{
    RegisterClass(FOOClass);
    RegisterClass(FooClass);
    EXPECT_EQ(&FindClass("tfoo"), &FOOClass);
    EXPECT_EQ(RegisteredClasses().size(), 3u);   // both kept, plus TPersistent
}

TEST_F(ClassRegistryTest, UnknownNameRaisesClassNotFound)
{
    RegisterClass(TBTAnd::StaticClass());
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"TBTUnbekannt", "Klasse TBTUnbekannt nicht gefunden"},
        {"T\xE4", "Klasse T\xC3\xA4 nicht gefunden"_utf8},   // CP1252 name, UTF-8 message
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            FindClass(c.name);
            // Reached only if FindClass returns; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "found";
        } catch (const EClassNotFound& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(ClassRegistryTest, CreatesByNameAndRefusesAbstractClasses)
{
    RegisterClass(TBTAnd::StaticClass());
    // The caller owns the created object, hence the unique_ptr.
    std::unique_ptr<TPersistent> obj(CreateObjectByName("tbtand"));
    // ASSERT ends the test on a null or wrong object, before the lines below dereference it.
    ASSERT_NE(dynamic_cast<TBTAnd*>(obj.get()), nullptr);
    EXPECT_STREQ(obj->ClassName(), "TBTAnd");
    EXPECT_TRUE(obj->ClassType().InheritsFrom(TTestBauteil::StaticClass()));
    EXPECT_FALSE(obj->ClassType().InheritsFrom(TBTOr::StaticClass()));

    // TTestGrundBT is registered, as an ancestor of TBTAnd, but is abstract; TBTOr was never
    // registered. Both give the same exception.
    EXPECT_THROW(CreateObjectByName("TTestGrundBT"), EClassNotFound);
    EXPECT_THROW(CreateObjectByName("TBTOr"), EClassNotFound);
}
