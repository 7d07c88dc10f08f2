/*
 * Tests the link bookkeeping between hydrological shapes. Each shape has a parent slot and two
 * more slots set by SetKUE and SetGEW. Every target keeps a LinkedFrom list with one entry for
 * each slot that names it. The tests check that relinking, clearing, DisconnectAll,
 * ReleaseUpstream and TCadModel::Delete keep those lists in step with the slots. They also check
 * that released hydrological shapes fall back to the NET root, and that FindUpstream follows every
 * link kind and stops on a cycle.
 */
#include "schematic/drawing.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quelmo {
namespace {

// A drawing with the root and three hydrological shapes A, B, C, none linked yet.
class ThreeShapesUnderRoot : public ::testing::Test {
protected:
    void SetUp() override {
        root = Make("NET", "geschlossenes Siedlungsgebiet");
        a = Make("KEM", "A");
        b = Make("RUB", "B");
        c = Make("RUB", "C");
    }
    TCadShape* Make(const char* kind, const char* name) {
        // Shapes are added directly rather than through a registry. The flag is true for these
        // shapes and false for the LIN in ReleasedGraphicShapeGetsNoFollower.
        TCadShape* s = model.Add(std::make_unique<TCadShape>(kind, true));
        s->Name = name;
        return s;
    }
    // Counting occurrences, rather than testing membership, shows when one shape is listed several
    // times.
    static int CountIn(const TCadShape* list, const TCadShape* s) {
        const auto& l = list->LinkedFrom();
        return int(std::count(l.begin(), l.end(), s));
    }

    TCadModel model;
    TCadShape *root = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(ThreeShapesUnderRoot, RelinkingMovesTheShapeBetweenLists) {
    // Setting a new parent must remove A from B's list before adding it to C's, so that A appears
    // in exactly one list.
    a->SetParent(b);
    a->SetParent(c);
    EXPECT_EQ(a->Parent(), c);
    EXPECT_EQ(CountIn(b, a), 0);
    EXPECT_EQ(CountIn(c, a), 1);
    a->SetParent(nullptr);
    EXPECT_EQ(CountIn(c, a), 0);
}

TEST_F(ThreeShapesUnderRoot, OneEntryPerSlotThatNamesTheTarget) {
    a->SetParent(b);
    // A names B through all three slots, so B's list holds A three times. ClearKUE removes exactly
    // one of those entries.
    a->SetKUE(b);
    a->SetGEW(b);
    EXPECT_EQ(CountIn(b, a), 3);
    a->ClearKUE();
    EXPECT_EQ(CountIn(b, a), 2);
    EXPECT_EQ(a->KUE(), nullptr);
}

TEST_F(ThreeShapesUnderRoot, SelfLinkInSecondOrThirdSlotIsIgnored) {
    a->SetKUE(b);
    // B is kept in the second slot, so a self link neither replaces the existing link nor clears
    // it.
    a->SetKUE(a);
    a->SetGEW(a);
    EXPECT_EQ(a->KUE(), b);
    EXPECT_EQ(a->GEW(), nullptr);
}

TEST_F(ThreeShapesUnderRoot, DisconnectAllReleasesFollowersAndClearsOverflowLinks) {
    b->SetParent(a); // a is B's follower
    c->SetGEW(a);    // and C's third link
    a->DisconnectAll();
    // When its follower is released, B falls back to the root rather than to nullptr. A itself
    // also ends under the root, with an empty list.
    EXPECT_EQ(b->Parent(), root);
    EXPECT_EQ(c->GEW(), nullptr);
    EXPECT_EQ(a->Parent(), root);
    EXPECT_TRUE(a->LinkedFrom().empty());
}

TEST_F(ThreeShapesUnderRoot, ReleasedGraphicShapeGetsNoFollower) {
    TCadShape* line = model.Add(std::make_unique<TCadShape>("LIN", false));
    line->SetParent(a);
    a->ReleaseUpstream();
    // Unlike hydrological shapes, the graphic line gets no parent at all, not the root.
    EXPECT_EQ(line->Parent(), nullptr);
}

TEST_F(ThreeShapesUnderRoot, FindUpstreamFollowsEveryLinkKind) {
    TCadShape* gauge = Make("REG", "R");
    a->SetKUE(gauge); // catchment names the gauge in its second link
    a->SetParent(b);
    // FindUpstream(x) returns x when x is this shape or reaches it through any chain of links. A
    // reaches the gauge through KUE and B through its parent, but B does not reach A.
    EXPECT_EQ(gauge->FindUpstream(a), a);
    EXPECT_EQ(b->FindUpstream(a), a);
    EXPECT_EQ(b->FindUpstream(b), b);
    EXPECT_EQ(a->FindUpstream(b), nullptr);
}

TEST_F(ThreeShapesUnderRoot, FindUpstreamEndsOnACycle) {
    a->SetParent(b);
    b->SetParent(c);
    c->SetParent(a);
    // In the cycle A → B → C → A the root is never reached, so the walk must stop on revisiting
    // rather than loop. C is found because C's parent is A.
    EXPECT_EQ(a->FindUpstream(root), nullptr);
    EXPECT_EQ(a->FindUpstream(c), c);
}

TEST_F(ThreeShapesUnderRoot, DeletingAShapeLeavesNoLinkToIt) {
    a->SetParent(b);
    c->SetKUE(b);
    model.Delete(b);
    EXPECT_EQ(a->Parent(), root);
    EXPECT_EQ(c->KUE(), nullptr);
    EXPECT_EQ(model.Find("B"), nullptr);
    // After B is deleted, no LinkedFrom list may keep a null entry where B's links were.
    for (const auto& s : model.Shapes())
        EXPECT_EQ(std::count(s->LinkedFrom().begin(), s->LinkedFrom().end(), nullptr), 0);
}

} // namespace
} // namespace quelmo
