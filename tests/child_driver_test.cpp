// The one driver that plays discs in a child process: how the child ended
// reaches the test as an Ending, a child that never answers included.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "support/dvd_player.h"

namespace brambling::test {
namespace {

struct Answer {
  Ending ending = Ending::Fails;
  int value = 0;
};

TEST(ChildDriver, HowTheChildEndedReachesTheTest) {
  const Answer rests = RunInChild<Answer>([] { return Answer{Ending::Rests, 42}; });
  EXPECT_EQ(rests.ending, Ending::Rests);
  EXPECT_EQ(rests.value, 42);
  EXPECT_EQ(RunInChild<Answer>([]() -> Answer { std::abort(); }).ending, Ending::Aborts);
  EXPECT_EQ(RunInChild<Answer>([]() -> Answer {
              ::raise(SIGSEGV);
              return {};
            }).ending,
            Ending::Crashes);
  EXPECT_EQ(RunInChild<Answer>(
                []() -> Answer {
                  for (;;) ::pause();
                },
                200)
                .ending,
            Ending::Hangs);
  EXPECT_EQ(RunInChild<Answer>([]() -> Answer { ::_exit(3); }).ending, Ending::Fails);
  EXPECT_STREQ(EndingName(Ending::Crashes), "crashes");
  EXPECT_STREQ(EndingName(Ending::Hangs), "hangs");
}

}  // namespace
}  // namespace brambling::test
