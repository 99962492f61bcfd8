// The dash-pattern list: definitions added at the head, odd value counts refused, and the
// writer leaving out the values of a pattern the list holds under its number.
#include "zt_opcode_test_support.h"

namespace {

ZT_Dash_Pattern pattern(int32_t number, std::vector<int16_t> values) {
  ZT_Dash_Pattern p;
  EXPECT_EQ(p.set(number, static_cast<int16_t>(values.size()), values.data()), ZT_Result::Ok);
  return p;
}

}  // namespace

TEST(ZtDashPatternList, AddsAtTheHeadAndRefusesOddCounts) {
  ZT_Dash_Pattern_List list;
  const ZT_Dash_Pattern four = pattern(5, {1, 2, 3, 4});
  ZT_Dash_Pattern* added = list.add_pattern(four);
  EXPECT_EQ(list.head, added);
  EXPECT_NE(added, &four);
  EXPECT_TRUE(added->compare(four));
  ZT_Dash_Pattern* newer = list.add_pattern(pattern(5, {9, 9}));
  EXPECT_EQ(list.head, newer);
  EXPECT_EQ(list.tail, added);
  EXPECT_EQ(list.find(5), newer);
  EXPECT_EQ(list.find(6), nullptr);
  ZT_Dash_Pattern odd;
  odd.number = 7;
  odd.count = 3;  // as a stream may deliver it
  try {
    list.add_pattern(odd);
    ADD_FAILURE() << "an odd count was added";
  } catch (const ZT_Result& refused) {
    EXPECT_EQ(refused, ZT_Result::Not_Supported);
  }
  EXPECT_EQ(list.count(), 2);
}

TEST(ZtDashPatternList, TheWriterNamesAListedPatternByNumber) {
  zt_check_goldens({
      {"listed under its number", true,
       [](ZT_File& f) {
         f.dash_pattern_list().add_pattern(pattern(5, {1, 2}));
         return pattern(5, {1, 2}).write(f);
       },
       "(DashPattern 5)"},
      {"a newer definition of the number", true,
       [](ZT_File& f) {
         f.dash_pattern_list().add_pattern(pattern(5, {1, 2}));
         f.dash_pattern_list().add_pattern(pattern(5, {3, 4}));
         return pattern(5, {1, 2}).write(f);
       },
       "(DashPattern 5 \t1,2)"},
  });
}
