// The bounded string copy and the catalogue's growable array.
#include "app/framework/CopyString.h"
#include "app/framework/GrowArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Checks two helpers by what they leave in memory. CopyString writes into a buffer of marker
// bytes, so the terminator, the zero padding and a write beyond the size all show, and a refused
// call must leave the buffer alone. GrowArray runs in two modes: with a first argument of 0 it
// holds copies of values of the given size, with 1 it holds the pointers themselves. The tests
// share no state.
TEST(CopyString, CopiesPadsAndTerminates)
{
    struct Case
    {
        const char* src;
        int size;
        const char* expected;
    };
    const Case cases[] = {
        {"abc", 8, "abc"},
        {"abcdefgh", 8, "abcdefg"}, // longer than size - 1: the first size - 1 characters
        {"abc", 1, ""},             // size 1 holds the terminator only
        {"", 4, ""},
    };
    for (const Case& c : cases)
    {
        char dest[16];
        std::memset(dest, 'x', sizeof(dest));
        EXPECT_EQ(CopyString(dest, c.src, c.size), S_OK) << c.src;
        EXPECT_STREQ(dest, c.expected) << c.src << " size " << c.size;
        // For "abc" in size 8, bytes 3 to 7 must be zero and byte 8 still 'x'; dest is longer than
        // every size used, so that byte exists.
        for (int i = static_cast<int>(std::strlen(c.expected)); i < c.size; ++i)
        {
            EXPECT_EQ(dest[i], '\0') << "padding at " << i;
        }
        EXPECT_EQ(dest[c.size], 'x') << "wrote past size " << c.size;
    }
}

TEST(CopyString, RejectsNullAndSmallSizesLeavingDestUntouched)
{
    // Holds no terminator, so the check below compares exactly four bytes instead of reading a C
    // string.
    char dest[4] = {'k', 'e', 'p', 't'};
    EXPECT_EQ(CopyString(dest, "abc", 0), E_INVALIDARG);
    EXPECT_EQ(CopyString(dest, "abc", -3), E_INVALIDARG);
    EXPECT_EQ(CopyString(dest, nullptr, 4), E_INVALIDARG);
    EXPECT_EQ(CopyString(nullptr, "abc", 4), E_INVALIDARG);
    EXPECT_EQ(std::string(dest, 4), "kept");
}

TEST(GrowArray, CapacityStartsAtSixteenThenDoubles)
{
    GrowArray values(0, sizeof(int));
    EXPECT_EQ(values.Capacity(), 0u);
    for (int i = 0; i < 33; ++i)
    {
        ASSERT_EQ(values.Add(&i), S_OK);
        // The array grows only when full: the 17th element (i = 16) takes it from 16 to 32, the
        // 33rd from 32 to 64.
        unsigned expected = i < 16 ? 16u : i < 32 ? 32u : 64u;
        EXPECT_EQ(values.Capacity(), expected) << "after element " << i + 1;
    }
    ASSERT_EQ(values.Count(), 33u);
    for (unsigned i = 0; i < values.Count(); ++i)
    {
        EXPECT_EQ(*static_cast<int*>(values.At(i)), static_cast<int>(i)) << "kept across growth";
    }
}

TEST(GrowArray, PointerArrayStoresFullPointersAndFindsTheSameOneOnly)
{
    // Pointer mode overrides the element size of 4 passed here.
    GrowArray records(1, 4);
    EXPECT_EQ(records.ElementSize(), sizeof(void*));
    int a = 5;
    int b = 5;
    int c = 6;
    // Needs more than 32 bits; it is stored and compared, never dereferenced.
    int* high = reinterpret_cast<int*>(static_cast<uintptr_t>(0x123456789ABCull << 4));
    records.Add(&a);
    records.Add(high);
    EXPECT_EQ(records.At(0), &a);
    EXPECT_EQ(records.At(1), high) << "a pointer must survive whole, not cut to 4 bytes";
    EXPECT_TRUE(records.Contains(&a));
    EXPECT_FALSE(records.Contains(&b)) << "an equal object elsewhere is not the same pointer";
    EXPECT_FALSE(records.Contains(&c));
}

TEST(GrowArray, ValueArrayComparesBytes)
{
    // Two ints leave no padding between them, so comparing raw bytes equals comparing fields.
    struct Pair
    {
        int depth;
        int samples;
    };
    GrowArray pairs(0, sizeof(Pair));
    Pair stored{75, 2};
    pairs.Add(&stored);
    stored.samples = 4; // the array holds a copy
    Pair equal{75, 2};
    Pair other{75, 4};
    EXPECT_TRUE(pairs.Contains(&equal));
    EXPECT_FALSE(pairs.Contains(&other));
    EXPECT_NE(pairs.At(0), static_cast<void*>(&stored));
}

TEST(GrowArray, ElementSizeZeroFails)
{
    GrowArray empty(0, 0);
    int value = 1;
    EXPECT_EQ(empty.Add(&value), E_FAIL);
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_FALSE(empty.Contains(&value));
}
