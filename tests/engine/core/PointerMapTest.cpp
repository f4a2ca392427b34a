// The flat pointer map against std::unordered_map under a long random churn of adds, overwrites, removals
// and look-ups: the churn fills the table with tombstones, so rebuilds and probes past them are exercised.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/core/PointerMap.h"

namespace {

TEST(PointerMapTest, AgreesWithAStandardMapThroughAChurnOfKeys) {
    // The vector never grows, so the element addresses used as keys stay valid and distinct
    // throughout; the ints themselves are never read.
    std::vector<int> objects(300);
    engine::PointerMap<int, long> map;
    std::unordered_map<int*, long> reference;
    // A fixed seed gives the same sequence of steps on each run with the same C library, so a
    // failure can be repeated.
    std::srand(7);
    for (int step = 0; step < 200000; ++step) {
        int* key = &objects[std::size_t(std::rand()) % objects.size()];
        // Half the steps write, a quarter erase and a quarter look up. With 300 keys over 200000
        // steps, each key comes up about 667 times, so overwrites and adds after a removal are
        // frequent.
        switch (std::rand() % 4) {
            case 0:
            case 1:
                map.set(key, step);
                reference[key] = step;
                break;
            case 2:
                EXPECT_EQ(map.erase(key), reference.erase(key) == 1);
                break;
            default: {
                long* found = map.find(key);
                auto it = reference.find(key);
                // Fatal, because the next lines dereference both results and an end iterator must
                // not be read.
                ASSERT_EQ(found != nullptr, it != reference.end());
                if (found) {
                    EXPECT_EQ(*found, it->second);
                }
            }
        }
        ASSERT_EQ(map.size(), reference.size());
    }
    for (int& object : objects) {
        auto it = reference.find(&object);
        EXPECT_EQ(map.contains(&object), it != reference.end());
    }
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find(&objects[0]), nullptr);
}

TEST(PointerMapTest, NullIsNeverAKeyAndAnEmptyMapFindsNothing) {
    engine::PointerMap<int, int> map;
    int a = 0;
    EXPECT_EQ(map.find(&a), nullptr);
    EXPECT_FALSE(map.erase(&a));
    EXPECT_FALSE(map.contains(nullptr));
    map.set(&a, 3);
    EXPECT_EQ(*map.find(&a), 3);
    EXPECT_FALSE(map.contains(nullptr));
}

}  // namespace
