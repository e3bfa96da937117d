// A user's long session walked at random from a seed: the short walks run
// with every test run, the long one by hand (scripts/long_walk.sh).
#include <gtest/gtest.h>

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "tests/action_walker.h"

namespace {

// The seed from MOLVRA_WALK_SEED (a replay), else `fallback`.
std::uint64_t Seed(std::uint64_t fallback) {
  const QByteArray given = qgetenv("MOLVRA_WALK_SEED");
  bool ok = false;
  const std::uint64_t seed = given.toULongLong(&ok);
  return ok ? seed : fallback;
}

int ActionCount(int fallback) {
  bool ok = false;
  const int actions = qEnvironmentVariableIntValue("MOLVRA_WALK_ACTIONS", &ok);
  return ok && actions > 0 ? actions : fallback;
}

}  // namespace

TEST_F(ActionWalkTest, ShortWalkOnAFixedSeed) { Walk(Seed(20260101), ActionCount(300), "ShortWalkOnAFixedSeed"); }

// A new seed each run, printed at the start so that a failure can be replayed
// (MOLVRA_WALK_SEED). It walks past the known fault the walker names (the heap
// creep at the list) as the fixed seed does.
TEST_F(ActionWalkTest, ShortWalkOnANewSeed) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  Walk(Seed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) %
            1000000007u),
       ActionCount(300), "ShortWalkOnANewSeed");
}

// 5,000 actions, by hand: scripts/long_walk.sh.
TEST_F(ActionWalkTest, DISABLED_LongWalk) { Walk(Seed(1), ActionCount(5000), "DISABLED_LongWalk"); }
